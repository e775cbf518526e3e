/*
 * Converts a roster entry to and from JSON for the roster cache. Reading is strict: a value of the
 * wrong kind throws and is not converted, which lets the caller give up the whole cached list.
 * What toJson writes, fromJson accepts again.
 */
#include "core/attendance/student.h"

#include <QVariantMap>

#include <stdexcept>

namespace {

[[noreturn]] void rejectStudentKey(const QString& key) {
  throw std::invalid_argument(("Student: \"" + key + "\" is not a text").toStdString());
}

QString requiredStudentText(const QVariantMap& json, const QString& key) {
  const QVariant value = json.value(key);
  // A missing key gives an invalid QVariant, so it fails here just as null or the number 8 does.
  if (value.typeId() != QMetaType::QString) rejectStudentKey(key);
  return value.toString();
}

std::optional<QString> optionalStudentText(const QVariantMap& json, const QString& key) {
  const auto found = json.constFind(key);
  // Null is tested before the type, since toJson writes null for a missing phone and that must
  // read back as none.
  if (found == json.constEnd() || found->isNull()) return std::nullopt;
  if (found->typeId() != QMetaType::QString) rejectStudentKey(key);
  return found->toString();
}

}  // namespace

Student Student::fromJson(const QVariant& json) {
  QVariantMap map;
  // Both map kinds are accepted: OrderedMap, which toJson also gives, and a plain QVariantMap.
  if (json.metaType() == QMetaType::fromType<kit::OrderedMap>()) {
    map = json.value<kit::OrderedMap>().toMap();
  } else if (json.typeId() == QMetaType::QVariantMap) {
    map = json.toMap();
  } else {
    throw std::invalid_argument("Student: not a JSON object");
  }
  // Braced initialisers run from left to right, so with several bad keys the exception names the
  // first in this order: without "id" and "rollNumber" it names "id".
  return Student{.id = requiredStudentText(map, QStringLiteral("id")),
                 .name = requiredStudentText(map, QStringLiteral("name")),
                 .nameHindi = optionalStudentText(map, QStringLiteral("nameHindi")).value_or(QString()),
                 .className = requiredStudentText(map, QStringLiteral("className")),
                 .rollNumber = requiredStudentText(map, QStringLiteral("rollNumber")),
                 .parentPhone = optionalStudentText(map, QStringLiteral("parentPhone")),
                 .fatherName = optionalStudentText(map, QStringLiteral("fatherName")).value_or(QString()),
                 .gender = optionalStudentText(map, QStringLiteral("gender")).value_or(QString()),
                 .category = optionalStudentText(map, QStringLiteral("category")).value_or(QString()),
                 .section = optionalStudentText(map, QStringLiteral("section")).value_or(QString())};
}

kit::OrderedMap Student::toJson() const {
  return kit::OrderedMap{
      {QStringLiteral("id"), id},
      {QStringLiteral("name"), name},
      {QStringLiteral("nameHindi"), nameHindi},
      {QStringLiteral("className"), className},
      {QStringLiteral("fatherName"), fatherName},
      {QStringLiteral("gender"), gender},
      {QStringLiteral("category"), category},
      {QStringLiteral("section"), section},
      {QStringLiteral("rollNumber"), rollNumber},
      {QStringLiteral("parentPhone"), parentPhone ? QVariant(*parentPhone) : QVariant::fromValue(nullptr)}};
}
