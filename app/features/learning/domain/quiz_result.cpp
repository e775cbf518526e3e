/*
 * Turns a finished quiz into a share, a grade and an emoji, and carries it to and from the JSON
 * text kept in storage. Writing goes from toJson through toStoredText; reading goes from
 * fromStoredValue through fromJson. The read path checks the outer value, then the JSON shape,
 * then the members one by one, and a failed check throws through rejectResult. Grade and emoji are
 * worked out from score and total on demand, so they are not part of the stored form.
 */
#include "features/learning/domain/quiz_result.h"

#include <QMetaType>

#include <limits>
#include <stdexcept>

namespace {

// Being [[noreturn]], it lets requiredInt's default case end here, and lets callers use a checked
// optional right after the test.
[[noreturn]] void rejectResult(const QString& why) {
  throw std::invalid_argument(QStringLiteral("quiz result: %1").arg(why).toStdString());
}

// A missing key gives an invalid QVariant, whose type is not QString, so it is refused like a
// wrong type. An empty text passes.
QString requiredText(const QVariantMap& json, const QString& key) {
  const QVariant v = json.value(key);
  if (v.typeId() != QMetaType::QString) rejectResult(QStringLiteral("\"%1\" must be a text").arg(key));
  return v.toString();
}

// A JSON whole number as the JSON reader gives it; a real (3.0) or a text of digits is refused.
int requiredInt(const QVariantMap& json, const QString& key) {
  const QVariant v = json.value(key);
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: break;
    default: rejectResult(QStringLiteral("\"%1\" must be a whole number").arg(key));
  }
  bool ok = false;
  // Read as 64 bits first, so that 3000000000 is seen whole and refused instead of being cut down
  // by the cast to int.
  const qlonglong n = v.toLongLong(&ok);
  if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
    rejectResult(QStringLiteral("\"%1\" is out of range").arg(key));
  }
  return static_cast<int>(n);
}

}  // namespace

double QuizResult::share() const {
  // Without the cast, 7 of 10 would be an integer division and give 0 instead of 0.7.
  return total > 0 ? static_cast<double>(score) / total : 0.0;
}

QString QuizResult::grade() const {
  const double s = share();
  // The first bound reached wins, so the order must stay descending: 17 of 20 is 0.85, misses 0.9
  // and gets "A".
  if (s >= 0.9) return QStringLiteral("A+");
  if (s >= 0.8) return QStringLiteral("A");
  if (s >= 0.7) return QStringLiteral("B");
  if (s >= 0.6) return QStringLiteral("C");
  if (s >= 0.5) return QStringLiteral("D");
  return QStringLiteral("F");
}

QString QuizResult::gradeEmoji() const {
  const double s = share();
  if (s >= 0.9) return QStringLiteral("🏆");
  // Coarser steps than grade: this one covers both "A" and "B", the next one "C" and "D".
  if (s >= 0.7) return QStringLiteral("⭐");
  if (s >= 0.5) return QStringLiteral("👍");
  return QStringLiteral("💪");
}

kit::OrderedMap QuizResult::toJson() const {
  return kit::OrderedMap{{QStringLiteral("className"), className},
                         {QStringLiteral("subject"), subject},
                         {QStringLiteral("chapterName"), chapterName},
                         {QStringLiteral("score"), score},
                         {QStringLiteral("total"), total},
                         {QStringLiteral("completedAt"), completedAt.toIso8601()}};
}

QuizResult QuizResult::fromJson(const QVariantMap& json) {
  QuizResult r;
  r.className = requiredText(json, QStringLiteral("className"));
  r.subject = requiredText(json, QStringLiteral("subject"));
  r.chapterName = requiredText(json, QStringLiteral("chapterName"));
  r.score = requiredInt(json, QStringLiteral("score"));
  r.total = requiredInt(json, QStringLiteral("total"));
  const QString at = requiredText(json, QStringLiteral("completedAt"));
  const std::optional<kit::LocalDateTime> parsed = kit::LocalDateTime::parseLenient(at);
  if (!parsed) rejectResult(QStringLiteral("\"completedAt\" is not a date-time: ") + at);
  r.completedAt = *parsed;
  return r;
}

QString QuizResult::toStoredText() const {
  return kit::encodeJson(QVariant::fromValue(toJson()));
}

QuizResult QuizResult::fromStoredValue(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) rejectResult(QStringLiteral("the stored value is not JSON text"));
  const std::optional<QVariant> decoded = kit::decodeJson(value.toString());
  // Text that decodes to something other than an object, such as a list, is refused just like text
  // that does not decode.
  if (!decoded || decoded->typeId() != QMetaType::QVariantMap) {
    rejectResult(QStringLiteral("the stored text is not a JSON object"));
  }
  return fromJson(decoded->toMap());
}
