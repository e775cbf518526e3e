/*
 * Holds one class's marks for the day, stores them on submit and passes them on to the cloud.
 * Construction fills the marks from the previous notifier, the stored day map or the roster, in
 * that order of preference. Marking changes only the published state; nothing reaches the settings
 * box before submitAttendance. A submit writes the local keys first, then queues the records, then
 * starts a sync run, so a failure after the local writes does not undo the stored day. After the
 * wait for the queue the notifier may be gone, which is why its members are touched only behind an
 * alive check.
 */
#include "core/attendance/attendance_notifier.h"

#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_record.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/offline/models/sync_record_status.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/json.h"
#include "kit/provider.h"

#include <QScopeGuard>
#include <QVariantList>

#include <exception>
#include <utility>

namespace {

const QString kNotifierTag = QStringLiteral("AttendanceNotifier");

kit::Box& attendanceSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// The stored records of the day without those of `className`, in their order; an unreadable list keeps
// nothing (it is replaced).
QVariantList otherClassesRecords(const QString& key, const QString& className) {
  QVariantList kept;
  const QVariant stored = attendanceSettingsBox().get(key);
  // No list yet is the ordinary first submit of a day, so it passes without the warning below.
  if (!stored.isValid()) return kept;
  const std::optional<QVariant> decoded = stored.typeId() == QMetaType::QString
                                              ? kit::decodeJson(stored.toString(), kit::JsonObjects::Ordered)
                                              : std::nullopt;
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) {
    AppLogger::warning(QStringLiteral("Unreadable day records replaced: ") + key, kNotifierTag);
    return kept;
  }
  for (const QVariant& entry : decoded->toList()) {
    const bool record = entry.metaType() == QMetaType::fromType<kit::OrderedMap>();
    // Only objects naming this class are dropped. Entries that are no objects cannot be matched to
    // a class and stay in the list.
    if (record && entry.value<kit::OrderedMap>().value(QStringLiteral("className")).toString() == className)
      continue;
    kept.append(entry);
  }
  return kept;
}

}  // namespace

AttendanceNotifier::AttendanceNotifier(QString className, ClassRoster roster, QString schoolId,
                                       kit::ProviderContainer* container, std::optional<Carry> previous)
    : kit::Notifier<DailyAttendanceState>(
          DailyAttendanceState{.className = std::move(className), .date = kit::LocalDateTime::now()}),
      m_roster(std::move(roster)),
      m_schoolId(std::move(schoolId)),
      m_container(container) {
  // _load reads the class and date from the state and the school and roster from the members, so
  // it has to run after all of them are initialised.
  _load(previous);
}

AttendanceNotifier::AttendanceNotifier(DailyAttendanceState state)
    : kit::Notifier<DailyAttendanceState>(std::move(state)) {}

QString AttendanceNotifier::dateKey(const kit::LocalDateTime& at) {
  return AttendanceKeys::dayText(at);
}

QString AttendanceNotifier::dateKeyOf(int year, int month, int day) {
  return AttendanceKeys::dayTextOf(year, month, day);
}

void AttendanceNotifier::_load(const std::optional<Carry>& previous) {
  const DailyAttendanceState& initial = state();
  const QString day = dateKey(initial.date);
  QList<DailyAttendanceState::Mark> marks;
  const auto everyonePresent = [&] {
    for (const Student& student : m_roster.students) marks.append({student.id, AttendanceStatus::present});
  };
  // A demo notifier on either side breaks the chain. A demo predecessor has not looked at the
  // store, so its empty marks and false dayMapStored would hide a day map that is there.
  const bool sameDay = previous && previous->schoolId == m_schoolId &&
                       previous->className == initial.className && previous->day == day && !previous->demo &&
                       !m_roster.isDemo;
  if (m_roster.isDemo) {
    // Sample students are shown, never marked: readers of the day (the board, the dashboards, the
    // classroom snapshot) find nothing to count.
  } else if (sameDay && previous->dayMapStored) {
    // The carried marks are taken whole, without a look at the roster, so entries of students who
    // are no longer on it stay.
    marks = previous->statusMap;
    m_dayMapStored = true;
  } else if (sameDay) {
    // Nothing stored yet: the marks follow the roster, each keeping the mark already chosen.
    DailyAttendanceState before;
    before.statusMap = previous->statusMap;
    // If s01 was absent and s02 present, and the new roster is s01 and s03, the result is s01
    // absent and s03 present; s02 drops out.
    for (const Student& student : m_roster.students)
      marks.append({student.id, before.statusOf(student.id).value_or(AttendanceStatus::present)});
  } else {
    // Starts out incomplete, so an exception while reading ends in the same fallback as a missing
    // map.
    AttendanceDayMapRead read;
    try {
      read = AttendanceDayMapRead::of(
          attendanceSettingsBox().get(AttendanceKeys::dayMapKey(m_schoolId, initial.className, day)));
    } catch (const std::exception& e) {
      AppLogger::warning(QStringLiteral("Day map not read: ") + QString::fromUtf8(e.what()), kNotifierTag);
    }
    // Marks read before a bad entry are not used here: a partly readable map counts as none and
    // the whole roster starts as present.
    if (read.complete) {
      marks = read.marks;
      m_dayMapStored = true;
    } else {
      everyonePresent();
    }
  }
  setState(initial.copyWith({.statusMap = marks}));
}

AttendanceNotifier::Carry AttendanceNotifier::carry() const {
  return Carry{.schoolId = m_schoolId,
               .className = state().className,
               .day = dateKey(state().date),
               .statusMap = state().statusMap,
               .dayMapStored = m_dayMapStored,
               .demo = m_roster.isDemo};
}

bool AttendanceNotifier::markStudent(const QString& studentId, AttendanceStatus status) {
  if (m_roster.isDemo) return false;
  // Works on a copy and publishes it through setState, so the list held by the state is not edited
  // in place.
  QList<DailyAttendanceState::Mark> marks = state().statusMap;
  bool found = false;
  for (DailyAttendanceState::Mark& mark : marks) {
    if (mark.first != studentId) continue;
    mark.second = status;
    found = true;
    break;
  }
  if (!found) marks.append({studentId, status});
  setState(state().copyWith({.statusMap = marks}));
  return true;
}

void AttendanceNotifier::markAllPresent() {
  if (m_roster.isDemo) return;
  QList<DailyAttendanceState::Mark> marks = state().statusMap;
  for (DailyAttendanceState::Mark& mark : marks) mark.second = AttendanceStatus::present;
  setState(state().copyWith({.statusMap = marks}));
}

QCoro::Task<std::optional<QString>> AttendanceNotifier::submitAttendance() {
  if (m_roster.isDemo)
    co_return ::tr("Sample students cannot be submitted.", "नमूना छात्रों की उपस्थिति जमा नहीं होती।");
  // A second tap on Submit while the first is stored, or with nothing changed since, queues nothing more.
  if (m_submitting || (state().isSubmitted && m_submittedMarks == state().statusMap)) co_return std::nullopt;
  // Taken before the first suspension, because afterwards the members can no longer be asked
  // whether the notifier still exists.
  const kit::Alive alive = m_tasks.alive();
  m_submitting = true;
  // Clears the flag on every way out, the early failure return included; otherwise one failed
  // submit would block all later ones. The captured token keeps it from writing to a destroyed
  // notifier when the coroutine ends late.
  const auto done = qScopeGuard([this, alive] {
    if (alive) m_submitting = false;
  });
  // One copy feeds the day map, the records, the queue payload and m_submittedMarks, so all four
  // describe the same marks.
  const DailyAttendanceState day = state();
  const QString dayText = dateKey(day.date);
  QVariantList records;
  try {
    kit::Box& box = attendanceSettingsBox();
    box.put(AttendanceKeys::dayMapKey(m_schoolId, day.className, dayText),
            AttendanceDayMapRead::encode(day.statusMap));
    const kit::LocalDateTime markedAt = kit::LocalDateTime::now();
    for (const DailyAttendanceState::Mark& mark : day.statusMap) {
      // A marked student may have left the roster since, as carried or stored marks are not
      // filtered by it; the id then stands in for the name.
      const Student* student = m_roster.find(mark.first);
      records.append(QVariant::fromValue(AttendanceRecord{.studentId = mark.first,
                                                          .studentName = student ? student->name : mark.first,
                                                          .className = day.className,
                                                          .date = day.date,
                                                          .status = mark.second,
                                                          .markedAt = markedAt}
                                             .toJson()));
    }
    const QString recordsKey = AttendanceKeys::recordsKey(m_schoolId, dayText);
    // The class's earlier records are taken out before the new ones go in, so submitting again
    // does not double them. With 30 records of another class and 25 of this one stored, a submit
    // of 26 marks leaves 56.
    QVariantList list = otherClassesRecords(recordsKey, day.className);
    list.append(records);
    box.put(recordsKey, kit::encodeJson(list));
  } catch (...) {
    const QString error = kit::describeException(std::current_exception());
    AppLogger::warning(
        QStringLiteral("Attendance of ") + day.className + QStringLiteral(" not stored: ") + error,
        kNotifierTag);
    // Returns before the day is published as submitted, so the user can try again with the same
    // marks.
    co_return ::tr("Attendance could not be saved: ", "उपस्थिति सहेजी नहीं जा सकी: ") + error;
  }
  m_dayMapStored = true;
  // Compared with the current marks at the next submit: a mark changed in between makes the lists
  // differ and lets that submit through.
  m_submittedMarks = day.statusMap;
  setState(state().copyWith({.isSubmitted = true}));

  // Without a container the day is stored on this computer only, and that still counts as success.
  if (!m_container) co_return std::nullopt;
  try {
    const kit::OrderedMap payload{{QStringLiteral("date"), dayText},
                                  {QStringLiteral("className"), day.className},
                                  {QStringLiteral("records"), records},
                                  {QStringLiteral("updatedAt"), kit::LocalDateTime::now().toIso8601()}};
    SyncQueueService& queue = m_container->read(syncQueueServiceProvider);
    co_await queue.enqueue(dayText, SyncEntityType::attendance, SyncOperation::update, payload, m_schoolId);
  } catch (...) {
    // The day is stored: the next sync run copies its "attendance_" keys all the same.
    if (alive)
      AppLogger::warning(QStringLiteral("Attendance of ") + day.className + QStringLiteral(" not queued: ") +
                             kit::describeException(std::current_exception()),
                         kNotifierTag);
    co_return std::nullopt;
  }
  // The wait above may have outlived the notifier, and _startSync uses its members. The queued
  // entry does not depend on this step.
  if (!alive) co_return std::nullopt;
  _startSync();
  co_return std::nullopt;
}

// Failures are logged and swallowed here, since the day is already stored and queued and the
// submit must still answer success.
void AttendanceNotifier::_startSync() {
  try {
    m_container->read(firestoreSyncServiceProvider).startSyncAll(m_schoolId, std::nullopt);
  } catch (...) {
    AppLogger::warning(QStringLiteral("No sync run: ") + kit::describeException(std::current_exception()),
                       kNotifierTag);
  }
}
