#pragma once

#include "features/template_management/domain/document_template.h"

#include <QList>
#include <QString>

#include <optional>

// The built-in starting designs of 11 document kinds, read from the starter tables of the program's
// assets. Keeps no state: every call builds new fields and templates, so a caller may change what it
// gets. Paired labels are resolved in the language on at the call and stay so in what is stored.
class TemplateStarterLayouts {
 public:
  // Whether the kind has a starter (fieldsFor is not empty).
  static bool hasStarter(DocumentTemplateType type);
  // The kind's starter fields in drawing order; empty for the seven kinds without one.
  static QList<TemplateField> fieldsFor(DocumentTemplateType type);
  // The template unchanged for a kind without a starter; otherwise a copy whose fields are the
  // starter's (any it had are dropped) and whose name is "<label> — Starter" ("स्टार्टर" in Hindi).
  static DocumentTemplate applyStarter(const DocumentTemplate& base);
  // A new default template of the kind with a fresh id, named with the kind's English label, with
  // the starter applied.
  static DocumentTemplate build(DocumentTemplateType type, const QString& schoolId,
                                const std::optional<QString>& backgroundUrl = std::nullopt,
                                const std::optional<QString>& createdByUid = std::nullopt);

  static QList<TemplateField> studentIdCardFrontFields();
  static QList<TemplateField> studentIdCardBackFields();
  static QList<TemplateField> donationReceiptFields();
  static QList<TemplateField> donationCertificateFields();
  static QList<TemplateField> feeReceiptFields();
  static QList<TemplateField> appointmentLetterFields();
  static QList<TemplateField> characterCertificateFields();
  static QList<TemplateField> bonafideCertificateFields();
  static QList<TemplateField> experienceCertificateFields();
  static QList<TemplateField> transferCertificateFields();
  static QList<TemplateField> salarySlipFields();
};
