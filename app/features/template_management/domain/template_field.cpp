/*
 * Turns template fields and their kinds into stored form and back, and makes edited copies for
 * moves, resizes and restyling. Kinds travel as names, so reordering the enum does not change
 * saved templates, but renaming one does. Reading begins with a default field and replaces what
 * the map holds, leaving the style to TemplateFieldStyle. Nothing here clamps positions or sizes
 * to the page.
 */
#include "features/template_management/domain/template_field.h"

#include "core/cloud/document_reader.h"

// fromName searches this list, so a kind missing from it would be written by name and then read
// back as text.
const QList<TemplateFieldKind>& TemplateFieldKindX::all() {
  using K = TemplateFieldKind;
  static const QList<TemplateFieldKind> members{K::text, K::image,     K::qrCode,    K::barcode,
                                                K::logo, K::signature, K::watermark, K::stamp};
  return members;
}

QString TemplateFieldKindX::name(TemplateFieldKind kind) {
  switch (kind) {
    case TemplateFieldKind::text: return QStringLiteral("text");
    case TemplateFieldKind::image: return QStringLiteral("image");
    case TemplateFieldKind::qrCode: return QStringLiteral("qrCode");
    case TemplateFieldKind::barcode: return QStringLiteral("barcode");
    case TemplateFieldKind::logo: return QStringLiteral("logo");
    case TemplateFieldKind::signature: return QStringLiteral("signature");
    case TemplateFieldKind::watermark: return QStringLiteral("watermark");
    case TemplateFieldKind::stamp: return QStringLiteral("stamp");
  }
  // Reached only by a value that is no enum member. The switch has no default, which lets a
  // compiler warn when a new kind lacks a case.
  return QStringLiteral("text");
}

TemplateFieldKind TemplateFieldKindX::fromName(const QString& name) {
  for (TemplateFieldKind kind : all()) {
    if (TemplateFieldKindX::name(kind) == name) return kind;
  }
  return TemplateFieldKind::text;
}

// A change that is present is applied even when it is zero or empty: a rotation of 0 straightens
// the field, while an absent rotation leaves it turned.
TemplateField TemplateField::copyWith(const Changes& changes) const {
  TemplateField next = *this;
  if (changes.x) next.x = *changes.x;
  if (changes.y) next.y = *changes.y;
  if (changes.width) next.width = *changes.width;
  if (changes.height) next.height = *changes.height;
  if (changes.rotation) next.rotation = *changes.rotation;
  if (changes.mergeTag) next.mergeTag = *changes.mergeTag;
  if (changes.style) next.style = *changes.style;
  return next;
}

cloud::Map TemplateField::toJson() const {
  return cloud::Map{{"id", id},
                    {"kind", TemplateFieldKindX::name(kind)},
                    {"mergeTag", nullableText(mergeTag)},
                    {"staticText", nullableText(staticText)},
                    {"assetKey", nullableText(assetKey)},
                    {"x", x},
                    {"y", y},
                    {"width", width},
                    {"height", height},
                    {"rotation", rotation},
                    {"style", style.toJson()}};
}

TemplateField TemplateField::fromJson(const cloud::Map& data) {
  const DocumentReader read(data);
  TemplateField field;
  field.id = read.text("id", field.id);
  // A field saved without a kind stays a text field, the same result an unknown name gets.
  if (const std::optional<QString> kind = read.text("kind")) field.kind = TemplateFieldKindX::fromName(*kind);
  field.mergeTag = read.text("mergeTag");
  field.staticText = read.text("staticText");
  field.assetKey = read.text("assetKey");
  // value_or replaces only a missing number, so a stored 0 is kept and puts the field at the left
  // edge instead of at 0.1.
  field.x = read.number("x").value_or(field.x);
  field.y = read.number("y").value_or(field.y);
  field.width = read.number("width").value_or(field.width);
  field.height = read.number("height").value_or(field.height);
  field.rotation = read.number("rotation").value_or(field.rotation);
  // A missing style arrives as null, which fromJson turns into the default style.
  field.style = TemplateFieldStyle::fromJson(data.value("style"));
  return field;
}
