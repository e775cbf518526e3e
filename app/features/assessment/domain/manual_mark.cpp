/*
 * Turns hand-entered marks into JSON text and back. Reading is strict: the helpers throw
 * std::invalid_argument on a missing or wrongly typed member, and listFromStored() turns that into
 * an empty list. Member names in toJson() and fromJson() must stay the same, or lists already
 * stored would no longer read.
 */
#include "features/assessment/domain/manual_mark.h"

#include <QMetaType>

#include <stdexcept>

namespace {

// Being noreturn, it lets requiredNumber() end its default case without returning a value.
[[noreturn]] void rejectMark(const QString& why) {
  throw std::invalid_argument(QStringLiteral("manual mark: %1").arg(why).toStdString());
}

// A missing key gives an invalid QVariant, which fails the type check just as a wrong type does.
QString requiredMarkText(const QVariantMap& json, const char* key) {
  const QVariant v = json.value(QLatin1String(key));
  if (v.typeId() != QMetaType::QString) rejectMark(QStringLiteral("\"%1\" must be a text").arg(key));
  return v.toString();
}

// Whole numbers and reals may arrive as different variant types, so 8 and 8.5 both pass. The text
// "8" is refused and not converted.
double requiredNumber(const QVariantMap& json, const char* key) {
  const QVariant v = json.value(QLatin1String(key));
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return v.toDouble();
    default: rejectMark(QStringLiteral("\"%1\" must be a number").arg(key));
  }
}

}  // namespace

kit::OrderedMap ManualMark::toJson() const {
  return kit::OrderedMap{{QStringLiteral("id"), id},
                         {QStringLiteral("studentId"), studentId},
                         {QStringLiteral("studentName"), studentName},
                         {QStringLiteral("subject"), subject},
                         {QStringLiteral("type"), AssessmentTypeX::name(type)},
                         {QStringLiteral("marks"), marks},
                         {QStringLiteral("maxMarks"), maxMarks},
                         {QStringLiteral("date"), date.toIso8601()},
                         {QStringLiteral("note"), note ? QVariant(*note) : QVariant::fromValue(nullptr)}};
}

ManualMark ManualMark::fromJson(const QVariantMap& json) {
  ManualMark m;
  m.id = requiredMarkText(json, "id");
  m.studentId = requiredMarkText(json, "studentId");
  m.studentName = requiredMarkText(json, "studentName");
  m.subject = requiredMarkText(json, "subject");
  const QVariant type = json.value(QStringLiteral("type"));
  // A type that is missing or not a text is passed on as an empty name, which matches no member
  // and so becomes quiz instead of an error.
  m.type = AssessmentTypeX::fromName(type.typeId() == QMetaType::QString ? type.toString() : QString());
  m.marks = requiredNumber(json, "marks");
  m.maxMarks = requiredNumber(json, "maxMarks");
  const QString at = requiredMarkText(json, "date");
  const std::optional<kit::LocalDateTime> parsed = kit::LocalDateTime::parseLenient(at);
  if (!parsed) rejectMark(QStringLiteral("\"date\" is not a date-time: ") + at);
  m.date = *parsed;
  const QVariant note = json.value(QStringLiteral("note"));
  // Missing and null both leave m.note without a value; any other non-text is refused.
  if (note.isValid() && !note.isNull()) {
    if (note.typeId() != QMetaType::QString) rejectMark(QStringLiteral("\"note\" must be a text"));
    m.note = note.toString();
  }
  return m;
}

QList<ManualMark> ManualMark::listFromStored(const QVariant& stored) {
  if (stored.typeId() != QMetaType::QString) return {};
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) return {};
  QList<ManualMark> marks;
  try {
    for (const QVariant& item : decoded->toList()) {
      // One bad item discards the whole list, including the marks already read, so callers never
      // get a partial list.
      if (item.typeId() != QMetaType::QVariantMap) return {};
      marks.append(fromJson(item.toMap()));
    }
  } catch (const std::invalid_argument&) {
    return {};
  }
  return marks;
}

QString ManualMark::encodeList(const QList<ManualMark>& marks) {
  QVariantList list;
  list.reserve(marks.size());
  // The ordered map is wrapped as it is, because a QVariantMap would sort the members by key.
  for (const ManualMark& m : marks) list.append(QVariant::fromValue(m.toJson()));
  return kit::encodeJson(list);
}
