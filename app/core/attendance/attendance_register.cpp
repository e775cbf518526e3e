/*
 * Shows and edits a whole month of attendance for one class, one stored day map per day. Loading
 * turns the maps of the month into marks by student and then by day. Every edit goes through
 * _writeDay, which updates the screen, then the local day map, then the sync queue, then the audit
 * log. Each step after the screen catches its own failure, so a later one still runs when an
 * earlier one failed. Unlike the daily notifier, there is no submit: a tap is stored at once.
 */
#include "core/attendance/attendance_register.h"

#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_record.h"
#include "core/audit/audit_log_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "core/offline/models/sync_record_status.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/format.h"
#include "kit/json.h"

#include <QDate>
#include <QVariantList>

#include <exception>
#include <utility>

namespace {

const QString kRegisterTag = QStringLiteral("AttendanceRegister");

kit::Box& registerSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

kit::LocalDateTime firstOfMonth(const kit::LocalDateTime& anyDay) {
  return kit::LocalDateTime(anyDay.year(), anyDay.month(), 1);
}

// Call it only from inside a catch block, as it describes the exception being handled at that
// moment.
void logRegisterFailure(const QString& what) {
  AppLogger::warning(what + QStringLiteral(": ") + kit::describeException(std::current_exception()),
                     kRegisterTag);
}

// The day map with one entry set, every other entry kept as stored (a bad value included). Throws when
// the stored text is no JSON object: that text is left as it is.
QString dayMapWith(const QVariant& stored, const QString& studentId, AttendanceStatus status) {
  // With nothing stored the map starts empty, so the first mark of a day creates a map holding
  // that one student.
  kit::OrderedMap map;
  if (stored.isValid()) {
    const std::optional<QVariant> decoded =
        stored.typeId() == QMetaType::QString ? kit::decodeJson(stored.toString(), kit::JsonObjects::Ordered)
                                              : std::nullopt;
    // Throwing here keeps the caller from reaching its put, so text that cannot be understood is
    // not overwritten with a one-entry map.
    if (!decoded || decoded->metaType() != QMetaType::fromType<kit::OrderedMap>())
      throw std::runtime_error("the stored day map is not a JSON object");
    map = decoded->value<kit::OrderedMap>();
  }
  map.insert(studentId, attendanceStatusIndex(status));
  return kit::encodeJson(QVariant::fromValue(map));
}

}  // namespace

AttendanceTally AttendanceTally::of(const std::map<int, AttendanceStatus>* days) {
  AttendanceTally tally;
  if (!days) return tally;
  for (const auto& [day, status] : *days) {
    ++tally.entries;
    // Late counts as present; leave, half day and medical share one figure. The three figures
    // therefore add up to the number of entries.
    switch (status) {
      case AttendanceStatus::present:
      case AttendanceStatus::late: ++tally.present; break;
      case AttendanceStatus::absent: ++tally.absent; break;
      case AttendanceStatus::leave:
      case AttendanceStatus::halfDay:
      case AttendanceStatus::medical: ++tally.leave; break;
    }
  }
  // The check avoids dividing by zero when there are no entries. Two present, one late and one
  // absent give 3 * 100 / 4, which is 75 percent.
  if (tally.entries > 0)
    tally.percent = static_cast<int>(kit::roundToInt(tally.present * 100.0 / tally.entries));
  return tally;
}

AttendanceTally AttendanceTally::of(const AttendanceMonthMarks& marks, const QString& studentId) {
  // A student without marks has no row in the map; the null pointer then gives an empty tally.
  const auto found = marks.find(studentId);
  return of(found == marks.end() ? nullptr : &found->second);
}

int AttendanceRegisterState::daysInMonth() const {
  return QDate(month.year(), month.month(), 1).daysInMonth();
}

std::optional<AttendanceStatus> attendanceMarkOf(const AttendanceMonthMarks& marks, const QString& studentId,
                                                 int day) {
  const auto student = marks.find(studentId);
  if (student == marks.end()) return std::nullopt;
  const auto mark = student->second.find(day);
  if (mark == student->second.end()) return std::nullopt;
  return mark->second;
}

AttendanceMonthMarks monthlyAttendanceFor(const QString& schoolId, const QString& className, int year,
                                          int month) {
  AttendanceMonthMarks marks;
  try {
    kit::Box& box = registerSettingsBox();
    const int days = QDate(year, month, 1).daysInMonth();
    for (int d = 1; d <= days; ++d) {
      // A day without a map gives no marks and its cells stay blank. Marks ahead of a bad entry
      // are shown here, although AttendanceNotifier::_load would reject the same map as a whole.
      const AttendanceDayMapRead read = AttendanceDayMapRead::of(
          box.get(AttendanceKeys::dayMapKey(schoolId, className, AttendanceKeys::dayTextOf(year, month, d))));
      // Swaps the nesting: "s01" in the map of the 5th ends up as marks["s01"][5].
      for (const auto& [studentId, status] : read.marks) marks[studentId][d] = status;
    }
  } catch (...) {
    logRegisterFailure(QStringLiteral("Month not read"));
    // Days already read are dropped as well, so a failed read shows an empty month and not a
    // partial one.
    return {};
  }
  return marks;
}

AttendanceRegisterNotifier::AttendanceRegisterNotifier(kit::ProviderContainer* container, QString schoolId,
                                                       QString className, ClassRoster roster)
    : kit::Notifier<AttendanceRegisterState>(
          AttendanceRegisterState{.schoolId = std::move(schoolId), .className = std::move(className)}),
      m_container(container),
      m_roster(std::move(roster)) {
  _load(kit::LocalDateTime::now());
}

void AttendanceRegisterNotifier::_load(const kit::LocalDateTime& anyDay) {
  // Starts from the current state because the school and class live only there; the month, the
  // roster's students and the marks are replaced.
  AttendanceRegisterState next = state();
  next.month = firstOfMonth(anyDay);
  next.students = m_roster.students;
  next.isDemo = m_roster.isDemo;
  next.marks = monthlyAttendanceFor(next.schoolId, next.className, next.month.year(), next.month.month());
  setState(std::move(next));
}

void AttendanceRegisterNotifier::setMonth(const kit::LocalDateTime& anyDay) {
  _load(anyDay);
}

void AttendanceRegisterNotifier::setClass(const QString& className, ClassRoster roster) {
  m_roster = std::move(roster);
  AttendanceRegisterState next = state();
  next.className = className;
  // The class has to be in the state before _load runs, since _load takes it from there to build
  // the keys. The shown month stays the same.
  setState(std::move(next));
  _load(state().month);
}

bool AttendanceRegisterNotifier::isMarkable(int day) const {
  const AttendanceRegisterState& shown = state();
  // The range comes first because an invalid QDate sorts before every valid one: day 31 of a
  // 30-day month would pass the comparison below. Today itself can be marked, tomorrow cannot.
  if (day < 1 || day > shown.daysInMonth()) return false;
  return QDate(shown.month.year(), shown.month.month(), day) <= kit::LocalDateTime::now().toQDate();
}

QCoro::Task<> AttendanceRegisterNotifier::cycleCell(Student student, int day) {
  if (!isMarkable(day) || m_roster.isDemo) co_return;
  // A cell without a mark passes an empty optional, so the cycle also decides what the first tap
  // sets.
  const AttendanceStatus next = nextInRegisterCycle(state().markOf(student.id, day));
  co_await _writeDay(std::move(student), day, next, QStringLiteral("attendance_register_mark"));
}

QCoro::Task<> AttendanceRegisterNotifier::markColumnAll(int day, AttendanceStatus status) {
  if (!isMarkable(day) || m_roster.isDemo) co_return;
  const kit::Alive alive = m_tasks.alive();
  // A copy, because each write below publishes a new state and may suspend while the loop is still
  // running.
  const QList<Student> students = state().students;
  for (const Student& student : students) {
    co_await _writeDay(student, day, status, QStringLiteral("attendance_register_bulk_mark"));
    // The notifier can be destroyed during the wait, and the next round would call a member on it.
    // Days already written stay written.
    if (!alive) co_return;
  }
}

// For callers that cannot await: the task is handed to the notifier's own task scope.
void AttendanceRegisterNotifier::startCycleCell(Student student, int day) {
  m_tasks.spawn(cycleCell(std::move(student), day), QStringLiteral("AttendanceRegister tap"));
}

void AttendanceRegisterNotifier::startMarkColumnAll(int day, AttendanceStatus status) {
  m_tasks.spawn(markColumnAll(day, status), QStringLiteral("AttendanceRegister column"));
}

// The student and the action text come by value, so the coroutine owns them across its
// suspensions.
QCoro::Task<> AttendanceRegisterNotifier::_writeDay(Student student, int day, AttendanceStatus status,
                                                    QString auditAction) {
  const kit::Alive alive = m_tasks.alive();
  AttendanceMonthMarks marks = state().marks;
  // Indexing creates the student's row when this is the first mark of the month.
  marks[student.id][day] = status;
  setState(state().copyWith(std::move(marks)));

  // The state and the container pointer are copied before the first wait. Everything after it
  // works on these copies, so the rest can finish when the notifier is gone, and a change of class
  // or month meanwhile does not redirect the mark.
  const AttendanceRegisterState shown = state();
  const QString dayText = AttendanceKeys::dayTextOf(shown.month.year(), shown.month.month(), day);
  kit::ProviderContainer* container = m_container;

  // Read, change and hand back in one step, so that two changes of one day never lose each other's entry.
  try {
    kit::Box& box = registerSettingsBox();
    const QString key = AttendanceKeys::dayMapKey(shown.schoolId, shown.className, dayText);
    box.put(key, dayMapWith(box.get(key), student.id, status));
  } catch (...) {
    // A failed local write does not end the method: the mark still goes to the queue and the audit
    // log.
    logRegisterFailure(QStringLiteral("Day map not written"));
  }
  if (!container) co_return;

  try {
    const kit::LocalDateTime now = kit::LocalDateTime::now();
    // The payload carries only the changed student, whereas the daily submit queues the records of
    // the whole class.
    const AttendanceRecord record{.studentId = student.id,
                                  .studentName = student.name,
                                  .className = shown.className,
                                  .date = kit::LocalDateTime(shown.month.year(), shown.month.month(), day),
                                  .status = status,
                                  .markedAt = now};
    const kit::OrderedMap payload{
        {QStringLiteral("date"), dayText},
        {QStringLiteral("className"), shown.className},
        {QStringLiteral("records"),
         QVariantList{QVariant::fromValue(record.toJson(AttendanceRecord::NoteKey::omitted))}},
        {QStringLiteral("updatedAt"), now.toIso8601()}};
    SyncQueueService& queue = container->read(syncQueueServiceProvider);
    co_await queue.enqueue(dayText, SyncEntityType::attendance, SyncOperation::update, payload,
                           shown.schoolId);
    // Once the notifier is gone no sync run is started from here; the entry has already been
    // handed to the queue.
    if (alive) {
      container->read(firestoreSyncServiceProvider).startSyncAll(shown.schoolId, std::nullopt);
    }
  } catch (...) {
    logRegisterFailure(QStringLiteral("Register mark not queued"));
  }

  // A block of its own, so that a mark that could not be queued is still audited.
  try {
    const AppUser user = container->read(currentUserProvider);
    const QVariantMap metadata{{QStringLiteral("studentId"), student.id},
                               {QStringLiteral("studentName"), student.name},
                               {QStringLiteral("day"), day},
                               {QStringLiteral("status"), QString::fromLatin1(attendanceStatusName(status))}};
    AuditLogService& audit = container->read(auditLogServiceProvider);
    // The target joins school, class and day, as in school_001_Class 8_2025-03-05, and the student
    // is named in the metadata.
    co_await audit.log(auditAction, user, shown.schoolId + u'_' + shown.className + u'_' + dayText,
                       QStringLiteral("attendance_register"), metadata);
  } catch (...) {
    logRegisterFailure(QStringLiteral("Register mark not audited"));
  }
}

// No marks are carried over between notifiers here, unlike in attendanceProvider: each tap writes
// to the settings box, and a new notifier reads from it. A rebuild also returns the register to
// the current month, because the constructor loads that one.
const kit::Provider<AttendanceRegisterNotifier> attendanceRegisterProvider{
    QStringLiteral("attendanceRegisterProvider"), [](kit::Ref& ref) {
      const QString className = ref.watch(selectedAttendanceClassProvider).state();
      const QString school = AttendanceKeys::schoolOrDefault(ref.watch(effectiveSchoolIdProvider));
      const ClassRoster roster = ref.watch(studentListProvider);
      return std::make_shared<AttendanceRegisterNotifier>(&ref.container(), school, className, roster);
    }};
