/*
 * Makes edited copies of a template and converts it to and from its cloud map. Fields are nested
 * through TemplateField's own map form in list order, so the drawing order survives a save and a
 * load. A read starts from a default-built template and fills it key by key; one malformed field
 * throws and no partly read template is returned.
 */
#include "features/template_management/domain/document_template.h"

#include "core/cloud/document_reader.h"

#include <stdexcept>

DocumentTemplate DocumentTemplate::copyWith(const Changes& changes) const {
  DocumentTemplate next = *this;
  if (changes.name) next.name = *changes.name;
  if (changes.backgroundUrl) next.backgroundUrl = *changes.backgroundUrl;
  if (changes.fields) next.fields = *changes.fields;
  return next;
}

cloud::Map DocumentTemplate::toFirestore() const {
  cloud::Array fieldMaps;
  fieldMaps.reserve(fields.size());
  for (const TemplateField& field : fields) fieldMaps.emplace_back(field.toJson());
  // The server fills in "updatedAt", so the object in memory keeps its old time until the document
  // is read again.
  return cloud::Map{{"schoolId", schoolId},
                    {"type", DocumentTemplateTypeX::name(type)},
                    {"name", name},
                    {"backgroundUrl", nullableText(backgroundUrl)},
                    {"fields", std::move(fieldMaps)},
                    {"isDefault", isDefault},
                    {"createdByUid", nullableText(createdByUid)},
                    {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

DocumentTemplate DocumentTemplate::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  DocumentTemplate t;
  t.id = id;
  t.schoolId = read.text("schoolId", t.schoolId);
  // A missing kind keeps the member default, while an unknown name gets its fallback inside
  // fromName.
  if (const std::optional<QString> type = read.text("type")) t.type = DocumentTemplateTypeX::fromName(*type);
  t.name = read.text("name", t.name);
  t.backgroundUrl = read.text("backgroundUrl");
  const cloud::Value fields = data.value("fields");
  if (!fields.isNull()) {
    if (!fields.isArray()) throw std::invalid_argument("field \"fields\" is not a list");
    for (const cloud::Value& item : fields.toArray()) {
      if (!item.isMap()) throw std::invalid_argument("field \"fields\" holds an item that is not a map");
      t.fields << TemplateField::fromJson(item.toMap());
    }
  }
  t.isDefault = read.boolean("isDefault").value_or(t.isDefault);
  t.createdByUid = read.text("createdByUid");
  t.updatedAt = read.timestamp("updatedAt");
  return t;
}
