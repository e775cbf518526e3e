/*
 * Turns a board session into JSON text and back, with the same key constants for both directions.
 * Missing or null members fall back to defaults, but a single member of the wrong type rejects the
 * whole record, so a reader gets a complete session or none.
 */
#include "features/smart_board/session/session_snapshot.h"

#include "kit/json.h"

#include <QMetaType>
#include <QVariant>
#include <QVariantMap>

namespace {

// These names are the stored format: after a rename, records already written would read as if the
// member were missing.
const QString kChapterId = QStringLiteral("chapterId");
const QString kClassName = QStringLiteral("className");
const QString kSubject = QStringLiteral("subject");
const QString kChapterName = QStringLiteral("chapterName");
const QString kVideoPosition = QStringLiteral("videoPositionSec");
const QString kLearningPhase = QStringLiteral("learningPhase");
const QString kQuizIndex = QStringLiteral("quizIndex");
const QString kSavedAt = QStringLiteral("savedAt");
const QString kUserId = QStringLiteral("userId");

// A key that is not in the map gives an invalid variant, while a stored null gives a null one;
// both mean "no value".
bool absent(const QVariant& v) {
  return !v.isValid() || v.isNull();
}

// Writes an explicit null for a missing text, which readOptionalText reads back as none.
QVariant textOrNull(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

// A text member: none when missing or null; false when it holds anything else.
bool readOptionalText(const QVariantMap& map, const QString& key, std::optional<QString>* out) {
  const QVariant v = map.value(key);
  if (absent(v)) return true;
  if (v.typeId() != QMetaType::QString) return false;
  *out = v.toString();
  return true;
}

// A whole-number member: `out` keeps its default when missing or null. A JSON real (12.5, and 12.0
// too) is not one, nor a number past the 64-bit range.
bool readInteger(const QVariantMap& map, const QString& key, qint64* out) {
  const QVariant v = map.value(key);
  if (absent(v)) return true;
  if (v.typeId() != QMetaType::LongLong) return false;
  *out = v.toLongLong();
  return true;
}

}  // namespace

SessionSnapshot SessionSnapshot::empty() {
  SessionSnapshot s;
  s.savedAt = kit::LocalDateTime::now();
  return s;
}

QString SessionSnapshot::toJsonText() const {
  kit::OrderedMap record{{kChapterId, textOrNull(chapterId)},
                               {kClassName, textOrNull(className)},
                               {kSubject, textOrNull(subject)},
                               {kChapterName, textOrNull(chapterName)},
                               {kVideoPosition, QVariant::fromValue<qint64>(videoPositionSec)},
                               {kLearningPhase, learningPhase},
                               {kQuizIndex, QVariant::fromValue<qint64>(quizIndex)},
                               {kSavedAt, savedAt.toIso8601()}};
  // Left out when nobody is signed in; the reader turns the missing member back into an empty id.
  if (!userId.isEmpty()) record.insert(kUserId, userId);
  return kit::encodeJson(QVariant::fromValue(record));
}

std::optional<SessionSnapshot> SessionSnapshot::fromJsonText(const QString& text) {
  const std::optional<QVariant> decoded = kit::decodeJson(text);
  // Valid JSON that is not an object, such as a list or a bare number, is refused as well.
  if (!decoded || decoded->typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = decoded->toMap();

  SessionSnapshot s;
  std::optional<QString> phase;
  std::optional<QString> savedAt;
  std::optional<QString> userId;
  // The chain stops at the first bad member. What was read so far sits in the local `s` and is
  // dropped with it.
  if (!readOptionalText(map, kChapterId, &s.chapterId) || !readOptionalText(map, kClassName, &s.className) ||
      !readOptionalText(map, kSubject, &s.subject) || !readOptionalText(map, kChapterName, &s.chapterName) ||
      !readInteger(map, kVideoPosition, &s.videoPositionSec) ||
      !readOptionalText(map, kLearningPhase, &phase) || !readInteger(map, kQuizIndex, &s.quizIndex) ||
      !readOptionalText(map, kSavedAt, &savedAt) || !readOptionalText(map, kUserId, &userId)) {
    return std::nullopt;
  }
  // Assigned only when present, so the default phase of a new snapshot survives.
  if (phase) s.learningPhase = *phase;
  s.userId = userId.value_or(QString());
  if (savedAt) {
    const std::optional<kit::LocalDateTime> at = kit::LocalDateTime::parseLenient(*savedAt);
    // A date that is there but cannot be parsed rejects the record, whereas a missing one is
    // replaced by the current time.
    if (!at) return std::nullopt;
    s.savedAt = *at;
  } else {
    s.savedAt = kit::LocalDateTime::now();
  }
  return s;
}
