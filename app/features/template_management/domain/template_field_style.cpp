/*
 * Saves and reads the print style of a field, filling gaps from the struct's defaults. Colour and
 * alignment pass through as plain text and are not checked here.
 */
#include "features/template_management/domain/template_field_style.h"

#include "core/cloud/document_reader.h"
#include "core/theme/app_tokens.h"

#include <stdexcept>

// HexRgb leaves the alpha out, giving six digits; toUpper makes them match the "#RRGGBB" form.
QString TemplateFieldStyle::defaultColorHex() {
  return QColor::fromRgba(AppColors::printInk).name(QColor::HexRgb).toUpper();
}

cloud::Map TemplateFieldStyle::toJson() const {
  return cloud::Map{{"fontSize", fontSize},
                    {"bold", bold},
                    {"italic", italic},
                    {"colorHex", colorHex},
                    {"alignment", alignment}};
}

TemplateFieldStyle TemplateFieldStyle::fromJson(const cloud::Value& value) {
  // Null is an ordinary case for a field saved without a style, while any other non-map value
  // throws.
  if (value.isNull()) return {};
  if (!value.isMap()) throw std::invalid_argument("field \"style\" is not a map");
  const DocumentReader read(value.toMap());
  TemplateFieldStyle style;
  style.fontSize = read.number("fontSize").value_or(style.fontSize);
  style.bold = read.boolean("bold").value_or(style.bold);
  style.italic = read.boolean("italic").value_or(style.italic);
  style.colorHex = read.text("colorHex", style.colorHex);
  style.alignment = read.text("alignment", style.alignment);
  return style;
}
