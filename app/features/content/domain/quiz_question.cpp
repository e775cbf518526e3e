/*
 * Converts a quiz question from and to its JSON map, with the same five keys both ways. Reading is
 * strict: a field's type is checked before its value is taken, and the first fault throws
 * std::invalid_argument, so the caller gets a whole question or none.
 */
#include "features/content/domain/quiz_question.h"

#include <QMetaType>

#include <limits>
#include <stdexcept>

namespace {

[[noreturn]] void rejectQuestion(const char* why) {
  throw std::invalid_argument(std::string("quiz question: ") + why);
}

bool isJsonText(const QVariant& v) {
  return v.typeId() == QMetaType::QString;
}

// A missing key reads as an invalid QVariant, so absent and null count alike.
bool isJsonNull(const QVariant& v) {
  return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

// A JSON integer as the JSON reader gives it (a real such as 1.0 arrives as a double).
bool isJsonInteger(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
  }
}

QString textOrDefault(const QVariantMap& json, const QString& key, const QString& fallback) {
  const QVariant v = json.value(key);
  if (isJsonNull(v)) return fallback;
  if (!isJsonText(v)) rejectQuestion("type and difficulty must be texts");
  return v.toString();
}

}  // namespace

QuizQuestion QuizQuestion::fromJson(const QVariantMap& json) {
  QuizQuestion q;
  const QVariant question = json.value(QStringLiteral("question"));
  if (!isJsonText(question)) rejectQuestion("\"question\" must be a text");
  q.question = question.toString();

  const QVariant options = json.value(QStringLiteral("options"));
  // Either list form passes; toList turns a string list into variants, so one loop handles both.
  if (options.typeId() != QMetaType::QVariantList && options.typeId() != QMetaType::QStringList) {
    rejectQuestion("\"options\" must be an array");
  }
  for (const QVariant& option : options.toList()) {
    if (!isJsonText(option)) rejectQuestion("every option must be a text");
    q.options << option.toString();
  }

  const QVariant index = json.value(QStringLiteral("correct_index"));
  if (!isJsonInteger(index)) rejectQuestion("\"correct_index\" must be an integer");
  bool inRange = false;
  const qlonglong value = index.toLongLong(&inRange);
  // Checked before the cast to int, which could change the value: 2147483647 is kept, 2147483648
  // is rejected.
  if (!inRange || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    rejectQuestion("\"correct_index\" is out of range");
  }
  q.correctIndex = static_cast<int>(value);

  // The new question's own initial values are the fallbacks, so a missing or null key leaves them
  // as they are, while a number or a list throws.
  q.type = textOrDefault(json, QStringLiteral("type"), q.type);
  q.difficulty = textOrDefault(json, QStringLiteral("difficulty"), q.difficulty);
  return q;
}

kit::OrderedMap QuizQuestion::toJson() const {
  return kit::OrderedMap{{QStringLiteral("question"), question},
                         {QStringLiteral("options"), options},
                         {QStringLiteral("correct_index"), correctIndex},
                         {QStringLiteral("type"), type},
                         {QStringLiteral("difficulty"), difficulty}};
}
