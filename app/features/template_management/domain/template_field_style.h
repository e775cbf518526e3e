#pragma once

#include "cloud/value.h"

#include <QString>

// How a text field of a template is printed.
struct TemplateFieldStyle {
  // Black ink, the colour of a style that names none.
  static QString defaultColorHex();

  double fontSize = 12;  // points in the PDF
  bool bold = false;
  bool italic = false;
  // "#RRGGBB" or "#AARRGGBB"; the renderer parses it.
  QString colorHex = defaultColorHex();
  // "left", "center" or "right"; the renderer takes any other text as "left".
  QString alignment = QStringLiteral("left");

  // "fontSize", "bold", "italic", "colorHex", "alignment".
  cloud::Map toJson() const;
  // Null (or a missing style) gives the default style; absent keys take their defaults and a number
  // may be whole or real. A value of another kind is a std::invalid_argument naming its key.
  static TemplateFieldStyle fromJson(const cloud::Value& value);

  bool operator==(const TemplateFieldStyle&) const = default;
};
