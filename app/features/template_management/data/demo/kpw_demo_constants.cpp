/*
 * Builds the demo school, student, donation and donation merge data from the shared constants, so
 * that the records refer to each other by the same ids. The record builders return a fresh value
 * on each call, which a caller may change freely; only the image list is one shared object. The
 * donation feeds the merge data, which passes through the same tag resolver class that the bulk ID
 * cards use. Nothing here reads or writes storage.
 */
#include "features/template_management/data/demo/kpw_demo_constants.h"

#include "features/template_management/data/starter/template_starter_layouts.h"
#include "features/template_management/domain/template_tag_resolver.h"

#include <QVariantMap>

const QList<KpwDemoConstants::BrandingImage>& KpwDemoConstants::brandingImages() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The logo and the signature file each appear under two asset keys, so file names are not
  // unique in this list; the keys are.
  static const QList<BrandingImage> images{
      {QStringLiteral("school_logo"), QStringLiteral("logo.png")},
      {QStringLiteral("ngo_logo"), QStringLiteral("logo.png")},
      {QStringLiteral("principal_signature"), QStringLiteral("signature.png")},
      {QStringLiteral("secretary_signature"), QStringLiteral("signature.png")},
      {QStringLiteral("watermark"), QStringLiteral("watermark.png")},
      {QStringLiteral("id_card_front"), QStringLiteral("id_front.png")},
      {QStringLiteral("id_card_back"), QStringLiteral("id_back.png")},
      {QStringLiteral("donation_receipt"), QStringLiteral("donation_receipt.png")},
      {QStringLiteral("donation_certificate"), QStringLiteral("certificate.png")},
      {QStringLiteral("fee_receipt"), QStringLiteral("fee_slip.png")},
      {QStringLiteral("appointment_letter"), QStringLiteral("appointment.png")},
      {QStringLiteral("upi_qr"), QStringLiteral("upi_qr.png")},
  };
  return images;
}

School KpwDemoConstants::demoSchool() {
  School school;
  school.id = schoolId;
  school.schoolCode = schoolCode;
  school.name = nameEn;
  school.schoolType = SchoolType::ngo;
  school.schoolCategory = SchoolCategory::composite;
  school.udiseCode = QStringLiteral("08999900001");
  school.website = website;
  school.address = addressLine;
  school.village = locality;
  // City and district both take the district constant; the smaller place goes into the village.
  school.city = district;
  school.district = district;
  school.state = QStringLiteral("Rajasthan");
  school.tehsil = QStringLiteral("Mirvat");
  school.block = QStringLiteral("Mirvat");
  school.pincode = QStringLiteral("399901");
  school.principalName = QStringLiteral("President, KPW");
  school.principalMobile = QStringLiteral("9000000101");
  school.principalEmail = email;
  school.codePrefix = codePrefix;
  // The school is its own NGO: the same id stands in both fields, and demoDonation uses it for its
  // NGO and its school alike.
  school.ngoId = schoolId;
  school.status = SchoolStatus::active;
  school.active = true;
  school.profileComplete = true;
  return school;
}

// Names and address are in Devanagari while class, gender and codes are in Latin script, so a
// filled template has to show both. The school id matches demoSchool, and the ID code is what the
// bulk generator would name the card after: "KPW-STU-2026-001.pdf".
StudentProfile KpwDemoConstants::demoStudent() {
  StudentProfile student;
  student.id = studentId;
  student.schoolId = schoolId;
  student.studentIdCode = studentIdCode;
  student.name = QStringLiteral("आरव सैनी");
  student.rollNumber = QStringLiteral("15");
  student.admissionNumber = QStringLiteral("ADM-KPW-2024-015");
  student.className = QStringLiteral("8");
  student.section = QStringLiteral("A");
  student.parentName = QStringLiteral("महेश सैनी");
  student.fatherName = QStringLiteral("महेश सैनी");
  student.motherName = QStringLiteral("सुमन सैनी");
  student.parentMobile = QStringLiteral("9000000102");
  student.gender = QStringLiteral("Male");
  student.dateOfBirth = QStringLiteral("15/08/2012");
  student.aadhaar = QStringLiteral("1234-5678-9012");
  student.transportRequired = false;
  student.hostelRequired = false;
  // Joins to "पेलवारी नगर, तोलवंडी, सरवनपुर (राज.)", with the district taken from the shared
  // constant.
  student.address = QStringLiteral("पेलवारी नगर, तोलवंडी, ") + districtHi + QStringLiteral(" (राज.)");
  student.bloodGroup = QStringLiteral("B+");
  student.status = UserAccountStatus::pending;
  return student;
}

DonationRecord KpwDemoConstants::demoDonation() {
  DonationRecord donation;
  donation.id = donationId;
  donation.ngoId = schoolId;
  donation.schoolId = schoolId;
  donation.donorName = QStringLiteral("रमेश चंद्र अग्रवाल");
  donation.donorEmail = QStringLiteral("donor@kpw.example.org");
  donation.donorMobile = QStringLiteral("9000000103");
  // Holds locality and district together because sampleDonationMergeData prints this field as the
  // donor's address.
  donation.city = localityHi + QStringLiteral(", ") + districtHi;
  donation.state = QStringLiteral("Rajasthan");
  donation.amount = 5100;
  donation.category = DonationCategory::education;
  donation.purpose = QStringLiteral("Smart Classroom — पेलवारी नगर");
  donation.paymentMethod = PaymentMethod::upi;
  donation.status = DonationStatus::completed;
  donation.showPublicly = true;
  donation.receiptNumber = receiptNumber;
  // Four parts split by bars, ending in the school id and the receipt number:
  // "TESSARO|cert|kpw_pelwari_nagar|KPW-DN-2026-0001". Changing either constant changes the code
  // with it.
  donation.qrVerificationCode = QStringLiteral("TESSARO|cert|") + schoolId + QStringLiteral("|") + receiptNumber;
  donation.razorpayPaymentId = paymentId;
  donation.isCsr = false;
  // The merge data writes this day as its own text, "15/06/2026", so both have to change together.
  donation.donatedAt = kit::LocalDateTime(2026, 6, 15);
  return donation;
}

MergeMap KpwDemoConstants::sampleDonationMergeData() {
  const DonationRecord donation = demoDonation();
  // The amount is a whole number of rupees: printed without decimals.
  const qint64 rupees = qRound64(donation.amount);
  // The keys are the tag names handed to the resolver. The map sorts by key, so the order of the
  // lines here has no effect. The payment id is optional in the record and falls back to an empty
  // text.
  const QVariantMap plain{
      {QStringLiteral("receipt_no"), donation.receiptNumber},
      {QStringLiteral("donor_name"), donation.donorName},
      {QStringLiteral("donor_mobile"), donation.donorMobile},
      {QStringLiteral("donor_address"), donation.city},
      {QStringLiteral("donor_email"), donation.donorEmail},
      {QStringLiteral("donation_amount"), QString::number(rupees)},
      {QStringLiteral("payment_mode"), PaymentMethodX::label(donation.paymentMethod)},
      {QStringLiteral("transaction_id"), donation.razorpayPaymentId.value_or(QString())},
      {QStringLiteral("date"), QStringLiteral("15/06/2026")},
      {QStringLiteral("purpose"), donation.purpose},
      {QStringLiteral("upi_id"), upiId},
      {QStringLiteral("ngo_name"), nameEn},
      {QStringLiteral("ngo_logo"), QString()},
  };
  return TemplateTagResolver::forDonation(plain);
}

// The starter layout for donation receipts is built under the demo school's id, so the template
// belongs to the same school as the demo donation.
DocumentTemplate KpwDemoConstants::donationReceiptTemplate() {
  return TemplateStarterLayouts::build(DocumentTemplateType::donationReceipt, schoolId);
}
