#pragma once

#include "features/template_management/domain/template_field_style.h"

#include "cloud/value.h"

#include <QList>
#include <QString>

#include <optional>

// What a template field draws; stored by member name.
enum class TemplateFieldKind { text, image, qrCode, barcode, logo, signature, watermark, stamp };

struct TemplateFieldKindX {
  static const QList<TemplateFieldKind>& all();
  static QString name(TemplateFieldKind kind);
  // A name that matches no member reads as text.
  static TemplateFieldKind fromName(const QString& name);
};

// One positioned element of a template. Positions and sizes are fractions of the page (0 is the left
// or top edge, 1 the right or bottom one), the same on the designer's canvas and on paper.
struct TemplateField {
  QString id{};  // unique within its template
  TemplateFieldKind kind = TemplateFieldKind::text;
  std::optional<QString> mergeTag = std::nullopt;    // "{{student_name}}"; an image may take its URL from it
  std::optional<QString> staticText = std::nullopt;  // printed in front of the tag's value when both are set
  std::optional<QString> assetKey = std::nullopt;    // the branding image of logo, signature, ... fields
  double x = 0.1;
  double y = 0.1;
  double width = 0.3;
  double height = 0.08;
  double rotation = 0;  // degrees about the field's centre; text fields only
  TemplateFieldStyle style{};

  struct Changes {
    std::optional<double> x = std::nullopt;
    std::optional<double> y = std::nullopt;
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;
    std::optional<double> rotation = std::nullopt;
    std::optional<QString> mergeTag = std::nullopt;
    std::optional<TemplateFieldStyle> style = std::nullopt;
  };
  // What a change leaves out keeps its value, so a merge tag cannot be removed here; id, kind, static
  // text and asset key always stay.
  TemplateField copyWith(const Changes& changes) const;

  // The map form, optional texts written as explicit nulls.
  cloud::Map toJson() const;
  // Absent or null keys take the defaults above, numbers may be whole or real; a value of another
  // kind is a std::invalid_argument naming its key.
  static TemplateField fromJson(const cloud::Map& data);

  bool operator==(const TemplateField&) const = default;
};
