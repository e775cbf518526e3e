/*
 * Keeps running totals in a key-value box: the per-day keys end in the local date, while the star
 * total has one undated key. The writers read the stored value, add to it and put it back. The
 * readers build the same keys and take a missing value, or one of a foreign type, as zero or an
 * empty list. A StoreError from a put is logged and goes no further, so a failed write does not
 * reach the lesson that caused it.
 */
#include "features/ai_teaching/domain/teaching_day_log.h"

#include "core/logging/app_logger.h"
#include "features/ai_teaching/domain/quiz_results_box.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/format.h"

#include <QVariant>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

namespace {

const QString kDayLogTag = QStringLiteral("TeachingDayLog");
const QString kSecsPrefix = QStringLiteral("day_secs_");
const QString kChaptersPrefix = QStringLiteral("day_chapters_");
const QString kRightPrefix = QStringLiteral("day_quiz_right_");
const QString kTotalPrefix = QStringLiteral("day_quiz_total_");
const QString kStarsKey = QStringLiteral("stars_total");

QString dayTextOf(const kit::LocalDateTime& at) {
  // This text is the tail of the stored per-day keys, so another pattern would cut the readers off
  // from the days already written.
  return kit::formatDate(at, u"y-MM-dd");
}

// A counter as stored: a whole number (a real from an older writer is cut to one); missing is 0.
// Anything else is no counter of ours: nullopt.
std::optional<qint64> storedCount(const QVariant& v) {
  // Missing gives 0 and not nullopt, which is what lets the first write of a day start its
  // counter.
  if (!v.isValid() || v.isNull()) return 0;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    // The cast cuts towards zero: 35.9 becomes 35.
    case QMetaType::Double: return static_cast<qint64>(v.toDouble());
    default: return std::nullopt;
  }
}

// A chapter list as stored: a list of texts; missing is empty. Anything else: nullopt.
std::optional<QStringList> storedTitles(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringList{};
  if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList) return std::nullopt;
  QStringList titles;
  for (const QVariant& item : v.toList()) {
    // One item that is not text rejects the whole list, so addChapterTouched() leaves it alone
    // instead of writing back a shortened one.
    if (item.typeId() != QMetaType::QString) return std::nullopt;
    titles << item.toString();
  }
  return titles;
}

// For readers only: a value of a foreign type shows as 0 here, while addTo() refuses to overwrite
// it.
qint64 countOf(const kit::Box& box, const QString& key) {
  return storedCount(box.get(key)).value_or(0);
}

// The store counts in 64 bits and the figures are int, so a count beyond the range stops at its
// edge: 3000000000 gives 2147483647 and not a negative number.
int clampedInt(qint64 v) {
  return static_cast<int>(
      std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Divides as a real number so that rounding sees the fraction: 18 seconds are 0.3 and give 0, 90
// seconds are 1.5 and give 2.
int minutesOf(qint64 seconds) {
  return clampedInt(kit::roundToInt(static_cast<double>(seconds) / 60.0));
}

// Adds `by` to the counter under `key`; a value of another kind is left as it is.
void addTo(kit::Box& box, const QString& key, qint64 by) {
  const std::optional<qint64> current = storedCount(box.get(key));
  if (!current) {
    AppLogger::warning(QStringLiteral("Not a counter under %1; left as it is").arg(key), kDayLogTag);
    return;
  }
  try {
    // Stored as a 64-bit integer, one of the types storedCount() accepts on the next read.
    box.put(key, QVariant::fromValue<qint64>(*current + by));
  } catch (const kit::StoreError& e) {
    AppLogger::warning(QStringLiteral("Could not write %1: %2").arg(key, e.message()), kDayLogTag);
  }
}

}  // namespace

QString TeachingDayLog::dayText() {
  return dayTextOf(kit::LocalDateTime::now());
}

void TeachingDayLog::addTeachingSeconds() {
  kit::Box* box = openQuizResultsBox();
  if (!box) return;
  addTo(*box, kSecsPrefix + dayText(), kSecondsPerCall);
}

void TeachingDayLog::addChapterTouched(const QString& title) {
  kit::Box* box = openQuizResultsBox();
  if (!box) return;
  // The key is built once, so the list is read and written under the same date even when midnight
  // falls in between.
  const QString key = kChaptersPrefix + dayText();
  const std::optional<QStringList> titles = storedTitles(box->get(key));
  if (!titles) {
    AppLogger::warning(QStringLiteral("Not a chapter list under %1; left as it is").arg(key), kDayLogTag);
    return;
  }
  // Titles are compared exactly, so a different spelling or letter case is listed as another
  // chapter.
  if (titles->contains(title)) return;
  QVariantList next;
  for (const QString& t : *titles) next << t;
  next << title;
  try {
    box->put(key, next);
  } catch (const kit::StoreError& e) {
    AppLogger::warning(QStringLiteral("Could not write %1: %2").arg(key, e.message()), kDayLogTag);
  }
}

void TeachingDayLog::addQuizResult(int right, int total) {
  kit::Box* box = openQuizResultsBox();
  if (!box) return;
  // One date serves both counters, so the right answers and the total of a quiz land on the same
  // day.
  const QString day = dayText();
  addTo(*box, kRightPrefix + day, right);
  addTo(*box, kTotalPrefix + day, total);
  // Each right answer is also one star. The three writes are separate: if one fails, the others
  // are still tried.
  addTo(*box, kStarsKey, right);
}

TeachingDayLog::Today TeachingDayLog::today() {
  const kit::Box* box = openQuizResultsBox();
  if (!box) return {};
  const QString day = dayText();
  return Today{.chapters = storedTitles(box->get(kChaptersPrefix + day)).value_or(QStringList{}),
               .minutes = minutesOf(countOf(*box, kSecsPrefix + day)),
               .right = clampedInt(countOf(*box, kRightPrefix + day)),
               .stars = clampedInt(countOf(*box, kStarsKey)),
               .total = clampedInt(countOf(*box, kTotalPrefix + day))};
}

TeachingDayLog::LastDays TeachingDayLog::lastDays() {
  const kit::Box* box = openQuizResultsBox();
  if (!box) return {};
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  qint64 minutes = 0;
  qint64 right = 0;
  qint64 total = 0;
  QStringList chapters;
  // Step 0 is today and step 6 lies six times 24 hours back, all counted from the one `now` read
  // above.
  for (int i = 0; i < 7; ++i) {
    const QString day = dayTextOf(now - std::chrono::hours(24 * i));
    // Two days of 36 seconds give 1 + 1 = 2 minutes here, where their sum of 72 seconds would
    // round to 1. This keeps the total equal to the daily figures added up.
    minutes += minutesOf(countOf(*box, kSecsPrefix + day));
    right += countOf(*box, kRightPrefix + day);
    total += countOf(*box, kTotalPrefix + day);
    for (const QString& title : storedTitles(box->get(kChaptersPrefix + day)).value_or(QStringList{})) {
      if (!chapters.contains(title)) chapters << title;
    }
  }
  // The sums run in 64 bits and are clamped only at the end.
  return LastDays{.chapters = chapters,
                  .minutes = clampedInt(minutes),
                  .right = clampedInt(right),
                  .total = clampedInt(total)};
}
