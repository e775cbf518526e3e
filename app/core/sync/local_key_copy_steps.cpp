/*
 * Copies values that other subsystems keep in local boxes (attendance, quiz results, homework,
 * manual marks) to Firestore documents below the school. The four copies run one after another,
 * each wrapped so that its exception becomes an error text and the next one still runs. Attendance
 * is first gathered per day from several keys and then merged with the stored records in a
 * transaction; the other three put a whole value under "data". The local values are only read,
 * never removed or marked, so a later run sends them again to documents that are written as
 * merges.
 */
#include "core/sync/local_key_copy_steps.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/attendance/attendance_keys.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/functions/cloud_functions_service.h"
#include "core/logging/app_logger.h"
#include "core/offline/dao/sync_event_log_dao.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const QString kCopyStepsTag = QStringLiteral("LocalKeyCopySteps");
// Applies to one document write, not to a whole step: a step that writes five days may take up to
// five times this long.
constexpr std::chrono::milliseconds kCopyWriteLimit{CloudFunctionsService::kTimeoutMs};

// Ends the copy step that throws it; runStep turns it into the text for the error list and the
// event log.
class CopyStepError : public std::runtime_error {
 public:
  explicit CopyStepError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

kit::Box& copySettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// A school id with a slash would address documents of another path than the school's.
void requireCopySchool(const QString& schoolId) {
  // An empty id would leave an empty segment in the document path. Each copy step checks this
  // first, before it reads a box.
  if (schoolId.isEmpty() || schoolId.contains(QLatin1Char('/'))) {
    throw CopyStepError(QStringLiteral("Not a valid school id: \"") + schoolId + QLatin1Char('"'));
  }
}

// The local date as the first ten characters of the ISO text: "2024-03-05T08:15:00" gives
// "2024-03-05".
QString copyToday() {
  return kit::LocalDateTime::now().toIso8601().left(10);
}

// The key serves the error text alone. Throwing on bad JSON keeps an unreadable value from being
// written to the cloud as an empty one.
QVariant copyDecoded(const QString& key, const QString& text) {
  const std::optional<QVariant> value = kit::decodeJson(text);
  if (!value)
    throw CopyStepError(QStringLiteral("The value of \"") + key + QStringLiteral("\" is not valid JSON"));
  return *value;
}

// The set stays in the box until the next one is generated: it belongs to the day it was assigned, not
// to the day of the run, or an old set would become today's homework in the cloud. A set without an
// assignment day (none of its items carries one) is filed under today.
QString homeworkDay(const QVariant& items) {
  // A value that is not a list also ends up empty here and is filed under today.
  const QVariantList list = items.toList();
  if (list.isEmpty()) return copyToday();
  // The first item decides for the whole set. A missing or non-text date means today, whereas a
  // text of the wrong form, even an empty one, fails the step below.
  const QVariant assigned = list.first().toMap().value(QStringLiteral("assignedDate"));
  if (assigned.typeId() != QMetaType::QString) return copyToday();
  // Cuts off a time part: "2024-03-05T07:30:00" becomes "2024-03-05". The result is used as a
  // document id, so the pattern also keeps out a slash, as in "03/05/2024".
  const QString day = assigned.toString().left(10);
  static const QRegularExpression kDay(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  if (!kDay.match(day).hasMatch()) {
    throw CopyStepError(QStringLiteral("Not a valid homework day: \"") + day + QLatin1Char('"'));
  }
  return day;
}

// An invalid variant and a stored null both mean there is nothing to copy. An empty text is not
// absent and goes on to be decoded.
bool copyValueAbsent(const QVariant& value) {
  return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

// Gives a task without a result a value to return, so that an empty optional from the time limit
// can mean just one thing: the limit has passed.
QCoro::Task<kit::Unit> copyUnitOf(QCoro::Task<> work) {
  co_await std::move(work);
  co_return kit::Unit{};
}

// The REST client holds a write it cannot send and finishes it only once sent: past the limit the
// step fails, and the client still delivers the same merge later.
QCoro::Task<> boundedCopyWrite(QCoro::Task<> work, QString path) {
  QCoro::Task<kit::Unit> bounded = copyUnitOf(std::move(work));
  const std::optional<kit::Unit> done = co_await kit::withTimeout(std::move(bounded), kCopyWriteLimit);
  if (!done) throw CopyStepError(QStringLiteral("Writing ") + path + QStringLiteral(" timed out"));
}

// The value may be a list, which cannot be a document by itself, hence the "data" field around it.
// In a Firestore merge a list replaces the stored one whole, while a map is merged key by key:
// stored {a: 1, b: 2} and local {b: 3} give {a: 1, b: 3}, so a key removed locally stays in the
// cloud.
QCoro::Task<> copyMergeData(cloud::Firestore& db, QString path, QVariant data) {
  const cloud::Map fields{{"data", cloud::Value::fromVariant(data)},
                          {"syncedAt", cloud::FieldValue::serverTimestamp()}};
  QCoro::Task<> write = db.doc(path).set(fields, cloud::SetOptions::merged());
  co_await boundedCopyWrite(std::move(write), path);
}

// The attendance of one day as the machine holds it: one record per (className, studentId).
struct LocalAttendanceDay {
  QString day;
  // Counts the box keys that fed this day, not its records; copyAttendance reports the sum.
  int keys = 0;
  QVariantList records;
  // Maps a pair to its position in records. Positions stay valid because records are replaced in
  // place or appended, never removed or reordered.
  QHash<QString, qsizetype> indexByPair;

  // The null character keeps the two parts apart: without it, class "1A" with student "2" and
  // class "1" with student "A2" would both be "1A2".
  static QString pairOf(const QString& className, const QString& studentId) {
    return className + QChar(0) + studentId;
  }
  // Replaces the whole earlier record of the same pair, so the last duplicate wins but keeps the
  // first one's position.
  void put(const QVariantMap& record) {
    const QString pair = pairOf(record.value("className").toString(), record.value("studentId").toString());
    const auto it = indexByPair.constFind(pair);
    if (it != indexByPair.constEnd()) {
      records[*it] = record;
    } else {
      indexByPair.insert(pair, records.size());
      records.append(record);
    }
  }
  // Changes the status alone and keeps the record's other fields, unlike put. A student without a
  // record yet gets one with just these three fields.
  void setStatus(const QString& className, const QString& studentId, const QVariant& status) {
    const auto it = indexByPair.constFind(pairOf(className, studentId));
    if (it != indexByPair.constEnd()) {
      QVariantMap record = records[*it].toMap();
      record.insert(QStringLiteral("status"), status);
      records[*it] = record;
    } else {
      put(QVariantMap{{"studentId", studentId}, {"className", className}, {"status", status}});
    }
  }
};

// The stored records with the local ones in place of those of the same pair, new pairs at the end.
cloud::Array mergedAttendanceRecords(const cloud::Array& stored, const LocalAttendanceDay& local) {
  // Marks the local records that took the place of a stored one, so that the last loop appends
  // only the rest. Stored A, B, C with local B', D gives A, B', C, D.
  std::vector<bool> used(local.records.size(), false);
  cloud::Array merged;
  for (const cloud::Value& record : stored) {
    if (record.isMap()) {
      const QString pair = LocalAttendanceDay::pairOf(record.toMap().value("className").toString(),
                                                      record.toMap().value("studentId").toString());
      const auto it = local.indexByPair.constFind(pair);
      if (it != local.indexByPair.constEnd()) {
        merged.push_back(cloud::Value::fromVariant(local.records[*it]));
        used[*it] = true;
        continue;
      }
    }
    // Records of pairs unknown here, such as another machine's classes, and elements that are not
    // maps keep their place unchanged.
    merged.push_back(record);
  }
  for (qsizetype i = 0; i < local.records.size(); ++i) {
    if (!used[i]) merged.push_back(cloud::Value::fromVariant(local.records[i]));
  }
  return merged;
}

// Works in two passes: the first decodes every key, applies the record lists and sets the class
// maps aside; the second lays those maps over the lists. Days come out in the order their first
// key was met.
std::vector<LocalAttendanceDay> gatherAttendance(const QString& schoolId) {
  kit::Box& box = copySettingsBox();
  const QStringList keys = box.keys();
  // Only this school's keys: "s1" must not send the days of "s1_b".
  const AttendanceSchoolKeys school(schoolId, keys);
  std::vector<LocalAttendanceDay> days;
  QHash<QString, size_t> dayIndex;
  // The reference points into the vector, and adding another day may move its elements, so fetch
  // it again after each further call instead of holding on to it.
  auto dayOf = [&](const QString& day) -> LocalAttendanceDay& {
    const auto it = dayIndex.constFind(day);
    if (it != dayIndex.constEnd()) return days[*it];
    dayIndex.insert(day, days.size());
    LocalAttendanceDay fresh;
    fresh.day = day;
    days.push_back(std::move(fresh));
    return days.back();
  };
  // Each day's record list first, so that the class maps of the same day are laid over it.
  struct ClassMap {
    QString day;
    QString className;
    QVariantMap statuses;
  };
  // The maps wait because the box may list a map's key before the day's list. Applied at once, its
  // status would be lost when put replaces the whole record.
  std::vector<ClassMap> classMaps;
  for (const QString& key : keys) {
    const bool isList = school.recordsDay(key).has_value();
    const std::optional<QString> mapRest = isList ? std::nullopt : school.rest(key, QStringLiteral("attendance_"));
    if (!isList && !mapRest) continue;
    const QVariant value = box.get(key);
    // A value that is not text is passed over and not counted, whereas text that cannot be decoded
    // fails the step.
    if (value.typeId() != QMetaType::QString) continue;
    // The day is what follows the last underscore, so class names may contain underscores
    // themselves.
    const QString day = key.mid(key.lastIndexOf(QLatin1Char('_')) + 1);
    // A throw here or below stops the step before any day is written, as copyAttendance gathers
    // everything first.
    const QVariant decoded = copyDecoded(key, value.toString());
    LocalAttendanceDay& target = dayOf(day);
    ++target.keys;
    if (isList) {
      if (decoded.typeId() != QMetaType::QVariantList) {
        throw CopyStepError(QStringLiteral("The value of \"") + key +
                            QStringLiteral("\" is not a list of records"));
      }
      for (const QVariant& record : decoded.toList()) {
        if (record.typeId() != QMetaType::QVariantMap) {
          throw CopyStepError(QStringLiteral("The value of \"") + key +
                              QStringLiteral("\" holds a record that is not an object"));
        }
        target.put(record.toMap());
      }
    } else {
      if (decoded.typeId() != QMetaType::QVariantMap) {
        throw CopyStepError(QStringLiteral("The value of \"") + key +
                            QStringLiteral("\" is not a map of students to states"));
      }
      // Takes the day and its underscore off the end: "5_b_2024-03-05" has 14 characters, 14 - 10
      // - 1 = 3, which leaves "5_b". With no class part the length is -1, and the bound below
      // makes the name empty.
      const qsizetype classLength = mapRest->size() - day.size() - 1;
      classMaps.push_back(ClassMap{.day = day,
                                   .className = mapRest->left(std::max<qsizetype>(classLength, 0)),
                                   .statuses = decoded.toMap()});
    }
  }
  for (const ClassMap& classMap : classMaps) {
    // Adds no day: the first pass already made an entry for each map it set aside.
    LocalAttendanceDay& target = dayOf(classMap.day);
    for (auto it = classMap.statuses.constBegin(); it != classMap.statuses.constEnd(); ++it) {
      target.setStatus(classMap.className, it.key(), it.value());
    }
  }
  return days;
}

SyncEventLogDao::Details copyStepDetails(qint64 elapsedMs, const QString& message) {
  SyncEventLogDao::Details details;
  details.durationMs = elapsedMs;
  details.message = message;
  return details;
}

}  // namespace

// Returns the step's count, or 0 after a failure, and does not let the step's exception out. The
// error list may be null; otherwise it must live until the task has finished.
QCoro::Task<int> LocalKeyCopySteps::runStep(QString schoolId, QString stepName,
                                            std::function<QCoro::Task<int>()> step, QStringList* errors,
                                            QString label) {
  QElapsedTimer watch;
  watch.start();
  std::optional<QString> failure;
  int count = 0;
  try {
    // Inside the try, so a start that cannot be logged counts as a failure and the step does not
    // run.
    co_await m_events.log(stepName, SyncEventType::start, schoolId);
    count = co_await step();
  } catch (...) {
    // C++ allows no co_await in a catch block, so the text is carried out and the failure is
    // logged further down.
    failure = kit::describeException(std::current_exception());
  }
  // Taken before the outcome is logged, so that the logging does not add to the duration.
  const qint64 elapsed = watch.elapsed();
  if (!failure) {
    std::optional<QString> logFailure;
    try {
      const SyncEventLogDao::Details details =
          copyStepDetails(elapsed, QString::number(count) + QStringLiteral(" record(s)"));
      co_await m_events.log(stepName, SyncEventType::success, schoolId, details);
    } catch (...) {
      logFailure = kit::describeException(std::current_exception());
    }
    // The records are in the cloud: a missing log line does not undo that.
    if (logFailure)
      AppLogger::warning(stepName + QStringLiteral(": success not logged: ") + *logFailure, kCopyStepsTag);
    co_return count;
  }
  // Added before the log is tried, so the failure is reported even when the log cannot be written.
  if (errors) errors->append(label + QStringLiteral(": ") + *failure);
  try {
    const SyncEventLogDao::Details details = copyStepDetails(elapsed, *failure);
    co_await m_events.log(stepName, SyncEventType::failure, schoolId, details);
  } catch (...) {
    // The run's error list already holds the failure.
  }
  // Documents written before the failure stay in the cloud but are not counted: if the third of
  // five days fails, two are stored and the result is 0.
  co_return 0;
}

QCoro::Task<LocalKeyCopySteps::Outcome> LocalKeyCopySteps::runAll(QString schoolId) {
  struct StepSpec {
    QString name;
    QString label;
    QCoro::Task<int> (LocalKeyCopySteps::*copy)(QString);
  };
  // The first text names the step in the event log, the second prefixes its line in the error
  // list.
  const std::vector<StepSpec> steps{
      {QStringLiteral("legacy_attendance"), QStringLiteral("Attendance"), &LocalKeyCopySteps::copyAttendance},
      {QStringLiteral("legacy_quiz"), QStringLiteral("Quiz"), &LocalKeyCopySteps::copyQuizResults},
      {QStringLiteral("legacy_homework"), QStringLiteral("Homework"), &LocalKeyCopySteps::copyHomework},
      {QStringLiteral("legacy_marks"), QStringLiteral("Marks"), &LocalKeyCopySteps::copyManualMarks},
  };
  Outcome outcome;
  for (const StepSpec& spec : steps) {
    // The lambda is no coroutine itself; it hands the school id by value to the copy method, whose
    // task keeps its own copy.
    std::function<QCoro::Task<int>()> step = [this, schoolId, copy = spec.copy] {
      return (this->*copy)(schoolId);
    };
    const int count = co_await runStep(schoolId, spec.name, std::move(step), &outcome.errors, spec.label);
    outcome.records += count;
  }
  co_return outcome;
}

QCoro::Task<int> LocalKeyCopySteps::copyAttendance(QString schoolId) {
  requireCopySchool(schoolId);
  const std::vector<LocalAttendanceDay> days = gatherAttendance(schoolId);
  int copied = 0;
  for (const LocalAttendanceDay& local : days) {
    // The day becomes the document id. The check runs day by day, so days before a bad one have
    // already been written.
    if (local.day.isEmpty() || local.day.contains(QLatin1Char('/'))) {
      throw CopyStepError(QStringLiteral("Not a valid attendance day: \"") + local.day + QLatin1Char('"'));
    }
    const QString path = QStringLiteral("schools/") + schoolId + QStringLiteral("/attendance/") + local.day;
    const cloud::DocumentReference ref = m_db.doc(path);
    // Read and written in one transaction, so that another machine's classes of the day are kept.
    std::function<QCoro::Task<>(cloud::Transaction&)> merge =
        [ref, local](cloud::Transaction& tx) -> QCoro::Task<> {
      // Firestore may run this function again when the document changes meanwhile, so the list is
      // built from the fresh read each time and nothing outside is altered.
      const cloud::DocumentSnapshot stored = co_await tx.get(ref);
      const cloud::Array records = mergedAttendanceRecords(stored.data().value("records").toArray(), local);
      // The merge replaces "records" as a whole, which is why the list must already contain the
      // stored records to be kept.
      tx.set(
          ref,
          cloud::Map{
              {"date", local.day}, {"records", records}, {"syncedAt", cloud::FieldValue::serverTimestamp()}},
          cloud::SetOptions::merged());
    };
    QCoro::Task<> transaction = m_db.runTransaction(std::move(merge));
    co_await boundedCopyWrite(std::move(transaction), path);
    copied += local.keys;
  }
  co_return copied;
}

QCoro::Task<int> LocalKeyCopySteps::copyQuizResults(QString schoolId) {
  requireCopySchool(schoolId);
  kit::Box& box = kit::BoxStore::instance().box(QStringLiteral("quiz_results"));
  int copied = 0;
  for (const QString& key : box.keys()) {
    // The teaching day log keeps its numbers and lists in the same box under other keys.
    if (!key.startsWith(QStringLiteral("quiz_"))) continue;
    const QVariant value = box.get(key);
    // Tested before the slash, so an empty entry is skipped whatever its key looks like.
    if (copyValueAbsent(value)) continue;
    if (key.contains(QLatin1Char('/')))
      throw CopyStepError(QStringLiteral("Not a valid quiz key: \"") + key + QLatin1Char('"'));
    // Text is taken as JSON, and a value of another type is sent as it is.
    const QVariant data = value.typeId() == QMetaType::QString ? copyDecoded(key, value.toString()) : value;
    const QString path = QStringLiteral("schools/") + schoolId + QStringLiteral("/quiz_results/") + key;
    co_await copyMergeData(m_db, path, data);
    ++copied;
  }
  co_return copied;
}

QCoro::Task<int> LocalKeyCopySteps::copyHomework(QString schoolId) {
  requireCopySchool(schoolId);
  const QVariant value = copySettingsBox().get(QStringLiteral("homework_today"));
  if (copyValueAbsent(value)) co_return 0;
  // The homework page keeps the list itself; older writers kept its JSON text.
  const QVariant data = value.typeId() == QMetaType::QString
                            ? copyDecoded(QStringLiteral("homework_today"), value.toString())
                            : value;
  const QString path = QStringLiteral("schools/") + schoolId + QStringLiteral("/homework/") + homeworkDay(data);
  co_await copyMergeData(m_db, path, data);
  // The set counts as one record, however many items it holds.
  co_return 1;
}

QCoro::Task<int> LocalKeyCopySteps::copyManualMarks(QString schoolId) {
  requireCopySchool(schoolId);
  const QVariant value = copySettingsBox().get(QStringLiteral("manual_marks"));
  if (copyValueAbsent(value)) co_return 0;
  const QVariant data = value.typeId() == QMetaType::QString
                            ? copyDecoded(QStringLiteral("manual_marks"), value.toString())
                            : value;
  // Filed under the day of the run, unlike homework: runs on two days write the full marks value
  // to two documents.
  const QString path = QStringLiteral("schools/") + schoolId + QStringLiteral("/marks/") + copyToday();
  co_await copyMergeData(m_db, path, data);
  co_return 1;
}

const kit::Provider<LocalKeyCopySteps> localKeyCopyStepsProvider{
    "localKeyCopyStepsProvider", [](kit::Ref& ref) {
      return std::make_shared<LocalKeyCopySteps>(ref.read(cloudAppProvider).firestore(),
                                                 ref.read(syncEventLogDaoProvider));
    }};
