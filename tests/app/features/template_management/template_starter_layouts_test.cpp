// The starter layouts: the fields each of the 11 kinds starts with, the row rules that make label
// and value fields, the language their labels are stored in, and the templates built from them.
#include "features/template_management/data/starter/template_starter_layouts.h"

#include "core/l10n/app_locale.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUuid>

namespace {

using T = DocumentTemplateType;
using K = TemplateFieldKind;

// The starters are plain data built in code, so these tests need no cloud or window. One test
// fixes which fields each kind has and in what order, the next the exact shape of chosen fields,
// and the rest cover language, new templates and applying a starter to an existing one.
class TemplateStarterLayoutsTest : public ::testing::Test {
 protected:
  // The language is set for the whole process, so Hindi is switched back on after each test;
  // otherwise a test that chose English would change the labels the next one builds.
  void TearDown() override { AppLocale::setHindi(true); }
};

// The ids keep the order of the list, so comparing them also catches a field that moved, went
// missing or came twice.
QStringList starterIdsOf(const QList<TemplateField>& fields) {
  QStringList ids;
  for (const TemplateField& f : fields) ids << f.id;
  return ids;
}

// The result is a reference into the list passed in. Calls with a temporary list are fine as long
// as the field is used within the same expression.
const TemplateField& starterFieldNamed(const QList<TemplateField>& fields, const QString& id) {
  for (const TemplateField& f : fields) {
    if (f.id == id) return f;
  }
  // The fallback is static so that the reference stays valid after the return. The failure is
  // recorded without stopping the test, and the caller's comparison goes on with this empty field.
  static const TemplateField none{.id = "<none>"};
  ADD_FAILURE() << "no field " << id.toStdString();
  return none;
}

// These 26 ids are kept apart because the donation certificate begins with the same ones and adds
// six of its own.
const QStringList kDonationReceiptIds{
    "dr_wm",      "dr_logo",    "dr_ngo",    "dr_title",    "dr_no_l",   "dr_no",     "dr_date_l",
    "dr_date",    "dr_donor_l", "dr_donor",  "dr_mobile_l", "dr_mobile", "dr_addr_l", "dr_addr",
    "dr_amt_l",   "dr_amt",     "dr_mode_l", "dr_mode",     "dr_txn_l",  "dr_txn",    "dr_purpose_l",
    "dr_purpose", "dr_upi",     "dr_sig",    "dr_sig_lbl",  "dr_footer"};

// The character, bonafide and experience certificates share these eight ids. They differ in
// content, such as the title and the tag of the body.
const QStringList kCertificateIds{"cert_logo", "cert_title", "cert_no",     "cert_date",
                                  "cert_wm",   "cert_body",  "cert_course", "cert_sig"};

// The kinds with a starter are checked one by one and collected on the way, so that what remains
// of the full list of kinds can be checked for having none.
TEST_F(TemplateStarterLayoutsTest, EachStarterKindHasItsFieldsInDrawingOrder) {
  struct Case {
    T type;
    // The builder for the one kind, called directly to compare it with the general lookup by type.
    QList<TemplateField> (*perKind)();
    QStringList ids;
  };
  const Case cases[] = {
      {T::studentIdCardFront,
       &TemplateStarterLayouts::studentIdCardFrontFields,
       {"idf_logo", "idf_school", "idf_udise", "idf_photo", "idf_name_l", "idf_name", "idf_class_l",
        "idf_class", "idf_section_l", "idf_section", "idf_roll_l", "idf_roll", "idf_sid_l", "idf_sid",
        "idf_qr", "idf_barcode", "idf_sig"}},
      {T::studentIdCardBack,
       &TemplateStarterLayouts::studentIdCardBackFields,
       {"idb_title", "idb_father_l", "idb_father", "idb_mother_l", "idb_mother", "idb_addr_l", "idb_addr",
        "idb_dob_l", "idb_dob", "idb_blood_l", "idb_blood", "idb_mobile_l", "idb_mobile", "idb_aadhar_l",
        "idb_aadhar", "idb_stamp", "idb_wm"}},
      {T::donationReceipt, &TemplateStarterLayouts::donationReceiptFields, kDonationReceiptIds},
      {T::donationCertificate, &TemplateStarterLayouts::donationCertificateFields,
       kDonationReceiptIds +
           QStringList{"dc_title", "dc_cert", "dc_body", "dc_amt", "dc_pres_sig", "dc_sec_sig"}},
      {T::feeReceipt,
       &TemplateStarterLayouts::feeReceiptFields,
       {"fr_logo", "fr_school", "fr_title", "fr_no_l", "fr_no", "fr_date_l", "fr_date", "fr_student_l",
        "fr_student", "fr_class_l", "fr_class", "fr_roll_l", "fr_roll", "fr_amt_l", "fr_amt", "fr_txn_l",
        "fr_txn", "fr_sig", "fr_qr"}},
      {T::appointmentLetter,
       &TemplateStarterLayouts::appointmentLetterFields,
       {"al_logo", "al_school", "al_title", "al_date", "al_body", "al_desig_l", "al_desig", "al_emp_l",
        "al_emp", "al_join_l", "al_join", "al_wm", "al_sig"}},
      {T::characterCertificate, &TemplateStarterLayouts::characterCertificateFields, kCertificateIds},
      {T::bonafideCertificate, &TemplateStarterLayouts::bonafideCertificateFields, kCertificateIds},
      {T::experienceCertificate, &TemplateStarterLayouts::experienceCertificateFields, kCertificateIds},
      {T::transferCertificate,
       &TemplateStarterLayouts::transferCertificateFields,
       {"tc_border",         "tc_logo",     "tc_school_name", "tc_udise",         "tc_address",
        "tc_title_en",       "tc_title_hi", "tc_cert_no",     "tc_issue_date",    "tc_intro",
        "tc_name",           "tc_father",   "tc_mother",      "tc_admission",     "tc_class",
        "tc_roll",           "tc_dob",      "tc_last_class",  "tc_leaving",       "tc_conduct",
        "tc_reason",         "tc_footer",   "tc_stamp",       "tc_principal_sig", "tc_principal_label",
        "tc_principal_name", "tc_qr",       "tc_watermark"}},
      {T::salarySlip,
       &TemplateStarterLayouts::salarySlipFields,
       {"sl_logo",      "sl_school", "sl_title",          "sl_month",     "sl_emp_id",     "sl_name",
        "sl_desig",     "sl_issue",  "sl_th_particulars", "sl_th_amount", "sl_basic_lbl",  "sl_basic",
        "sl_allow_lbl", "sl_allow",  "sl_bonus_lbl",      "sl_bonus",     "sl_deduct_lbl", "sl_deduct",
        "sl_net_label", "sl_net",    "sl_note",           "sl_sig",       "sl_sig_label",  "sl_qr"}},
  };
  QSet<T> starters;
  for (const Case& c : cases) {
    SCOPED_TRACE(DocumentTemplateTypeX::name(c.type).toStdString());
    starters.insert(c.type);
    const QList<TemplateField> fields = TemplateStarterLayouts::fieldsFor(c.type);
    EXPECT_EQ(starterIdsOf(fields), c.ids);
    // Both ways to the fields must agree, so a lookup that sent a kind to the wrong builder would
    // fail here even if the ids were alike, as with the three certificates.
    EXPECT_EQ(c.perKind(), fields);
    EXPECT_TRUE(TemplateStarterLayouts::hasStarter(c.type));
    for (const TemplateField& f : fields) {
      SCOPED_TRACE(f.id.toStdString());
      EXPECT_EQ(f.rotation, 0);
      EXPECT_FALSE(f.style.italic);
      // Positions and sizes are fractions of the page, and a box must lie wholly on it. The
      // receipt's footer starts at 0.9 and is 0.1 high, so it ends right at the edge; the small
      // tolerance allows for rounding in such sums.
      EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.width <= 1.0 + 1e-9 && f.y + f.height <= 1.0 + 1e-9);
      // Only text fields carry a style of their own.
      if (f.kind != K::text) EXPECT_EQ(f.style, TemplateFieldStyle{});
    }
  }
  EXPECT_EQ(TemplateStarterLayouts::fieldsFor(T::studentIdCardFront).size(), 17);
  // The 32 are the 26 fields of the receipt plus the six of the certificate.
  EXPECT_EQ(TemplateStarterLayouts::fieldsFor(T::donationCertificate).size(), 32);
  EXPECT_EQ(TemplateStarterLayouts::fieldsFor(T::transferCertificate).size(), 28);
  // The donation certificate draws the whole receipt first, field for field.
  EXPECT_EQ(TemplateStarterLayouts::donationCertificateFields().mid(0, 26),
            TemplateStarterLayouts::donationReceiptFields());

  // The seven other kinds have none.
  for (T type : DocumentTemplateTypeX::all()) {
    // The kinds already checked are skipped, which leaves those that must answer with no starter
    // and an empty list.
    if (starters.contains(type)) continue;
    SCOPED_TRACE(DocumentTemplateTypeX::name(type).toStdString());
    EXPECT_FALSE(TemplateStarterLayouts::hasStarter(type));
    EXPECT_TRUE(TemplateStarterLayouts::fieldsFor(type).isEmpty());
  }
  // The set drops duplicates, so a kind entered twice in the table would leave fewer than 11 here.
  EXPECT_EQ(starters.size(), 11);
}

// Each row rule makes its fields where the rule puts them, with the rule's own styles.
TEST_F(TemplateStarterLayoutsTest, RowRulesPlaceTheirLabelAndValue) {
  // Labels are fixed when the fields are built, so English has to be on before the first lookup.
  AppLocale::setHindi(false);
  struct Case {
    T type;
    const char* id;
    // The whole field is compared. Members not named in a case must have their default values, so
    // a stray tag, style or asset key fails the test as well.
    TemplateField expected;
  };
  // Shared by the two ID card labels in the table; the value beside such a label is one size
  // larger and not bold.
  const TemplateFieldStyle idLabel{.fontSize = 9, .bold = true};
  // The numbers show how each row divides the page. An ID value starts at 0.08 + 0.22, where its
  // label ends; the sum is written out because its double need not equal the literal 0.3. A
  // receipt label runs from 0.08 to 0.40, where the value begins and goes on to 0.92. An amount
  // label ends at 0.61 and the amount fills 0.62 to 0.94. A line that joins label and value spans
  // 0.06 to 0.94 in one field.
  const Case cases[] = {
      // ID row: label at (x, y), value 0.22 to its right.
      {T::studentIdCardBack,
       "idb_father_l",
       {.id = "idb_father_l",
        .staticText = "Father: ",
        .x = 0.08,
        .y = 0.16,
        .width = 0.22,
        .height = 0.06,
        .style = idLabel}},
      {T::studentIdCardBack,
       "idb_father",
       {.id = "idb_father",
        .mergeTag = "{{father_name}}",
        .x = 0.08 + 0.22,
        .y = 0.16,
        .width = 0.42,
        .height = 0.06,
        .style = {.fontSize = 10}}},
      {T::studentIdCardFront,
       "idf_sid_l",
       {.id = "idf_sid_l",
        .staticText = "Student ID: ",
        .x = 0.22,
        .y = 0.58,
        .width = 0.22,
        .height = 0.06,
        .style = idLabel}},
      // Receipt row: fixed columns.
      {T::donationReceipt,
       "dr_amt_l",
       {.id = "dr_amt_l",
        .staticText = "Amount: ",
        .x = 0.08,
        .y = 0.46,
        .width = 0.32,
        .height = 0.035,
        .style = {.fontSize = 11, .bold = true}}},
      {T::donationReceipt,
       "dr_amt",
       {.id = "dr_amt",
        .mergeTag = "{{donation_amount}}",
        .x = 0.40,
        .y = 0.46,
        .width = 0.52,
        .height = 0.035,
        .style = {.fontSize = 11}}},
      // TC row and labelled line: one text of label, colon, space and the value.
      {T::transferCertificate,
       "tc_father",
       {.id = "tc_father",
        .mergeTag = "{{father_name}}",
        .staticText = "Father's Name: ",
        .x = 0.06,
        .y = 0.39,
        .width = 0.88,
        .height = 0.028,
        .style = {.fontSize = 11}}},
      {T::salarySlip,
       "sl_month",
       {.id = "sl_month",
        .mergeTag = "{{month_year}}",
        .staticText = "Pay Period: ",
        .x = 0.06,
        .y = 0.15,
        .width = 0.88,
        .height = 0.028,
        .style = {.fontSize = 10, .bold = true}}},
      {T::salarySlip,
       "sl_issue",
       {.id = "sl_issue",
        .mergeTag = "{{issue_date}}",
        .staticText = "Generated On: ",
        .x = 0.06,
        .y = 0.27,
        .width = 0.88,
        .height = 0.028,
        .style = {.fontSize = 11}}},
      // Amount row: the label has no colon, the amount is right-aligned.
      {T::salarySlip,
       "sl_bonus_lbl",
       {.id = "sl_bonus_lbl",
        .staticText = "Bonus",
        .x = 0.06,
        .y = 0.42,
        .width = 0.55,
        .height = 0.028,
        .style = {.fontSize = 11}}},
      {T::salarySlip,
       "sl_bonus",
       {.id = "sl_bonus",
        .mergeTag = "{{bonus}}",
        .x = 0.62,
        .y = 0.42,
        .width = 0.32,
        .height = 0.028,
        .style = {.fontSize = 11, .alignment = "right"}}},
      // Fields the tables set out whole, with their colours and kinds.
      {T::studentIdCardFront,
       "idf_school",
       {.id = "idf_school",
        .mergeTag = "{{school_name}}",
        .x = 0.22,
        .y = 0.05,
        .width = 0.74,
        .height = 0.08,
        .style = {.fontSize = 11, .bold = true, .colorHex = "#2E7D32", .alignment = "center"}}},
      {T::studentIdCardFront,
       "idf_udise",
       {.id = "idf_udise",
        .mergeTag = "{{dise_code}}",
        .staticText = "UDISE: ",
        .x = 0.22,
        .y = 0.13,
        .width = 0.74,
        .height = 0.04,
        .style = {.fontSize = 8, .alignment = "center"}}},
      {T::salarySlip,
       "sl_note",
       {.id = "sl_note",
        .staticText = "This is a computer-generated salary slip and does not require a physical signature.",
        .x = 0.06,
        .y = 0.58,
        .width = 0.88,
        .height = 0.035,
        .style = {.fontSize = 8, .colorHex = "#555555", .alignment = "center"}}},
      {T::donationReceipt,
       "dr_footer",
       {.id = "dr_footer",
        .kind = K::image,
        .assetKey = "footer",
        .x = 0,
        .y = 0.9,
        .width = 1,
        .height = 0.1}},
      {T::studentIdCardFront,
       "idf_photo",
       {.id = "idf_photo",
        .kind = K::image,
        .mergeTag = "{{photo}}",
        .x = 0.68,
        .y = 0.22,
        .width = 0.26,
        .height = 0.42}},
      {T::experienceCertificate,
       "cert_body",
       {.id = "cert_body",
        .mergeTag = "{{employee_name}}",
        .x = 0.1,
        .y = 0.42,
        .width = 0.8,
        .height = 0.1,
        .style = {.fontSize = 13, .alignment = "center"}}},
      {T::bonafideCertificate,
       "cert_title",
       {.id = "cert_title",
        .staticText = "Bonafide Certificate",
        .x = 0.15,
        .y = 0.16,
        .width = 0.7,
        .height = 0.04,
        .style = {.fontSize = 14, .bold = true, .alignment = "center"}}},
      {T::transferCertificate,
       "tc_watermark",
       {.id = "tc_watermark",
        .kind = K::watermark,
        .assetKey = "watermark",
        .x = 0.25,
        .y = 0.35,
        .width = 0.5,
        .height = 0.35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The fields are built again for each case, and the lookup is by id, so the order in the
    // starter does not matter here.
    EXPECT_EQ(starterFieldNamed(TemplateStarterLayouts::fieldsFor(c.type), c.id), c.expected);
  }
}

// A label becomes plain text at the moment a starter is built. Some labels follow the language,
// while others are the same in both, and the table holds both sorts so that neither turns into the
// other unnoticed.
TEST_F(TemplateStarterLayoutsTest, LabelsAreStoredInTheLanguageOnWhenBuilt) {
  struct Case {
    T type;
    const char* id;
    const char* hindi;
    const char* english;
  };
  // The colon and the space after it belong to the stored text. Titles, table headings and the
  // amount rows of the salary slip have neither.
  const Case cases[] = {
      {T::studentIdCardFront, "idf_name_l", "नाम: ", "Name: "},
      {T::studentIdCardBack, "idb_title", "छात्र विवरण", "Student Details"},
      {T::donationReceipt, "dr_amt_l", "राशि (₹): ", "Amount: "},
      {T::donationCertificate, "dc_title", "आभार पत्र", "Certificate of Appreciation"},
      {T::characterCertificate, "cert_title", "चरित्र प्रमाणपत्र", "Character Certificate"},
      {T::transferCertificate, "tc_leaving", "विद्यालय छोड़ने की तिथि: ", "Date of Leaving: "},
      {T::salarySlip, "sl_th_amount", "राशि", "Amount (₹)"},
      {T::salarySlip, "sl_basic_lbl", "मूल वेतन", "Basic Salary"},
      // English in both languages.
      {T::studentIdCardFront, "idf_sid_l", "Student ID: ", "Student ID: "},
      {T::studentIdCardBack, "idb_blood_l", "Blood Group: ", "Blood Group: "},
      {T::studentIdCardBack, "idb_mobile_l", "Mobile: ", "Mobile: "},
      {T::studentIdCardBack, "idb_aadhar_l", "Aadhaar: ", "Aadhaar: "},
      {T::donationReceipt, "dr_mode_l", "Payment Mode: ", "Payment Mode: "},
      {T::donationReceipt, "dr_txn_l", "Transaction ID: ", "Transaction ID: "},
      {T::donationReceipt, "dr_sig_lbl", "Treasurer / General Secretary", "Treasurer / General Secretary"},
      {T::feeReceipt, "fr_amt_l", "Fee Amount (₹): ", "Fee Amount (₹): "},
      {T::appointmentLetter, "al_join_l", "Joining Date: ", "Joining Date: "},
      {T::appointmentLetter, "al_body", "This is to certify that ", "This is to certify that "},
      {T::studentIdCardFront, "idf_udise", "UDISE: ", "UDISE: "},
      {T::bonafideCertificate, "cert_no", "Certificate No: ", "Certificate No: "},
      {T::donationCertificate, "dc_amt", "for generous donation of ₹", "for generous donation of ₹"},
      {T::transferCertificate, "tc_title_en", "TRANSFER CERTIFICATE", "TRANSFER CERTIFICATE"},
      {T::transferCertificate, "tc_title_hi", "स्थानांतरण प्रमाण पत्र", "स्थानांतरण प्रमाण पत्र"},
  };
  for (bool hindi : {true, false}) {
    // The language is switched before the fields are built, and each pass builds them anew; fields
    // kept from the first pass would still be in Hindi.
    AppLocale::setHindi(hindi);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.id) + (hindi ? " in Hindi" : " in English"));
      EXPECT_EQ(starterFieldNamed(TemplateStarterLayouts::fieldsFor(c.type), c.id).staticText,
                QString::fromUtf8(hindi ? c.hindi : c.english));
    }
  }

  // The name of a starter template, and what it keeps after the language changes.
  AppLocale::setHindi(true);
  // Built while Hindi is on and kept until after the switch, to be checked at the end.
  const DocumentTemplate hindiSlip = TemplateStarterLayouts::build(T::salarySlip, "s1");
  for (T type : {T::studentIdCardFront, T::feeReceipt, T::transferCertificate, T::salarySlip}) {
    // In Hindi the name is the same single word for each of these kinds, without the kind's label.
    // In English the label comes first, followed by a dash and "Starter".
    EXPECT_EQ(TemplateStarterLayouts::build(type, "s1").name, QString::fromUtf8("स्टार्टर"));
  }
  AppLocale::setHindi(false);
  EXPECT_EQ(TemplateStarterLayouts::build(T::feeReceipt, "s1").name,
            QString::fromUtf8("Fee Receipt — Starter"));
  EXPECT_EQ(TemplateStarterLayouts::build(T::transferCertificate, "s1").name,
            QString::fromUtf8("Transfer Certificate (TC) — Starter"));
  // The earlier slip keeps its Hindi name and title although English is on now: a built template
  // does not follow the language.
  EXPECT_EQ(hindiSlip.name, QString::fromUtf8("स्टार्टर"));
  EXPECT_EQ(starterFieldNamed(hindiSlip.fields, "sl_title").staticText, QString::fromUtf8("वेतन पर्ची"));
}

// Two builds with equal arguments must differ in their id alone, and changing one result must not
// reach the next. The second half covers kinds without a starter and the optional arguments left
// out.
TEST_F(TemplateStarterLayoutsTest, BuildMakesANewDefaultTemplateEachTime) {
  AppLocale::setHindi(false);
  const DocumentTemplate first =
      TemplateStarterLayouts::build(T::donationReceipt, "school_001", "https://bg", "uid_1");
  const DocumentTemplate second =
      TemplateStarterLayouts::build(T::donationReceipt, "school_001", "https://bg", "uid_1");
  EXPECT_NE(first.id, second.id);
  for (const QString& id : {first.id, second.id}) {
    const QUuid uuid(id);
    // QUuid gives a null value for a string it cannot parse, so this checks the form of the id
    // before its version.
    EXPECT_FALSE(uuid.isNull()) << id.toStdString();
    // Random is version 4, an id made from random bits, so no counter or stored state is needed to
    // keep ids apart.
    EXPECT_EQ(uuid.version(), QUuid::Random) << id.toStdString();
  }
  EXPECT_EQ(first.schoolId, "school_001");
  EXPECT_EQ(first.type, T::donationReceipt);
  EXPECT_EQ(first.backgroundUrl, "https://bg");
  EXPECT_EQ(first.createdByUid, "uid_1");
  // A built starter is marked as the default of its kind, although nothing has been stored yet.
  EXPECT_TRUE(first.isDefault);
  // There is no time of change, as the template has not been saved.
  EXPECT_EQ(first.updatedAt, std::nullopt);
  EXPECT_EQ(first.name, "Donation Receipt — Starter");
  // The fields are equal down to their ids: a field id is fixed within its starter, and only the
  // template id is new each time.
  EXPECT_EQ(first.fields, second.fields);

  // A caller may change what it got: the next starter is not touched.
  DocumentTemplate changed = first;
  // Qt lists share their data until one of them is written to. This write must give the changed
  // copy its own data and leave the starter as it was.
  changed.fields[0].x = 0.9;
  changed.fields.removeLast();
  QList<TemplateField> fields = TemplateStarterLayouts::fieldsFor(T::donationReceipt);
  // The same holds for a list taken straight from the lookup: emptying it must not empty the
  // source.
  fields.clear();
  EXPECT_EQ(TemplateStarterLayouts::build(T::donationReceipt, "school_001", "https://bg", "uid_1").fields,
            second.fields);
  // The other template still has the first field at its own x of 0.25 and the full 26 fields,
  // although the copy was moved and shortened.
  EXPECT_EQ(second.fields.at(0).x, 0.25);
  EXPECT_EQ(second.fields.size(), 26);

  // A kind without a starter keeps its plain English label and no fields.
  AppLocale::setHindi(true);
  // With Hindi on, a kind without a starter still gets its English label, unlike the starters,
  // whose name changes with the language. The background and the creator are left out here and
  // must stay unset.
  const DocumentTemplate admit = TemplateStarterLayouts::build(T::admitCard, "school_001");
  EXPECT_EQ(admit.name, "Admit Card");
  EXPECT_TRUE(admit.fields.isEmpty());
  // Even a template without fields is marked as default, so the mark does not depend on there
  // being a starter.
  EXPECT_TRUE(admit.isDefault);
  EXPECT_EQ(admit.backgroundUrl, std::nullopt);
  EXPECT_EQ(admit.createdByUid, std::nullopt);
  EXPECT_EQ(TemplateStarterLayouts::build(T::volunteerIdCard, "s").name, "Volunteer ID Card");
}

// Applying a starter must keep the template's identity and ownership: id, school, background,
// creator, time of change and default mark stay as they are.
TEST_F(TemplateStarterLayoutsTest, ApplyingAStarterReplacesTheFieldsAndTheNameOnly) {
  AppLocale::setHindi(false);
  // The members hold values that a newly built starter would not have, such as a default mark of
  // false and a time of 42 microseconds. One taken over from the starter by mistake would
  // therefore show.
  const DocumentTemplate mine{.id = "t1",
                              .schoolId = "s1",
                              .type = T::bonafideCertificate,
                              .name = "Mine",
                              .backgroundUrl = "https://bg",
                              .fields = {TemplateField{.id = "old_1"}, TemplateField{.id = "old_2"}},
                              .isDefault = false,
                              .createdByUid = "u1",
                              .updatedAt = cloud::Timestamp::fromMicros(42)};
  const DocumentTemplate applied = TemplateStarterLayouts::applyStarter(mine);
  // The expected result is the original with just the name and the fields changed, so the
  // comparison covers the other members without naming them. The two old fields must be gone, not
  // joined with the new ones.
  DocumentTemplate expected = mine;
  expected.name = "Bonafide Certificate — Starter";
  expected.fields = TemplateStarterLayouts::bonafideCertificateFields();
  EXPECT_EQ(applied, expected);

  DocumentTemplate staff = mine;
  staff.type = T::staffIdCard;
  // A staff ID card has no starter, so the template comes back unchanged, with its own name and
  // its old fields and not an empty list.
  EXPECT_EQ(TemplateStarterLayouts::applyStarter(staff), staff);
}

}  // namespace
