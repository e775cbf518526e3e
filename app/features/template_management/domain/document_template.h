#pragma once

#include "features/template_management/domain/document_template_type.h"
#include "features/template_management/domain/template_field.h"

#include "cloud/value.h"

#include <QList>
#include <QString>

#include <optional>

// A one-page layout of positioned fields over an optional background image, kept per school and
// document kind (schools/{schoolId}/document_templates/{id}).
struct DocumentTemplate {
  QString id{};  // the cloud document's id; "" before the first save
  QString schoolId{};
  DocumentTemplateType type = DocumentTemplateType::studentIdCardFront;
  QString name = QStringLiteral("Template");
  std::optional<QString> backgroundUrl = std::nullopt;
  QList<TemplateField> fields{};  // drawn in this order, later ones over earlier ones
  bool isDefault = false;         // the one used when documents of its kind are made
  std::optional<QString> createdByUid = std::nullopt;
  std::optional<cloud::Timestamp> updatedAt = std::nullopt;  // the server's time of the last write

  struct Changes {
    std::optional<QString> name = std::nullopt;
    std::optional<QString> backgroundUrl = std::nullopt;
    std::optional<QList<TemplateField>> fields = std::nullopt;
  };
  // What a change leaves out keeps its value, so a background cannot be removed here; id, school,
  // kind, default flag, creator and time always stay.
  DocumentTemplate copyWith(const Changes& changes) const;

  // The cloud form: the id is the document's and not stored, optional texts are explicit nulls and
  // "updatedAt" is the server's time.
  cloud::Map toFirestore() const;
  // Absent or null keys take the defaults above; a kind name that is no member reads as
  // studentIdCardFront. A value of another kind is a std::invalid_argument naming its key.
  static DocumentTemplate fromFirestore(const QString& id, const cloud::Map& data);

  bool operator==(const DocumentTemplate&) const = default;
};
