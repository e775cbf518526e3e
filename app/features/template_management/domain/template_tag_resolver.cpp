/*
 * Builds the merge maps that fill templates, from real records, from loose key and value data or
 * from demo records, and looks up a field's text in them. Each builder sets its full group of tags
 * even when a value is missing, so the tag list of a kind can be read off a map built from demo or
 * empty data. Maps for related documents start from a shared one and then add or replace tags. The
 * preview runs through the same builders as real documents, so a tag added to a builder reaches
 * both.
 */
#include "features/template_management/domain/template_tag_resolver.h"

#include "core/l10n/app_locale.h"
#include "kit/date_time.h"
#include "kit/format.h"
#include "kit/money.h"

#include <QMetaType>

namespace {

// An absent value becomes an empty text, so its tag prints as nothing instead of showing the raw
// tag.
QString tagText(const std::optional<QString>& value) {
  return value.value_or(QString());
}

// The first address that is set and not empty; "" when none is.
QString tagFirstUrl(std::initializer_list<const std::optional<QString>*> candidates) {
  // Candidates are tried in the order given. They are passed as pointers to avoid copying, so each
  // must outlive the call.
  for (const std::optional<QString>* candidate : candidates) {
    if (*candidate && !(*candidate)->isEmpty()) return **candidate;
  }
  return {};
}

QString tagBrandingLogo(const std::optional<SchoolBrandingAssets>& branding) {
  return branding ? tagText(branding->schoolLogoUrl) : QString();
}

QString tagDayForm(const kit::LocalDateTime& at) {
  return kit::formatDate(at, u"dd/MM/yyyy");
}

QString tagToday() {
  return tagDayForm(kit::LocalDateTime::now());
}

// Year first, unlike the day-first form of tagToday. The loose certificate, fee and donation
// samples use this one.
QString tagIsoToday() {
  return kit::formatDate(kit::LocalDateTime::now(), u"yyyy-MM-dd");
}

// Rounded to whole paise first, so an amount stored as 0.1 + 0.2 prints as 0.30.
QString tagMoney(double rupees) {
  return QStringLiteral("₹") + kit::fixed(kit::rupeesOf(kit::paiseOf(rupees)), 2);
}

// A plain value as the records write it: reals keep their point ("5000.0"), null is "".
QString tagTextForm(const QVariant& value) {
  // A key missing from the data arrives here as an invalid variant and ends as an empty text.
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return kit::shortestDouble(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return value.toString();
  }
}

// The certificate the designer's preview fills a certificate template with.
QVariantMap demoCertificateData() {
  return {{"certificate_no", "CERT-001"}, {"student_name", "Student Name"}, {"issue_date", tagIsoToday()}};
}

// The key list decides which tags exist and in what order. Keys in the data that are not listed
// are ignored, and listed keys without data still get an empty tag, which tagsForType relies on.
MergeMap tagsFromKeys(const QVariantMap& data, std::initializer_list<const char*> keys) {
  MergeMap map;
  for (const char* key : keys) {
    const QString name = QString::fromLatin1(key);
    // The name goes between double braces: "fee_amount" becomes "{{fee_amount}}".
    map.set(QStringLiteral("{{%1}}").arg(name), tagTextForm(data.value(name)));
  }
  return map;
}

}  // namespace

// The student's code fills three tags: the printed id, the barcode and the QR code. The school
// code falls back to the prefix when it is empty. Without branding, the signature is empty and the
// logo can still come from the school record.
MergeMap TemplateTagResolver::forStudent(const School& school, const StudentProfile& student,
                                         const std::optional<SchoolBrandingAssets>& branding) {
  // A named empty value, so that both sides of the next choice are lvalues and the reference binds
  // without a copy. Its address is handed to tagFirstUrl below, so it has to live until the map is
  // built.
  const std::optional<QString> noUrl;
  const std::optional<QString>& brandingLogoUrl = branding ? branding->schoolLogoUrl : noUrl;
  // An empty own number counts as none, and the parent's number is printed instead.
  const bool ownMobile = student.studentMobile && !student.studentMobile->isEmpty();
  return MergeMap{
      {"{{student_name}}", student.name},
      {"{{father_name}}", tagText(student.fatherName)},
      {"{{mother_name}}", tagText(student.motherName)},
      {"{{address}}", tagText(student.address)},
      {"{{class}}", student.className},
      {"{{section}}", student.section},
      {"{{roll_number}}", student.rollNumber},
      {"{{student_id}}", student.studentIdCode},
      {"{{admission_no}}", student.admissionNumber},
      {"{{dob}}", tagText(student.dateOfBirth)},
      {"{{gender}}", tagText(student.gender)},
      {"{{blood_group}}", tagText(student.bloodGroup)},
      {"{{mobile}}", ownMobile ? *student.studentMobile : student.parentMobile},
      {"{{aadhar_no}}", tagText(student.aadhaar)},
      {"{{school_name}}", school.name},
      {"{{school_code}}", school.schoolCode.isEmpty() ? school.codePrefix : school.schoolCode},
      {"{{dise_code}}", school.udiseCode},
      {"{{photo}}", tagText(student.photoUrl)},
      {"{{principal_signature}}", branding ? tagText(branding->principalSignatureUrl) : QString()},
      {"{{school_logo}}", tagFirstUrl({&brandingLogoUrl, &school.logoUrl})},
      {"{{barcode}}", student.studentIdCode},
      {"{{qr_code}}", student.studentIdCode},
  };
}

// Takes all the student tags and adds nine of its own. The QR tag is the one that is replaced, and
// it keeps its early place in the order.
MergeMap TemplateTagResolver::forTransferCertificate(const School& school, const StudentProfile& student,
                                                     const std::optional<SchoolBrandingAssets>& branding,
                                                     const std::optional<QString>& reason) {
  MergeMap map = forStudent(school, student, branding);
  // Derived from the student's code, not from a counter: STU-001 gives TC-STU-001, and a second
  // certificate for the same student gets the same number.
  const QString certificateNo = QStringLiteral("TC-") + student.studentIdCode;
  map.set("{{certificate_no}}", certificateNo);
  map.set("{{issue_date}}", tagToday());
  map.set("{{class_section}}", student.className + QStringLiteral(" — ") + student.section);
  map.set("{{school_address}}", school.address);
  map.set("{{principal_name}}", school.principalName);
  // Only an absent reason takes the default; an empty one is printed empty. The default follows
  // the current language, so the map holds the wording of the moment it was built.
  map.set("{{reason}}", reason ? *reason : ::tr("Parent request", "अभिभावक अनुरोध"));
  map.set("{{date_of_leaving}}", tagToday());
  map.set("{{conduct}}", ::tr("Good", "अच्छा"));
  map.set("{{last_class}}", student.className);
  // Three parts divided by bars: for STU-001 the text is "TC|TC-STU-001|STU-001". A reader that
  // splits on the bar depends on this order.
  map.set("{{qr_code}}", QStringLiteral("TC|") + certificateNo + QStringLiteral("|") + student.studentIdCode);
  return map;
}

MergeMap TemplateTagResolver::forSalarySlip(const SchoolBrandingAssets& branding,
                                            const std::optional<QString>& designation,
                                            const std::optional<QString>& employeeId, const School& school,
                                            const SalarySlip& slip) {
  // The same name is stored under two tags, so templates may use either one. The issue date is the
  // day the slip was generated, so a later reprint shows the same day.
  return MergeMap{
      {"{{employee_name}}", slip.staffName},
      {"{{staff_name}}", slip.staffName},
      {"{{employee_id}}", employeeId ? *employeeId : slip.staffId},
      {"{{designation}}", designation ? *designation : QStringLiteral("Staff")},
      {"{{month_year}}", slip.monthYear},
      {"{{basic_salary}}", tagMoney(slip.basicSalary)},
      {"{{allowances}}", tagMoney(slip.allowances)},
      {"{{bonus}}", tagMoney(slip.bonus)},
      {"{{deductions}}", tagMoney(slip.deductions)},
      {"{{net_pay}}", tagMoney(slip.netPay)},
      {"{{school_name}}", school.name},
      {"{{issue_date}}", tagDayForm(slip.generatedAt)},
      {"{{school_logo}}", tagFirstUrl({&branding.schoolLogoUrl, &school.logoUrl})},
      {"{{qr_code}}", QStringLiteral("SLIP|") + slip.staffId + QStringLiteral("|") + slip.monthYear},
  };
}

MergeMap TemplateTagResolver::forCertificate(const QVariantMap& data) {
  return tagsFromKeys(data, {"certificate_no", "issue_date", "student_name", "course_name", "duration"});
}

MergeMap TemplateTagResolver::forFee(const QVariantMap& data) {
  return tagsFromKeys(data, {"student_name", "class", "roll_number", "fee_amount", "payment_date",
                             "transaction_id", "receipt_no"});
}

// Amounts pass through as they are given, with no currency sign or rounding, unlike the money tags
// of forSalarySlip.
MergeMap TemplateTagResolver::forDonation(const QVariantMap& data) {
  return tagsFromKeys(
      data, {"receipt_no", "donor_name", "donor_mobile", "donor_address", "donor_email", "donation_amount",
             "payment_mode", "transaction_id", "date", "purpose", "upi_id", "ngo_name", "ngo_logo"});
}

// Works from loose data, so nothing is looked up or defaulted: a missing designation is empty
// here, where forSalarySlip prints "Staff".
MergeMap TemplateTagResolver::forSalarySlipMap(const QVariantMap& data) {
  return tagsFromKeys(
      data, {"employee_name", "staff_name", "employee_id", "designation", "month_year", "basic_salary",
             "allowances", "bonus", "deductions", "net_pay", "school_name", "issue_date", "qr_code"});
}

// Fixed sample values; only the logo depends on the argument. The joining date and photo are set
// to empty texts so that their tags are still listed.
MergeMap TemplateTagResolver::forTeacher(const std::optional<SchoolBrandingAssets>& branding) {
  return MergeMap{
      {"{{teacher_name}}", "Teacher Name"},
      {"{{employee_id}}", "EMP001"},
      {"{{designation}}", "Teacher"},
      {"{{joining_date}}", ""},
      {"{{photo}}", ""},
      {"{{school_name}}", "Demo School"},
      {"{{school_logo}}", tagBrandingLogo(branding)},
      {"{{qr_code}}", "EMP001"},
  };
}

// Adds to the teacher tags. The three set here are new to that map, so they come after its eight
// in the tag list.
MergeMap TemplateTagResolver::forAppointment(const std::optional<SchoolBrandingAssets>& branding) {
  MergeMap map = forTeacher(branding);
  map.set("{{employee_name}}", "Teacher Name");
  map.set("{{issue_date}}", tagToday());
  map.set("{{certificate_no}}", "APT-EMP001");
  return map;
}

// Same start as the appointment letter. The sample designation is repeated as the course name, and
// the duration stays empty but listed.
MergeMap TemplateTagResolver::forExperienceCertificate(const std::optional<SchoolBrandingAssets>& branding) {
  MergeMap map = forTeacher(branding);
  map.set("{{employee_name}}", "Teacher Name");
  map.set("{{certificate_no}}", "EXP-EMP001");
  map.set("{{issue_date}}", tagToday());
  map.set("{{course_name}}", "Teacher");
  map.set("{{duration}}", "");
  return map;
}

// Replaces a text only when the whole of it is one tag. "{{class}}" gives the class, but
// "{{class}} A" matches no entry and "Class {{class}}" does not start with braces, so both come
// back unchanged.
QString TemplateTagResolver::resolve(const std::optional<QString>& text, const MergeMap& map) {
  if (!text || text->isEmpty()) return {};
  if (!text->startsWith(QLatin1String("{{"))) return *text;
  const QString* value = map.find(*text);
  // A known tag with an empty value gives an empty text; an unknown tag is returned as written and
  // stays visible.
  return value ? *value : *text;
}

// Builds a throwaway map and keeps only its tags, so the values of the demo records do not matter
// here. Kinds not named, such as admit cards and parent cards, get the five certificate tags.
QStringList TemplateTagResolver::tagsForType(DocumentTemplateType type) {
  using T = DocumentTemplateType;
  switch (type) {
    case T::studentIdCardFront:
    case T::studentIdCardBack: return forStudent(demoSchool(), demoStudent()).tags();
    case T::teacherIdCard:
    case T::staffIdCard: return forTeacher().tags();
    case T::donationReceipt:
    case T::donationCertificate: return forDonation({}).tags();
    case T::feeReceipt: return forFee({}).tags();
    case T::appointmentLetter: return forAppointment().tags();
    case T::experienceCertificate: return forExperienceCertificate().tags();
    case T::transferCertificate: return forTransferCertificate(demoSchool(), demoStudent()).tags();
    case T::salarySlip: return forSalarySlipMap({}).tags();
    default: return forCertificate({}).tags();
  }
}

// Chooses builders by kind much as tagsForType does, but with sample values. Branding is passed on
// where a builder takes it, so those previews can show the school's own images.
MergeMap TemplateTagResolver::sampleMergeData(DocumentTemplateType type,
                                              const std::optional<SchoolBrandingAssets>& branding) {
  using T = DocumentTemplateType;
  switch (type) {
    case T::studentIdCardFront:
    case T::studentIdCardBack: return forStudent(demoSchool(), demoStudent(), branding);
    case T::teacherIdCard:
    case T::staffIdCard: return forTeacher(branding);
    case T::donationReceipt:
    case T::donationCertificate:
      // Four of the thirteen donation tags get a value and the other nine stay empty. The amount
      // is given as text, so it prints as "5000" without a decimal point.
      return forDonation({{"receipt_no", "DN-001"},
                          {"donor_name", "Donor Name"},
                          {"donation_amount", "5000"},
                          {"date", tagIsoToday()}});
    case T::feeReceipt: {
      MergeMap map = forFee({{"student_name", "Student"},
                             {"fee_amount", "2500"},
                             {"receipt_no", "FEE-001"},
                             {"payment_date", tagIsoToday()}});
      // forFee does not set these two tags, so they are appended after its seven.
      map.set("{{qr_code}}", "FEE-001");
      map.set("{{school_name}}", "Demo School");
      return map;
    }
    case T::appointmentLetter: return forAppointment(branding);
    case T::experienceCertificate: return forExperienceCertificate(branding);
    case T::transferCertificate: return forTransferCertificate(demoSchool(), demoStudent(), branding);
    case T::characterCertificate:
    // The same sample certificate as the default case, with the school name added.
    case T::bonafideCertificate: {
      MergeMap map = forCertificate(demoCertificateData());
      map.set("{{school_name}}", "Demo School");
      return map;
    }
    case T::salarySlip:
      // forSalarySlip needs a record, not an optional, so missing branding becomes one with no
      // images.
      return forSalarySlip(branding.value_or(SchoolBrandingAssets{}), QStringLiteral("Teacher"),
                           QStringLiteral("EMP001"), demoSchool(), demoSalarySlip());
    default: return forCertificate(demoCertificateData());
  }
}

// Only the parts that the sample tags need are set; the other members keep their own defaults.
School TemplateTagResolver::demoSchool() {
  School school;
  school.id = QStringLiteral("demo");
  school.name = QStringLiteral("Demo School");
  school.codePrefix = QStringLiteral("SCH");
  school.udiseCode = QStringLiteral("09123456789");
  school.address = QStringLiteral("Address");
  school.principalName = QStringLiteral("Principal");
  return school;
}

StudentProfile TemplateTagResolver::demoStudent() {
  StudentProfile student;
  student.id = QStringLiteral("s1");
  student.schoolId = QStringLiteral("demo");
  // Shows up in several sample tags at once: the id, the barcode, the QR code and the certificate
  // number built from it.
  student.studentIdCode = QStringLiteral("STU-001");
  student.name = QStringLiteral("Student Name");
  student.rollNumber = QStringLiteral("101");
  student.admissionNumber = QStringLiteral("ADM001");
  student.className = QStringLiteral("8");
  student.section = QStringLiteral("A");
  student.parentName = QStringLiteral("Parent Name");
  student.parentMobile = QStringLiteral("9876543210");
  return student;
}

SalarySlip TemplateTagResolver::demoSalarySlip() {
  SalarySlip slip;
  slip.id = QStringLiteral("slip1");
  slip.schoolId = QStringLiteral("demo");
  slip.staffId = QStringLiteral("t1");
  slip.staffName = QStringLiteral("Teacher Name");
  slip.monthYear = QStringLiteral("June 2026");
  slip.basicSalary = 25000;
  slip.allowances = 5000;
  slip.bonus = 1000;
  slip.deductions = 2000;
  // Must be kept in step by hand with the amounts above: 25000 + 5000 + 1000 - 2000 = 29000.
  slip.netPay = 29000;
  // A fixed day in the slip's own month, so this sample's issue date does not change from day to
  // day as those built on tagToday do.
  slip.generatedAt = kit::LocalDateTime(2026, 6, 1);
  slip.sentToStaff = false;
  return slip;
}
