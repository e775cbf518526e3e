/*
 * Keeps the course progress as flat entries of one settings box and reads them afresh on each
 * call. Reads pass through storedValue, where a closed box looks the same as a key that was never
 * set. Writes gather their entries in a map and pass through writeProgress, which turns a store
 * error into a message for the user. Finishing a lesson and touching the streak share
 * streakAfterActivity, so a day is counted once however many activities it holds.
 */
#include "features/english_lab/data/english_progress_service.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/format.h"

#include <QVariantMap>

namespace {

const QString kProgressBox = QStringLiteral("settings");

const kit::Box* progressBoxIfOpen() {
  kit::BoxStore& store = kit::BoxStore::instance();
  return store.isBoxOpen(kProgressBox) ? &store.box(kProgressBox) : nullptr;
}

QVariant storedValue(const QString& key) {
  const kit::Box* box = progressBoxIfOpen();
  return box ? box->get(key) : QVariant();
}

// Accepts integer types alone: a text or a floating-point number under the key counts as nothing
// stored and is not converted.
std::optional<qint64> storedWholeNumber(const QString& key) {
  const QVariant v = storedValue(key);
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return v.toLongLong();
    default: return std::nullopt;
  }
}

// The local day as the keys keep it: the year as a plain number, month and day with two digits.
QString dayText(const kit::LocalDateTime& at) {
  return kit::formatDate(at, u"y-MM-dd");
}

// An empty result means success, a text is the message to show; the technical detail goes to the
// log alone.
std::optional<QString> writeProgress(const QVariantMap& entries) {
  try {
    kit::BoxStore::instance().box(kProgressBox).putAll(entries);
    return std::nullopt;
  } catch (const kit::StoreError& e) {
    AppLogger::error(QStringLiteral("progress not saved"), QStringLiteral("EnglishProgressService"),
                     e.message());
    return ::tr("Your progress could not be saved. Please try again.",
                "आपकी प्रगति सहेजी नहीं जा सकी। कृपया दोबारा कोशिश करें।");
  }
}

// The streak and last active day after an activity today.
QVariantMap streakAfterActivity(const EnglishProgressService& progress) {
  // The clock is read once, so today and yesterday come from the same moment even around midnight.
  const kit::LocalDateTime today = kit::LocalDateTime::now();
  const QString todayText = dayText(today);
  const QString last = storedValue(EnglishProgressService::kLastActiveDayKey).toString();
  // An empty map says the day is already counted: touchStreak then writes nothing, while
  // markLessonDone still adds its lesson.
  if (last == todayText) return {};
  // The previous calendar date, not 86,400 seconds back: the two differ across a daylight-saving change.
  const qint64 streak = last == dayText(today.addDays(-1)) ? progress.streakCount() + 1 : 1;
  // Count and day belong together, as the next call judges the count by that day. A count of 4
  // last raised yesterday becomes 5; with an older day, or none stored, it becomes 1.
  return {{EnglishProgressService::kStreakKey, QVariant::fromValue(streak)},
          {EnglishProgressService::kLastActiveDayKey, todayText}};
}

}  // namespace

QString EnglishProgressService::lessonDoneKey(int levelNumber, int lessonPosition) {
  // The underscore keeps pairs apart: level 1, position 11 ends in 1_11 and level 11, position 1
  // in 11_1, where bare digits would give 111 for both.
  return QString::fromLatin1(kLessonDonePrefix) + QString::number(levelNumber) + QLatin1Char('_') +
         QString::number(lessonPosition);
}

std::optional<EnglishStudentLevel> EnglishProgressService::level() const {
  const std::optional<qint64> stored = storedWholeNumber(kLevelKey);
  return stored ? EnglishStudentLevels::atPosition(*stored) : std::nullopt;
}

std::optional<QString> EnglishProgressService::setLevel(EnglishStudentLevel level) const {
  return writeProgress({{kLevelKey, QVariant::fromValue<qint64>(EnglishStudentLevels::position(level))}});
}

int EnglishProgressService::streakCount() const {
  return static_cast<int>(storedWholeNumber(kStreakKey).value_or(0));
}

bool EnglishProgressService::activeToday() const {
  return storedValue(kLastActiveDayKey).toString() == dayText(kit::LocalDateTime::now());
}

std::optional<QString> EnglishProgressService::touchStreak() const {
  const QVariantMap entries = streakAfterActivity(*this);
  return entries.isEmpty() ? std::nullopt : writeProgress(entries);
}

std::optional<QString> EnglishProgressService::markLessonDone(int levelNumber, int lessonPosition) const {
  QVariantMap entries = streakAfterActivity(*this);
  entries.insert(lessonDoneKey(levelNumber, lessonPosition), true);
  return writeProgress(entries);
}

bool EnglishProgressService::isLessonDone(int levelNumber, int lessonPosition) const {
  const QVariant v = storedValue(lessonDoneKey(levelNumber, lessonPosition));
  return v.typeId() == QMetaType::Bool && v.toBool();
}

int EnglishProgressService::doneLessonCount(int levelNumber, int lessons) const {
  int done = 0;
  for (int position = 0; position < lessons; ++position) {
    if (isLessonDone(levelNumber, position)) ++done;
  }
  return done;
}
