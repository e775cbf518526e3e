#pragma once

#include "kit/json.h"

#include <QString>
#include <QVariant>

#include <optional>

// One entry of a class roster as the attendance side sees it. Rosters are ordered by comparing
// `rollNumber` as text.
struct Student {
  QString id;  // the student record's document id when the roster came from the cloud
  QString name;
  QString nameHindi;
  QString className;  // the class the roster belongs to ("Class_8")
  QString rollNumber;
  std::optional<QString> parentPhone;
  QString fatherName;
  QString gender;  // free text; the register reads its first letter
  QString category;
  QString section;

  bool operator==(const Student&) const = default;

  // "id", "name", "className" and "rollNumber" must be texts; the five other text keys read as empty when
  // missing or null, "parentPhone" as none. A value of another kind (a number as "rollNumber", a map that
  // is no object) throws std::invalid_argument naming the key.
  static Student fromJson(const QVariant& json);
  // The keys "id", "name", "nameHindi", "className", "fatherName", "gender", "category", "section",
  // "rollNumber", "parentPhone" in this order; "parentPhone" is null without a phone.
  kit::OrderedMap toJson() const;
};
