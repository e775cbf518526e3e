// The template records: their cloud form through the embedded backend, the defaults of documents
// that lack keys or name unknown members, and the document kinds' labels and canvases.
#include "features/template_management/domain/document_template.h"

#include "core/l10n/app_locale.h"

#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using lumora::test::await;

class DocumentTemplateTest : public ::testing::Test {
 protected:
  // The language is a global setting, and the label test leaves it on English. Switching Hindi
  // back on keeps the tests independent of their order.
  void TearDown() override { AppLocale::setHindi(true); }
};

// Three fields that differ in what they leave out: one with every value set, a logo without a
// merge tag, and a QR code at x = 0. The whole-number positions 1 and 0 are there to show that
// they are stored as reals.
DocumentTemplate threeFieldTemplate() {
  return DocumentTemplate{
      .id = "tpl_1",
      .schoolId = "school_001",
      .type = DocumentTemplateType::feeReceipt,
      .name = "Fee receipt 2026",
      .backgroundUrl = std::nullopt,
      .fields = {TemplateField{.id = "f_name",
                               .mergeTag = "{{student_name}}",
                               .staticText = "Name: ",
                               .x = 1,
                               .y = 0.25,
                               .width = 0.5,
                               .height = 0.04,
                               .rotation = -12.5,
                               .style = {.fontSize = 14.5,
                                         .bold = true,
                                         .italic = true,
                                         .colorHex = "#FF2E7D32",
                                         .alignment = "center"}},
                 TemplateField{.id = "f_logo", .kind = TemplateFieldKind::logo, .assetKey = "school_logo"},
                 TemplateField{
                     .id = "f_qr", .kind = TemplateFieldKind::qrCode, .mergeTag = "{{qr_code}}", .x = 0}},
      .isDefault = true,
      .createdByUid = "uid_principal"};
}

TEST_F(DocumentTemplateTest, ATemplateReadsBackAsWrittenWithTheServersTime) {
  const auto cloudApp = lumora::test::makeEmbeddedCloud();
  cloud::DocumentReference doc =
      cloudApp->serverFirestore().doc("schools/school_001/document_templates/tpl_1");
  const DocumentTemplate written = threeFieldTemplate();
  // Taken before the write, so the time set by the server cannot be earlier.
  const cloud::Timestamp before = cloud::Timestamp::now();
  await(doc.set(written.toFirestore()));
  const cloud::DocumentSnapshot snapshot = await(doc.get());

  // Optional values are stored as explicit nulls and positions as reals, whole or not.
  const cloud::Map& stored = snapshot.data();
  // Presence is checked apart from the null, since a missing key and a stored null are different
  // things in the document.
  ASSERT_TRUE(stored.contains("backgroundUrl"));
  EXPECT_TRUE(stored.value("backgroundUrl").isNull());
  // The id is the document's own name; reading passes it back in through snapshot.id().
  EXPECT_FALSE(stored.contains("id"));
  const cloud::Map logo = stored.value("fields").toArray().at(1).toMap();
  EXPECT_TRUE(logo.contains("mergeTag") && logo.value("mergeTag").isNull());
  // cloud::Value(1.0) is a real. Had x = 1 been stored as an integer, this comparison is where it
  // should show.
  EXPECT_EQ(stored.value("fields").toArray().at(0).toMap().value("x"), cloud::Value(1.0));

  const DocumentTemplate read = DocumentTemplate::fromFirestore(snapshot.id(), stored);
  ASSERT_TRUE(read.updatedAt.has_value());
  EXPECT_GE(*read.updatedAt, before);
  DocumentTemplate expected = written;
  // The written record has no time of its own, so the one read back is copied over before the two
  // are compared whole.
  expected.updatedAt = read.updatedAt;
  EXPECT_EQ(read, expected);
}

TEST_F(DocumentTemplateTest, MissingKeysAndUnknownNamesReadAsTheDefaults) {
  // An empty map must give a usable record: every value below is a default except the id, which is
  // passed in.
  const DocumentTemplate bare = DocumentTemplate::fromFirestore("t9", cloud::Map{});
  EXPECT_EQ(bare.id, "t9");
  EXPECT_EQ(bare.type, DocumentTemplateType::studentIdCardFront);
  EXPECT_EQ(bare.name, "Template");
  EXPECT_TRUE(bare.fields.isEmpty());
  EXPECT_EQ(bare.schoolId, "");
  EXPECT_FALSE(bare.isDefault);
  EXPECT_EQ(bare.backgroundUrl, std::nullopt);
  EXPECT_EQ(bare.updatedAt, std::nullopt);
  // An unknown type name is not an error; it reads as the same type as a missing one.
  EXPECT_EQ(DocumentTemplate::fromFirestore("t", {{"type", "poster"}}).type,
            DocumentTemplateType::studentIdCardFront);
  EXPECT_EQ(DocumentTemplate::fromFirestore("t", {{"type", "salarySlip"}}).type,
            DocumentTemplateType::salarySlip);
  // A write whose server time has not come back yet reads as no time.
  EXPECT_EQ(DocumentTemplate::fromFirestore("t", {{"updatedAt", nullptr}}).updatedAt, std::nullopt);

  // The integer 1 is accepted for a real position, and the unknown kind "circle" reads as text.
  const TemplateField whole = TemplateField::fromJson({{"x", 1}, {"kind", "circle"}});
  EXPECT_EQ(whole.x, 1.0);
  EXPECT_EQ(whole.kind, TemplateFieldKind::text);
  EXPECT_EQ(whole.style.fontSize, 12);
  EXPECT_FALSE(whole.style.bold);
  EXPECT_FALSE(whole.style.italic);
  EXPECT_EQ(whole.style.colorHex, "#000000");
  EXPECT_EQ(whole.style.alignment, "left");
  // A null style counts as a missing one.
  EXPECT_EQ(TemplateField::fromJson({{"style", nullptr}}).style, TemplateFieldStyle{});
  EXPECT_EQ(TemplateField::fromJson({{"kind", "stamp"}}).kind, TemplateFieldKind::stamp);

  const TemplateField empty = TemplateField::fromJson({});
  EXPECT_EQ(empty,
            (TemplateField{.id = "", .x = 0.1, .y = 0.1, .width = 0.3, .height = 0.08, .rotation = 0}));
  // The alignment is kept as written, even "justify", and an integer font size is accepted. Keys
  // not given keep their defaults.
  EXPECT_EQ(TemplateFieldStyle::fromJson(cloud::Map{{"fontSize", 9}, {"alignment", "justify"}}),
            (TemplateFieldStyle{.fontSize = 9, .alignment = "justify"}));
}

// A document that holds a value of the wrong kind fails as a whole, naming the key, rather than
// printing a layout made of defaults.
TEST_F(DocumentTemplateTest, AValueOfTheWrongKindIsRefused) {
  // One wrong value per case, going deeper from the template's own key to the list, a field, its
  // style and a value within the style. This is the counterpart of the defaults above: missing or
  // unknown is tolerated, a wrong kind is not.
  const cloud::Map cases[] = {
      {{"name", 5}},
      {{"fields", "none"}},
      {{"fields", cloud::Array{cloud::Value("f1")}}},
      {{"fields", cloud::Array{cloud::Map{{"x", "left"}}}}},
      {{"fields", cloud::Array{cloud::Map{{"style", "bold"}}}}},
      {{"fields", cloud::Array{cloud::Map{{"style", cloud::Map{{"bold", "yes"}}}}}}},
  };
  for (const cloud::Map& data : cases) {
    EXPECT_THROW(DocumentTemplate::fromFirestore("t", data), std::invalid_argument);
  }
}

TEST_F(DocumentTemplateTest, CopiesChangeOnlyWhatTheyAreGiven) {
  DocumentTemplate base = threeFieldTemplate();
  base.backgroundUrl = "https://files/bg.png";
  // The odd 123 microseconds would be lost if a copy rounded the time to milliseconds.
  base.updatedAt = cloud::Timestamp::fromMicros(1'700'000'000'000'123);

  // Nothing given keeps everything, a background included: a copy cannot remove it.
  EXPECT_EQ(base.copyWith({}), base);
  // An empty list is a value that was given, so it clears the fields; leaving the member out would
  // have kept them.
  const DocumentTemplate renamed = base.copyWith({.name = "Renamed", .fields = QList<TemplateField>{}});
  DocumentTemplate expected = base;
  expected.name = "Renamed";
  expected.fields.clear();
  EXPECT_EQ(renamed, expected);

  const TemplateField field = base.fields.at(0);
  EXPECT_EQ(field.copyWith({}), field);
  // A rotation of 0.0 likewise counts as given and replaces -12.5. The style is replaced as a
  // whole, not merged value by value.
  const TemplateField moved = field.copyWith({.x = 0.5, .rotation = 0.0, .style = TemplateFieldStyle{}});
  TemplateField expectedField = field;
  expectedField.x = 0.5;
  expectedField.rotation = 0;
  expectedField.style = {};
  EXPECT_EQ(moved, expectedField);
}

TEST_F(DocumentTemplateTest, KindsKeepTheirNamesLabelsAndCanvases) {
  using T = DocumentTemplateType;
  ASSERT_EQ(DocumentTemplateTypeX::all().size(), 18);
  for (T type : DocumentTemplateTypeX::all()) {
    // Templates are stored by type name, so each name has to lead back to its own type.
    EXPECT_EQ(DocumentTemplateTypeX::fromName(DocumentTemplateTypeX::name(type)), type);
    const bool card = DocumentTemplateTypeX::isIdCardSize(type);
    // Two canvases exist: the landscape card, 856 by 540, and the A4 page in whole points, 595 by
    // 842.
    EXPECT_EQ(DocumentTemplateTypeX::canvasWidth(type), card ? 856 : 595);
    EXPECT_EQ(DocumentTemplateTypeX::canvasHeight(type), card ? 540 : 842);
  }
  // Spelled out because the loop above takes its expectation from isIdCardSize() itself and would
  // not notice a type on the wrong side. The admit card is missing on purpose: it prints on A4.
  const T cards[] = {T::studentIdCardFront, T::studentIdCardBack, T::teacherIdCard,  T::staffIdCard,
                     T::parentIdCard,       T::ngoMembershipCard, T::volunteerIdCard};
  for (T type : DocumentTemplateTypeX::all()) {
    EXPECT_EQ(DocumentTemplateTypeX::isIdCardSize(type),
              std::find(std::begin(cards), std::end(cards), type) != std::end(cards))
        << DocumentTemplateTypeX::name(type).toStdString();
  }
  EXPECT_EQ(DocumentTemplateTypeX::name(T::transferCertificate), "transferCertificate");
  // Pins the order of the enum: a type inserted before salarySlip would shift its number and fail
  // here.
  EXPECT_EQ(static_cast<int>(T::salarySlip), 15);

  struct Case {
    T type;
    const char* label;
    const char* hindi;    // with Hindi on
    const char* english;  // the Hindi label with English on
  };
  // Both sorts of Hindi label are covered: those that follow the language setting, such as the
  // teacher's card, and those that stay Hindi with English on, such as the donation receipt.
  const Case cases[] = {
      {T::donationReceipt, "Donation Receipt", "दान रसीद", "दान रसीद"},
      {T::teacherIdCard, "Teacher ID Card", "शिक्षक ID कार्ड", "Teacher ID Card"},
      {T::transferCertificate, "Transfer Certificate (TC)", "स्थानांतरण प्रमाणपत्र (TC)",
       "Transfer Certificate (TC)"},
      {T::admitCard, "Admit Card", "प्रवेश पत्र", "प्रवेश पत्र"},
      {T::volunteerIdCard, "Volunteer ID Card", "स्वयंसेवक ID कार्ड", "Volunteer ID Card"},
  };
  for (const Case& c : cases) {
    // The language is set before the calls because labelHi() depends on it at that moment. label()
    // must give the English text under both settings.
    AppLocale::setHindi(true);
    EXPECT_EQ(DocumentTemplateTypeX::labelHi(c.type), QString::fromUtf8(c.hindi));
    EXPECT_EQ(DocumentTemplateTypeX::label(c.type), c.label);
    AppLocale::setHindi(false);
    EXPECT_EQ(DocumentTemplateTypeX::labelHi(c.type), QString::fromUtf8(c.english));
    EXPECT_EQ(DocumentTemplateTypeX::label(c.type), c.label);
  }
}

}  // namespace
