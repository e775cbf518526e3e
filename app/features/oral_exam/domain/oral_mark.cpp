/*
 * Turns an oral mark into ordered JSON and back. Reading insists on who was asked and falls back
 * to defaults for the rest, so a damaged question, result or time does not lose the mark.
 */
#include "features/oral_exam/domain/oral_mark.h"

#include <QMetaType>

#include <stdexcept>

namespace {

QString oralMarkText(const QVariantMap& json, const char* key) {
  const QVariant value = json.value(QString::fromLatin1(key));
  // A missing key yields an invalid QVariant, so absent and mistyped fail alike; the number 12 is
  // refused, not turned into "12".
  if (value.typeId() != QMetaType::QString)
    throw std::invalid_argument(std::string("oral mark: missing or mistyped \"") + key + '"');
  return value.toString();
}

}  // namespace

kit::OrderedMap OralMark::toJson() const {
  return {{QStringLiteral("studentId"), studentId},
          {QStringLiteral("studentName"), studentName},
          {QStringLiteral("question"), question},
          {QStringLiteral("correct"), correct},
          {QStringLiteral("at"), at.toIso8601()}};
}

OralMark OralMark::fromJson(const QVariant& json, const kit::LocalDateTime& readAt) {
  if (json.typeId() != QMetaType::QVariantMap) throw std::invalid_argument("oral mark: not an object");
  const QVariantMap map = json.toMap();
  OralMark mark;
  mark.studentId = oralMarkText(map, "studentId");
  mark.studentName = oralMarkText(map, "studentName");
  const QVariant question = map.value(QStringLiteral("question"));
  if (question.typeId() == QMetaType::QString) mark.question = question.toString();
  const QVariant correct = map.value(QStringLiteral("correct"));
  // The type is tested first because toBool would also accept 1 or the text "yes" as true.
  mark.correct = correct.typeId() == QMetaType::Bool && correct.toBool();
  const QVariant at = map.value(QStringLiteral("at"));
  const std::optional<kit::LocalDateTime> parsed =
      at.typeId() == QMetaType::QString ? kit::LocalDateTime::parseLenient(at.toString()) : std::nullopt;
  mark.at = parsed.value_or(readAt);
  return mark;
}
