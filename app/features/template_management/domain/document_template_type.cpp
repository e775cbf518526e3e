/*
 * Answers each question about a document kind from one table row: stored name, two labels and card
 * or page size. The enum value is the row's index, so the table must keep the order of the enum,
 * and a new kind needs its row at the same position. The list of kinds is counted off the table
 * too, and the search by name runs over that list.
 */
#include "features/template_management/domain/document_template_type.h"

#include "core/l10n/app_locale.h"

#include <array>

namespace {

// One kind's fixed data. The texts are literals, so rows need no cleanup; the Hindi ones are UTF-8
// and must be read with fromUtf8, not fromLatin1.
struct DocumentTemplateTypeRow {
  const char* name;
  const char* english;
  const char* hindi;
  bool hindiFollowsLanguage;  // the Hindi label passes through the language switch
  bool card;
};

// In member order.
constexpr std::array<DocumentTemplateTypeRow, 18> kDocumentTemplateTypeRows{{
    {"studentIdCardFront", "Student ID Card (Front)", "छात्र ID कार्ड (सामने)", true, true},
    {"studentIdCardBack", "Student ID Card (Back)", "छात्र ID कार्ड (पीछे)", true, true},
    {"teacherIdCard", "Teacher ID Card", "शिक्षक ID कार्ड", true, true},
    {"staffIdCard", "Staff ID Card", "कर्मचारी ID कार्ड", true, true},
    {"parentIdCard", "Parent ID Card", "अभिभावक ID कार्ड", true, true},
    {"donationReceipt", "Donation Receipt", "दान रसीद", false, false},
    {"donationCertificate", "Donation Certificate", "दान प्रमाणपत्र", false, false},
    {"feeReceipt", "Fee Receipt", "शुल्क रसीद", false, false},
    {"appointmentLetter", "Appointment Letter", "नियुक्ति पत्र", false, false},
    {"experienceCertificate", "Experience Certificate", "अनुभव प्रमाणपत्र", false, false},
    {"transferCertificate", "Transfer Certificate (TC)", "स्थानांतरण प्रमाणपत्र (TC)", true, false},
    {"characterCertificate", "Character Certificate", "चरित्र प्रमाणपत्र", false, false},
    {"bonafideCertificate", "Bonafide Certificate", "बोनाफाइड प्रमाणपत्र", false, false},
    {"admitCard", "Admit Card", "प्रवेश पत्र", false, false},
    {"resultCard", "Result Card", "परिणाम कार्ड", false, false},
    {"salarySlip", "Salary Slip", "वेतन पर्ची", false, false},
    {"ngoMembershipCard", "NGO Membership Card", "NGO सदस्यता कार्ड", true, true},
    {"volunteerIdCard", "Volunteer ID Card", "स्वयंसेवक ID कार्ड", true, true},
}};

// The bounds-checked at() throws std::out_of_range for an enum value cast from a number beyond the
// last row, instead of reading past the table.
const DocumentTemplateTypeRow& documentTemplateTypeRow(DocumentTemplateType type) {
  return kDocumentTemplateTypeRows.at(static_cast<std::size_t>(type));
}

}  // namespace

const QList<DocumentTemplateType>& DocumentTemplateTypeX::all() {
  // Built once, on the first call, and shared by reference afterwards. Index 0 becomes
  // studentIdCardFront and index 17 volunteerIdCard.
  static const QList<DocumentTemplateType> members = [] {
    QList<DocumentTemplateType> list;
    for (std::size_t i = 0; i < kDocumentTemplateTypeRows.size(); ++i)
      list << static_cast<DocumentTemplateType>(i);
    return list;
  }();
  return members;
}

QString DocumentTemplateTypeX::name(DocumentTemplateType type) {
  return QString::fromLatin1(documentTemplateTypeRow(type).name);
}

// The match is exact and case-sensitive: "feeReceipt" finds its kind, "feereceipt" falls through
// to the last line.
DocumentTemplateType DocumentTemplateTypeX::fromName(const QString& name) {
  for (DocumentTemplateType type : all()) {
    if (DocumentTemplateTypeX::name(type) == name) return type;
  }
  return DocumentTemplateType::studentIdCardFront;
}

QString DocumentTemplateTypeX::label(DocumentTemplateType type) {
  return QString::fromUtf8(documentTemplateTypeRow(type).english);
}

QString DocumentTemplateTypeX::labelHi(DocumentTemplateType type) {
  const DocumentTemplateTypeRow& row = documentTemplateTypeRow(type);
  // The lookup runs on each call and nothing is cached here, so a language change shows the next
  // time the label is asked for.
  if (row.hindiFollowsLanguage) return ::tr(row.english, row.hindi);
  return QString::fromUtf8(row.hindi);
}

bool DocumentTemplateTypeX::isIdCardSize(DocumentTemplateType type) {
  return documentTemplateTypeRow(type).card;
}

// Field positions are fractions of this width, so an x of 0.1 lies 85.6 units in on a card and
// 59.5 on a page.
double DocumentTemplateTypeX::canvasWidth(DocumentTemplateType type) {
  return isIdCardSize(type) ? 856.0 : 595.0;
}

double DocumentTemplateTypeX::canvasHeight(DocumentTemplateType type) {
  return isIdCardSize(type) ? 540.0 : 842.0;
}
