// Merge maps: the tags of each document family in their order, the fallbacks behind them, the tag lookup,
// the designer's tag lists and the demonstration data.
#include "features/template_management/domain/template_tag_resolver.h"

#include "core/l10n/app_locale.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include <gtest/gtest.h>

namespace {

// The tests build merge maps from demonstration or hand-made records and compare tags and texts
// exactly. The clock is fixed because several texts print the current day, and the expected dates
// hold only while it stands still.
class TemplateTagResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 5 June 2026, mid-morning local time: "today" prints as 05/06/2026.
    fake.clock.setNowMicros(kit::LocalDateTime(2026, 6, 5, 10, 30).toUtcMicros());
  }
  // The language is a static setting shared by the tests, so one that switches to English would
  // change the texts of those after it. GoogleTest runs this step even when a fatal assertion ends
  // the test early.
  void TearDown() override { AppLocale::setHindi(true); }
  kit::ScopedFakeClock fake;
};

// A tag that is absent gives "<missing>", so an expected empty text also proves that the tag is in
// the map.
QString at(const MergeMap& map, const QString& tag) {
  const QString* value = map.find(tag);
  return value ? *value : QStringLiteral("<missing>");
}

// The order is part of the expectation, since the lists are compared element by element. There are
// 22 tags, with {{qr_code}} last at index 21, a position the transfer certificate test counts on.
const QStringList kStudentTags = {"{{student_name}}",
                                  "{{father_name}}",
                                  "{{mother_name}}",
                                  "{{address}}",
                                  "{{class}}",
                                  "{{section}}",
                                  "{{roll_number}}",
                                  "{{student_id}}",
                                  "{{admission_no}}",
                                  "{{dob}}",
                                  "{{gender}}",
                                  "{{blood_group}}",
                                  "{{mobile}}",
                                  "{{aadhar_no}}",
                                  "{{school_name}}",
                                  "{{school_code}}",
                                  "{{dise_code}}",
                                  "{{photo}}",
                                  "{{principal_signature}}",
                                  "{{school_logo}}",
                                  "{{barcode}}",
                                  "{{qr_code}}"};
// The plain certificate list, expected for several kinds. Experience certificates contain the same
// tags except {{student_name}}, among others of their own.
const QStringList kCertificateTags = {"{{certificate_no}}", "{{issue_date}}", "{{student_name}}",
                                      "{{course_name}}", "{{duration}}"};

}  // namespace

TEST_F(TemplateTagResolverTest, MergeMapKeepsTheFirstPlaceOfATagSetAgain) {
  MergeMap map{{"{{a}}", "1"}, {"{{b}}", "2"}};
  // Setting a tag again changes its text but not its place. The transfer certificate depends on
  // this when it gives {{qr_code}} a new payload.
  map.set("{{a}}", "3");
  map.set("{{c}}", "4");
  EXPECT_EQ(map.tags(), QStringList({"{{a}}", "{{b}}", "{{c}}"}));
  EXPECT_EQ(at(map, "{{a}}"), "3");
}

TEST_F(TemplateTagResolverTest, ResolveReplacesOnlyAWholeTag) {
  // {{dob}} is known but empty, the counterpart of {{missing}}: a known tag prints its empty text,
  // while an unknown one prints itself.
  const MergeMap map{{"{{x}}", "value"}, {"{{dob}}", ""}};
  struct Case {
    std::optional<QString> text;
    QString printed;
  };
  // A text is looked up only when the whole of it is a tag. "{{x}} more" therefore stays as it is
  // and does not become "value more", and fixed text and addresses pass through untouched.
  const QList<Case> cases = {
      {std::nullopt, ""},
      {"", ""},
      {"{{x}}", "value"},
      {"{{missing}}", "{{missing}}"},
      {"{{x}} more", "{{x}} more"},
      {"Fixed text", "Fixed text"},
      {"https://host/p.png", "https://host/p.png"},
      {"{{dob}}", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TemplateTagResolver::resolve(c.text, map), c.printed)
        << c.text.value_or("<none>").toStdString();
  }
}

TEST_F(TemplateTagResolverTest, StudentMapFallsBackWhereTheRecordIsSilent) {
  School school = TemplateTagResolver::demoSchool();
  school.logoUrl = "https://host/school.png";
  StudentProfile student = TemplateTagResolver::demoStudent();
  // Without branding, the record and the school are the only sources. The mobile number falls back
  // to the parent's, the school code to "SCH" and the logo to the school's own, while missing
  // parent names and the missing signature stay empty. Both codes carry the student id.
  MergeMap map = TemplateTagResolver::forStudent(school, student);
  EXPECT_EQ(map.tags(), kStudentTags);
  EXPECT_EQ(at(map, "{{father_name}}"), "");
  EXPECT_EQ(at(map, "{{mother_name}}"), "");
  EXPECT_EQ(at(map, "{{dob}}"), "");
  EXPECT_EQ(at(map, "{{mobile}}"), student.parentMobile);
  EXPECT_EQ(at(map, "{{school_code}}"), "SCH");
  EXPECT_EQ(at(map, "{{principal_signature}}"), "");
  EXPECT_EQ(at(map, "{{school_logo}}"), "https://host/school.png");
  EXPECT_EQ(at(map, "{{barcode}}"), "STU-001");
  EXPECT_EQ(at(map, "{{qr_code}}"), "STU-001");

  // Now the silent values are filled in, and each has to win over its fallback. The school's logo
  // address is still set, so the branding logo is shown to come first.
  school.schoolCode = "RJ-104";
  student.studentMobile = "9000000001";
  student.fatherName = "Mohan Lal";
  SchoolBrandingAssets branding;
  branding.schoolLogoUrl = "https://host/brand.png";
  branding.principalSignatureUrl = "https://host/sig.png";
  map = TemplateTagResolver::forStudent(school, student, branding);
  EXPECT_EQ(at(map, "{{mobile}}"), "9000000001");
  EXPECT_EQ(at(map, "{{father_name}}"), "Mohan Lal");
  EXPECT_EQ(at(map, "{{school_code}}"), "RJ-104");
  EXPECT_EQ(at(map, "{{school_logo}}"), "https://host/brand.png");
  EXPECT_EQ(at(map, "{{principal_signature}}"), "https://host/sig.png");
}

TEST_F(TemplateTagResolverTest, TransferCertificateAddsItsTagsAndKeepsTheQrCodeInPlace) {
  const School school = TemplateTagResolver::demoSchool();
  const StudentProfile student = TemplateTagResolver::demoStudent();
  // The language has to be chosen before the map is built, because the default reason and conduct
  // are written into the map as finished text.
  AppLocale::setHindi(false);
  MergeMap map = TemplateTagResolver::forTransferCertificate(school, student);
  // The 22 student tags and 9 new ones make 31. {{qr_code}} is set a second time but not counted
  // twice, and it keeps index 21.
  EXPECT_EQ(map.size(), 31);
  EXPECT_EQ(map.tags().indexOf("{{qr_code}}"), 21);
  // The number is "TC-" followed by the student id, and the QR payload joins the kind, this number
  // and the student id with "|".
  EXPECT_EQ(at(map, "{{certificate_no}}"), "TC-STU-001");
  EXPECT_EQ(at(map, "{{qr_code}}"), "TC|TC-STU-001|STU-001");
  EXPECT_EQ(at(map, "{{issue_date}}"), "05/06/2026");
  EXPECT_EQ(at(map, "{{date_of_leaving}}"), "05/06/2026");
  EXPECT_EQ(at(map, "{{class_section}}"), "8 — A");
  EXPECT_EQ(at(map, "{{reason}}"), "Parent request");
  EXPECT_EQ(at(map, "{{conduct}}"), "Good");
  AppLocale::setHindi(true);
  // A reason passed as an empty string prints as empty; only leaving the argument out brings the
  // default text. Treating an empty string like a missing argument would break this. The conduct
  // is still defaulted, here in Hindi.
  map = TemplateTagResolver::forTransferCertificate(school, student, std::nullopt, QString());
  EXPECT_EQ(at(map, "{{reason}}"), "");
  EXPECT_EQ(at(map, "{{conduct}}"), "अच्छा");
  map = TemplateTagResolver::forTransferCertificate(school, student);
  EXPECT_EQ(at(map, "{{reason}}"), "अभिभावक अनुरोध");
}

TEST_F(TemplateTagResolverTest, SalarySlipPrintsMoneyWithTwoDecimalsAndItsQrPayload) {
  SalarySlip slip;
  slip.staffId = "t1";
  slip.staffName = "Sunita Devi";
  slip.monthYear = "6/2026";
  slip.netPay = 29000;
  // In binary floating point the sum is slightly above 0.3, so the expected "₹0.30" shows that the
  // amount is rounded to two decimals and not printed in full.
  slip.allowances = 0.1 + 0.2;
  // The issue date comes from the slip and not from the clock, which stands at 5 June. One minute
  // before midnight, a conversion to UTC in a zone behind it would print the 3rd instead of the
  // 2nd.
  slip.generatedAt = kit::LocalDateTime(2026, 7, 2, 23, 59);
  School school = TemplateTagResolver::demoSchool();
  school.logoUrl = "https://host/school.png";
  const MergeMap map = TemplateTagResolver::forSalarySlip({}, std::nullopt, std::nullopt, school, slip);
  // This count includes {{school_logo}}, which the 13 tags that tagsForType offers for a salary
  // slip leave out.
  EXPECT_EQ(map.size(), 14);
  EXPECT_EQ(at(map, "{{net_pay}}"), "₹29000.00");
  EXPECT_EQ(at(map, "{{allowances}}"), "₹0.30");
  EXPECT_EQ(at(map, "{{bonus}}"), "₹0.00");
  // No staff details are passed, so the designation falls back to "Staff" and the employee id to
  // the staffId of the slip.
  EXPECT_EQ(at(map, "{{designation}}"), "Staff");
  EXPECT_EQ(at(map, "{{employee_id}}"), "t1");
  EXPECT_EQ(at(map, "{{qr_code}}"), "SLIP|t1|6/2026");
  EXPECT_EQ(at(map, "{{issue_date}}"), "02/07/2026");
  EXPECT_EQ(at(map, "{{school_logo}}"), "https://host/school.png");
}

TEST_F(TemplateTagResolverTest, PlainKeyMapsTakeTheTextOfEachKey) {
  // Even with no data every tag is present with an empty text. Were one left out, resolve would
  // print the tag itself on the receipt.
  const MergeMap empty = TemplateTagResolver::forFee({});
  EXPECT_EQ(empty.tags(), QStringList({"{{student_name}}", "{{class}}", "{{roll_number}}", "{{fee_amount}}",
                                       "{{payment_date}}", "{{transaction_id}}", "{{receipt_no}}"}));
  for (const auto& [tag, value] : empty) EXPECT_EQ(value, "") << tag.toStdString();

  // The values differ in type on purpose: the double 5000.0 keeps its decimal and prints as
  // "5000.0", the integer 17 prints as "17", and an invalid QVariant gives an empty text. A key
  // without a tag in this family, like "x", is dropped.
  const MergeMap donation = TemplateTagResolver::forDonation({{"donor_name", "Asha"},
                                                              {"donation_amount", 5000.0},
                                                              {"receipt_no", 17},
                                                              {"purpose", QVariant()},
                                                              {"x", "y"}});
  EXPECT_EQ(donation.size(), 13);
  EXPECT_EQ(at(donation, "{{donor_name}}"), "Asha");
  EXPECT_EQ(at(donation, "{{donation_amount}}"), "5000.0");
  EXPECT_EQ(at(donation, "{{receipt_no}}"), "17");
  EXPECT_EQ(at(donation, "{{purpose}}"), "");
  EXPECT_FALSE(donation.contains("{{x}}"));
}

TEST_F(TemplateTagResolverTest, TagsForEveryKind) {
  using T = DocumentTemplateType;
  const QStringList teacher = {"{{teacher_name}}", "{{employee_id}}", "{{designation}}", "{{joining_date}}",
                               "{{photo}}",        "{{school_name}}", "{{school_logo}}", "{{qr_code}}"};
  struct Case {
    T type;
    QStringList tags;
  };
  // The same 31 tags as in the transfer certificate's map, again with one {{qr_code}} among the
  // student tags.
  QStringList transfer = kStudentTags;
  transfer << "{{certificate_no}}"
           << "{{issue_date}}"
           << "{{class_section}}"
           << "{{school_address}}"
           << "{{principal_name}}"
           << "{{reason}}"
           << "{{date_of_leaving}}"
           << "{{conduct}}"
           << "{{last_class}}";
  // The appointment letter and the experience certificate list {{issue_date}} and
  // {{certificate_no}} in opposite order, so the two rows cannot share one list.
  const QList<Case> cases = {
      {T::studentIdCardFront, kStudentTags},
      {T::studentIdCardBack, kStudentTags},
      {T::teacherIdCard, teacher},
      {T::staffIdCard, teacher},
      {T::appointmentLetter,
       teacher + QStringList{"{{employee_name}}", "{{issue_date}}", "{{certificate_no}}"}},
      {T::experienceCertificate, teacher + QStringList{"{{employee_name}}", "{{certificate_no}}",
                                                       "{{issue_date}}", "{{course_name}}", "{{duration}}"}},
      {T::transferCertificate, transfer},
      {T::parentIdCard, kCertificateTags},
      {T::characterCertificate, kCertificateTags},
      {T::volunteerIdCard, kCertificateTags},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TemplateTagResolver::tagsForType(c.type), c.tags)
        << DocumentTemplateTypeX::name(c.type).toStdString();
  }
  EXPECT_EQ(TemplateTagResolver::tagsForType(T::donationReceipt).size(), 13);
  EXPECT_EQ(TemplateTagResolver::tagsForType(T::feeReceipt).size(), 7);
  const QStringList slip = TemplateTagResolver::tagsForType(T::salarySlip);
  EXPECT_EQ(slip.size(), 13);
  // The slip's map does hold a logo, so a tag that can be filled is not necessarily one the list
  // offers.
  EXPECT_FALSE(slip.contains("{{school_logo}}"));
}

TEST_F(TemplateTagResolverTest, SampleDataOfTheKinds) {
  using T = DocumentTemplateType;
  SchoolBrandingAssets branding;
  branding.schoolLogoUrl = "https://host/logo.png";
  const MergeMap slip = TemplateTagResolver::sampleMergeData(T::salarySlip, branding);
  // The sample slip prints the 1st although the clock stands at the 5th, so its date is not simply
  // today's.
  EXPECT_EQ(at(slip, "{{issue_date}}"), "01/06/2026");
  EXPECT_EQ(at(slip, "{{basic_salary}}"), "₹25000.00");
  EXPECT_EQ(at(slip, "{{designation}}"), "Teacher");
  EXPECT_EQ(at(slip, "{{employee_id}}"), "EMP001");
  EXPECT_EQ(at(slip, "{{school_logo}}"), "https://host/logo.png");

  const MergeMap fee = TemplateTagResolver::sampleMergeData(T::feeReceipt, std::nullopt);
  // Two more than the seven tags of forFee, with {{qr_code}} among the additions.
  EXPECT_EQ(fee.size(), 9);
  // Receipts print the day as year-month-day, while the certificates use day/month/year: the same
  // 5 June reads "05/06/2026" on the experience certificate below.
  EXPECT_EQ(at(fee, "{{payment_date}}"), "2026-06-05");
  EXPECT_EQ(at(fee, "{{qr_code}}"), "FEE-001");

  const MergeMap card = TemplateTagResolver::sampleMergeData(T::studentIdCardFront, branding);
  EXPECT_EQ(at(card, "{{school_code}}"), "SCH");
  EXPECT_EQ(at(card, "{{school_logo}}"), "https://host/logo.png");
  // Only the length is fixed here, so the sample digits may change as long as there are 11
  // characters.
  EXPECT_EQ(at(card, "{{dise_code}}").size(), 11);

  const MergeMap donation = TemplateTagResolver::sampleMergeData(T::donationReceipt, std::nullopt);
  EXPECT_EQ(at(donation, "{{date}}"), "2026-06-05");
  // The sample amount has no decimal, unlike the double passed to forDonation in the earlier test,
  // which printed "5000.0".
  EXPECT_EQ(at(donation, "{{donation_amount}}"), "5000");

  const MergeMap bonafide = TemplateTagResolver::sampleMergeData(T::bonafideCertificate, std::nullopt);
  // The school name comes after the five certificate tags, and the order is checked. The admit
  // card gets the five alone.
  EXPECT_EQ(bonafide.tags(), kCertificateTags + QStringList{"{{school_name}}"});
  EXPECT_EQ(TemplateTagResolver::sampleMergeData(T::admitCard, std::nullopt).tags(), kCertificateTags);

  const MergeMap experience = TemplateTagResolver::sampleMergeData(T::experienceCertificate, branding);
  // Built like the transfer certificate's number: a prefix, then the id of the sample employee,
  // EMP001.
  EXPECT_EQ(at(experience, "{{certificate_no}}"), "EXP-EMP001");
  EXPECT_EQ(at(experience, "{{issue_date}}"), "05/06/2026");
}
