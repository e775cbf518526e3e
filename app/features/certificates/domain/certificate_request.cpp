/*
 * Maps each certificate kind to an identifier and to labels in English and Hindi, and normalises
 * optional text. The mappings are separate switches, so a new kind needs an entry in each of them
 * and in all().
 */
#include "features/certificates/domain/certificate_request.h"

const QList<CertificateType>& CertificateTypeX::all() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const QList<CertificateType> kinds{CertificateType::transferCertificate, CertificateType::bonafide,
                                            CertificateType::merit, CertificateType::participation};
  return kinds;
}

// The identifier becomes part of the PDF's file name, so changing one changes the names of new
// files.
QString CertificateTypeX::name(CertificateType type) {
  switch (type) {
    case CertificateType::transferCertificate:
      return QStringLiteral("transferCertificate");
    case CertificateType::bonafide:
      return QStringLiteral("bonafide");
    case CertificateType::merit:
      return QStringLiteral("merit");
    case CertificateType::participation:
      return QStringLiteral("participation");
  }
  return {};
}

QString CertificateTypeX::label(CertificateType type) {
  switch (type) {
    case CertificateType::transferCertificate:
      return QStringLiteral("Transfer Certificate (TC)");
    case CertificateType::bonafide:
      return QStringLiteral("Bonafide Certificate");
    case CertificateType::merit:
      return QStringLiteral("Merit Certificate");
    case CertificateType::participation:
      return QStringLiteral("Participation Certificate");
  }
  return {};
}

QString CertificateTypeX::labelHi(CertificateType type) {
  switch (type) {
    case CertificateType::transferCertificate:
      return QStringLiteral("स्थानांतरण प्रमाण पत्र");
    case CertificateType::bonafide:
      return QStringLiteral("बोनाफाइड प्रमाण पत्र");
    case CertificateType::merit:
      return QStringLiteral("उत्कृष्टता प्रमाण पत्र");
    case CertificateType::participation:
      return QStringLiteral("भागीदारी प्रमाण पत्र");
  }
  return {};
}

// Blank input becomes nullopt, not an empty string: "  Annual Day " gives "Annual Day" and "   "
// gives nothing.
std::optional<QString> CertificateRequest::optionalText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}
