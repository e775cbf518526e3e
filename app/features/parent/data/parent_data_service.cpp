/*
 * Reads what the parent home shows of a child from the local "settings" box and the stored quiz
 * results, with no cloud read. `load` lists the box's keys once and hands the same list to the
 * roster search and the attendance walk, which pick out the school's keys themselves. Each reader
 * fetches the box through one helper and gives an empty result when that helper returns null. The
 * providers at the end choose the child from the signed-in user and hold the loaded record for the
 * page.
 */
#include "features/parent/data/parent_data_service.h"

#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_status.h"
#include "core/attendance/student.h"
#include "core/auth/session/auth_session_notifier.h"
#include "features/assessment/presentation/providers/assessment_notifier.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <QMetaType>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kParentQuizResults = 10;

// The store owns the box; callers borrow the pointer for one read and must not delete it. An
// exception from the store also becomes null, so callers handle a closed box and a failing store
// the same way.
const kit::Box* parentSettingsBox() {
  try {
    kit::BoxStore& store = kit::BoxStore::instance();
    if (!store.isBoxOpen(QStringLiteral("settings"))) return nullptr;
    return &store.box(QStringLiteral("settings"));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// A value kept as the JSON text of a list; none for anything else.
std::optional<QVariantList> parentJsonList(const QVariant& stored) {
  if (stored.typeId() != QMetaType::QString) return std::nullopt;
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
  // Valid JSON that holds an object or a number is refused too, so callers can loop over the
  // result without testing it again.
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) return std::nullopt;
  return decoded->toList();
}

}  // namespace

// The first match in key order wins: a child listed in two rosters of the school gets the entry
// whose key comes first.
std::optional<Student> ParentDataService::_findChild(const QString& childId, const QString& schoolId,
                                                     const QStringList& keys) {
  const kit::Box* box = parentSettingsBox();
  if (!box) return std::nullopt;
  const AttendanceSchoolKeys school(schoolId, keys);
  for (const QString& key : keys) {
    // The box also holds other settings, so keys outside this school's rosters are dropped before
    // their values are decoded.
    if (!school.rest(key, QStringLiteral("students_"))) continue;
    const std::optional<QVariantList> roster = parentJsonList(box->get(key));
    if (!roster) continue;
    for (const QVariant& entry : *roster) {
      try {
        Student student = Student::fromJson(entry);
        if (student.id == childId) return student;
      } catch (const std::invalid_argument&) {
        // One entry of another shape does not hide the rest of its roster.
      }
    }
  }
  return std::nullopt;
}

// Counts one mark per record of the child across the school's day keys. Marks of present, present,
// absent and late give total 4, present 2, absent 1 and late 1, from which `share` makes 50.
AttendanceSummary ParentDataService::_loadAttendance(const QString& childId, const QString& schoolId,
                                                     const QStringList& keys) {
  AttendanceSummary counts;
  const kit::Box* box = parentSettingsBox();
  if (!box) return counts;
  const AttendanceSchoolKeys school(schoolId, keys);
  for (const QString& key : keys) {
    if (!school.recordsDay(key)) continue;
    const QVariant stored = box->get(key);
    // A key without a value is skipped, whereas a value that is no JSON list ends the walk below.
    if (!stored.isValid()) continue;
    const std::optional<QVariantList> records = parentJsonList(stored);
    // What cannot be read ends the walk: the counts reached so far stand.
    if (!records) return counts;
    for (const QVariant& element : *records) {
      if (element.typeId() != QMetaType::QVariantMap) return counts;
      const QVariantMap record = element.toMap();
      // This test comes before the status is looked at, so an unreadable status of another child
      // does not end the walk for this one.
      if (record.value(QStringLiteral("studentId")) != QVariant(childId)) continue;
      const QVariant status = record.value(QStringLiteral("status"));
      // The status must be a whole number; a missing field or a text ends the walk here.
      if (status.typeId() != QMetaType::LongLong) return counts;
      const std::optional<AttendanceStatus> mark = attendanceStatusFromIndex(status.toLongLong());
      if (!mark) return counts;
      ++counts.total;
      if (*mark == AttendanceStatus::present) ++counts.present;
      if (*mark == AttendanceStatus::absent) ++counts.absent;
      if (*mark == AttendanceStatus::late) ++counts.late;
    }
  }
  return counts;
}

QList<HomeworkItem> ParentDataService::_loadHomework() {
  const kit::Box* box = parentSettingsBox();
  if (!box) return {};
  return Homework::decode(box->get(QLatin1String(Homework::kStoreKey)));
}

// Relies on `readQuizResults` giving the newest first, because the cut drops the tail: of 13
// results the first 10 stay.
QList<QuizResult> ParentDataService::_loadQuizResults() {
  QList<QuizResult> results = AssessmentNotifier::readQuizResults();
  if (results.size() > kParentQuizResults) results.resize(kParentQuizResults);
  return results;
}

QList<SchoolNotice> ParentDataService::notices(const kit::LocalDateTime& now) {
  return {{.title = QStringLiteral("Annual Day Celebration"),
           .titleHindi = QStringLiteral("वार्षिक दिवस समारोह"),
           .body = QStringLiteral("Annual Day on 15 August — all parents invited."),
           .date = now.addDays(5)},
          {.title = QStringLiteral("PTM Meeting"),
           .titleHindi = QStringLiteral("अभिभावक-शिक्षक बैठक"),
           .body = QStringLiteral("Parent-Teacher meeting next Saturday 10 AM."),
           .date = now.addDays(3)}};
}

// The notices are set before the early return, so the record of a parent without a child carries
// them as well. `hasChild` depends on the two ids alone: a child found in no roster still counts,
// with its names and class left empty.
ParentDashboardData ParentDataService::load(const QString& childId, const std::optional<QString>& schoolId) {
  ParentDashboardData data;
  data.notices = notices(kit::LocalDateTime::now());
  if (childId.isEmpty() || !schoolId || schoolId->isEmpty()) return data;
  const kit::Box* box = parentSettingsBox();
  const QStringList keys = box ? box->keys() : QStringList();
  data.hasChild = true;
  data.childId = childId;
  if (const std::optional<Student> child = _findChild(childId, *schoolId, keys)) {
    data.childName = child->name;
    data.childNameHindi = child->nameHindi;
    data.className = child->className;
  }
  data.attendance = _loadAttendance(childId, *schoolId, keys);
  data.homework = _loadHomework();
  data.quizResults = _loadQuizResults();
  return data;
}

// Holds "" for other roles and for a parent without linked students, which `load` turns into a
// record with `hasChild` false.
const kit::Provider<kit::Notifier<QString>> linkedChildIdProvider{
    QStringLiteral("linkedChildIdProvider"), [](kit::Ref& ref) {
      const AppUser& user = ref.watch(currentUserProvider);
      const bool parent = user.role == UserRole::parent && !user.linkedStudentIds.isEmpty();
      return std::make_shared<kit::Notifier<QString>>(parent ? user.linkedStudentIds.first() : QString());
    }};

const kit::Provider<ParentDashboardData> parentDashboardProvider{
    QStringLiteral("parentDashboardProvider"), [](kit::Ref& ref) {
      const QString childId = ref.watch(linkedChildIdProvider).state();
      const AppUser& user = ref.watch(currentUserProvider);
      return std::make_shared<ParentDashboardData>(ParentDataService::load(childId, user.storedSchoolId()));
    }};
