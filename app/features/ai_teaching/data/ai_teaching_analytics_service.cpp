/*
 * Turns the stored teaching log into figures for the day, the subjects and the chapters, and adds
 * new records to its end. Each figure starts from _readAll, which decodes the stored text again,
 * so nothing here has to be refreshed after an append. Reading and appending share decodeLog but
 * answer its exceptions differently: a figure falls back to an empty list, while append gives up
 * without writing. The per-chapter and per-subject accuracies share one grouping helper and differ
 * just in the key they hand it.
 */
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"

#include "core/logging/app_logger.h"
#include "features/ai_teaching/domain/quiz_results_box.h"
#include "kit/box_store.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

const QString kAnalyticsTag = QStringLiteral("AiTeachingAnalyticsService");

// The log in two forms: `raw` is the JSON as stored, which append extends, so members that
// ChapterTeachingLog does not know survive a rewrite; `records` is the typed view the figures use.
struct DecodedLog {
  kit::OrderedJson raw = kit::OrderedJson::array();
  QList<ChapterTeachingLog> records;
};

// The stored log, checked record by record; throws std::invalid_argument when any of it is wrong. A missing
// (or null) value is the empty log.
DecodedLog decodeLog(const QVariant& stored, const kit::LocalDateTime& now) {
  DecodedLog log;
  // `raw` is already an empty array at this point, so the first append has something to push onto.
  if (!stored.isValid() || stored.isNull()) return log;
  if (stored.typeId() != QMetaType::QString) throw std::invalid_argument("the log is not a text");
  std::optional<kit::OrderedJson> json = kit::parseJson(stored.toString().toUtf8());
  if (!json) throw std::invalid_argument("the log is not JSON");
  if (!json->is_array()) throw std::invalid_argument("the log is not an array");
  // One bad record throws out of the loop and gives up the whole log, so no figure is worked out
  // from part of it.
  for (const kit::OrderedJson& element : *json) log.records << ChapterTeachingLog::fromJson(element, now);
  // Moved only after the loop, which still walks the elements of `json`.
  log.raw = std::move(*json);
  return log;
}

// Averages the accuracy of the records that share a key, lowest mean first. Each record counts
// once whatever its number of questions: 1 of 2 and 9 of 10 give (0.5 + 0.9) / 2 = 0.7. A key
// function that returns none leaves the record out.
template <class KeyOf>
QList<AiTeachingAnalyticsService::Share> meanAccuracies(const QList<ChapterTeachingLog>& records,
                                                        KeyOf keyOf) {
  // The hash has no usable order, so the keys are also kept in order of first appearance; the
  // stable sort below then leaves equal means in that order.
  QList<QString> order;
  QHash<QString, std::pair<double, int>> sums;
  for (const ChapterTeachingLog& r : records) {
    const std::optional<double> accuracy = r.accuracy();
    if (!accuracy) continue;
    const std::optional<QString> key = keyOf(r);
    if (!key) continue;
    auto it = sums.find(*key);
    if (it == sums.end()) {
      // A key enters `order` only together with a record that is counted right after, so the
      // division below never meets a count of zero.
      order << *key;
      it = sums.insert(*key, {0.0, 0});
    }
    it->first += *accuracy;
    it->second += 1;
  }
  QList<AiTeachingAnalyticsService::Share> shares;
  for (const QString& key : order) {
    const auto& [sum, count] = sums.value(key);
    shares << AiTeachingAnalyticsService::Share{key, sum / count};
  }
  std::stable_sort(shares.begin(), shares.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  return shares;
}

}  // namespace

// A box that is not open gives an empty list without a warning; a log that cannot be decoded gives
// one too, but leaves a warning behind.
QList<ChapterTeachingLog> AiTeachingAnalyticsService::_readAll() const {
  const kit::Box* box = openQuizResultsBox();
  if (!box) return {};
  try {
    return decodeLog(box->get(kLogKey), kit::LocalDateTime::now()).records;
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Teaching log not readable: %1").arg(QString::fromUtf8(e.what())),
                       kAnalyticsTag);
    return {};
  }
}

QList<ChapterTeachingLog> AiTeachingAnalyticsService::today() const {
  // Taken once before the loop, so all records are compared with the same day even if midnight
  // passes meanwhile.
  const QDate day = kit::LocalDateTime::now().toQDate();
  QList<ChapterTeachingLog> todays;
  for (const ChapterTeachingLog& r : _readAll()) {
    if (r.completedDay() == day) todays << r;
  }
  return todays;
}

qint64 AiTeachingAnalyticsService::totalMinutes() const {
  // Summed in 64 bits, since the minutes of many records could together exceed an int.
  qint64 sum = 0;
  for (const ChapterTeachingLog& r : _readAll()) sum += r.minutesSpent;
  return sum;
}

QList<AiTeachingAnalyticsService::Minutes> AiTeachingAnalyticsService::minutesBySubject() const {
  QList<Minutes> bySubject;
  for (const ChapterTeachingLog& r : _readAll()) {
    // A linear search keeps the subjects in order of first appearance, which a hash would lose.
    auto it = std::find_if(bySubject.begin(), bySubject.end(),
                           [&r](const Minutes& m) { return m.first == r.subject; });
    if (it == bySubject.end()) {
      bySubject << Minutes{r.subject, r.minutesSpent};
    } else {
      it->second += r.minutesSpent;
    }
  }
  return bySubject;
}

// Weighs each question the same, unlike the means per chapter and subject: 1 of 2 and 9 of 10 give
// 10 / 12, about 0.83, not 0.7.
std::optional<double> AiTeachingAnalyticsService::overallQuizAccuracy() const {
  qint64 correct = 0;
  qint64 total = 0;
  for (const ChapterTeachingLog& r : _readAll()) {
    correct += r.quizCorrect;
    total += r.quizTotal;
  }
  if (total == 0) return std::nullopt;
  return static_cast<double>(correct) / static_cast<double>(total);
}

QList<AiTeachingAnalyticsService::Share> AiTeachingAnalyticsService::chapterAccuracy() const {
  return meanAccuracies(_readAll(),
                        [](const ChapterTeachingLog& r) -> std::optional<QString> { return r.chapterKey(); });
}

QList<AiTeachingAnalyticsService::Share> AiTeachingAnalyticsService::subjectAccuracy() const {
  return meanAccuracies(_readAll(), [](const ChapterTeachingLog& r) -> std::optional<QString> {
    // Returning none here is what makes meanAccuracies skip the record.
    if (r.subject.isEmpty()) return std::nullopt;
    return r.subject;
  });
}

// A chapter taught several times counts once. The key holds subject and title but not the class,
// so the same chapter taught to two classes is one as well.
int AiTeachingAnalyticsService::completedChapterCount() const {
  QSet<QString> keys;
  for (const ChapterTeachingLog& r : _readAll()) keys.insert(r.chapterKey());
  return static_cast<int>(keys.size());
}

std::optional<double> AiTeachingAnalyticsService::averagePaceMinutesPerPage() const {
  qint64 minutes = 0;
  qint64 pages = 0;
  for (const ChapterTeachingLog& r : _readAll()) {
    // Skips the minutes along with the pages, so time without a page count does not stretch the
    // pace: 30 minutes for 10 pages plus 20 minutes without pages gives 3.0, not 5.0.
    if (!r.pagesRead || *r.pagesRead <= 0) continue;
    minutes += r.minutesSpent;
    pages += *r.pagesRead;
  }
  if (pages == 0) return std::nullopt;
  return static_cast<double>(minutes) / static_cast<double>(pages);
}

// Reads the whole log, adds the record and writes the whole text back, so another write between
// the two steps would be lost.
bool AiTeachingAnalyticsService::append(const ChapterTeachingLog& record) const {
  kit::Box* box = openQuizResultsBox();
  if (!box) {
    AppLogger::warning(QStringLiteral("Teaching log not written: the box is not open"), kAnalyticsTag);
    return false;
  }
  DecodedLog log;
  try {
    log = decodeLog(box->get(kLogKey), kit::LocalDateTime::now());
  } catch (const std::exception& e) {
    // What cannot be read is kept as it is for someone to look at, never replaced.
    AppLogger::warning(QStringLiteral("Teaching log not written: the stored log is not readable (%1)")
                           .arg(QString::fromUtf8(e.what())),
                       kAnalyticsTag);
    return false;
  }
  // Pushed onto the stored JSON rather than onto the typed records, so the older entries are not
  // rebuilt from their parsed form.
  log.raw.push_back(record.toJson());
  try {
    box->put(kLogKey, QString::fromUtf8(kit::compactJson(log.raw)));
    return true;
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Teaching log not written: %1").arg(QString::fromUtf8(e.what())),
                       kAnalyticsTag);
    return false;
  }
}
