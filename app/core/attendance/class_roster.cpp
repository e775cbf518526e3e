/*
 * Finds the students of a class and decides whether they are real or samples. The cloud read comes
 * first; when it fails or brings no student for the school, the cached JSON is used, and when that
 * does not read, the twelve samples. A successful cloud read with students rewrites the cache,
 * which is how a later failed read can still show real ones. studentListProvider joins the
 * selected class, the effective school and the loaded roster, and answers from cache or samples
 * while the load has no value.
 */
#include "core/attendance/class_roster.h"

#include "core/attendance/attendance_keys.h"
#include "core/logging/app_logger.h"
#include "core/people/student_firestore_service.h"
#include "core/people/student_profile.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <QVariantList>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <utility>

namespace {

const QString kRosterTag = QStringLiteral("ClassRoster");

kit::Box& rosterSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// The cached roster, or none when it is absent or any entry does not read.
std::optional<QList<Student>> cachedRoster(const QString& className, const QString& schoolId) {
  try {
    const QVariant stored = rosterSettingsBox().get(AttendanceKeys::rosterKey(schoolId, className));
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
    if (!decoded || decoded->typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<Student> students;
    // One bad entry throws out of fromJson and drops the whole cache, so a list shortened by an
    // unreadable student is never taken for the roster.
    for (const QVariant& entry : decoded->toList()) students.append(Student::fromJson(entry));
    return students;
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Cached roster of ") + className + QStringLiteral(" not read: ") +
                           QString::fromUtf8(e.what()),
                       kRosterTag);
    return std::nullopt;
  }
}

// Leaves the Hindi name and the parent's phone unset, so a cloud roster has neither, nor does the
// cache written from it.
Student rosterStudentOf(const StudentProfile& profile, const QString& className) {
  return Student{.id = profile.id,
                 .name = profile.name,
                 .className = className,
                 .rollNumber = profile.rollNumber,
                 .fatherName = profile.fatherName.value_or(QString()),
                 .gender = profile.gender.value_or(QString()),
                 .category = profile.category.value_or(QString()),
                 .section = profile.section};
}

void storeRosterCache(const QList<Student>& students, const QString& className, const QString& schoolId) {
  try {
    QVariantList list;
    for (const Student& student : students) list.append(QVariant::fromValue(student.toJson()));
    // Encoding finishes before put is called, so a failure there leaves the earlier cache in
    // place.
    rosterSettingsBox().put(AttendanceKeys::rosterKey(schoolId, className), kit::encodeJson(list));
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Roster of ") + className + QStringLiteral(" not cached: ") +
                           QString::fromUtf8(e.what()),
                       kRosterTag);
  }
}

// The cloud's students of the class; on a failed read, or when the school has no student at all, what
// studentsForClass gives. A school with a roster of its own never shows the samples: a class of it
// without students is empty.
QCoro::Task<ClassRoster> loadClassRoster(const StudentFirestoreService* service, QString schoolId,
                                         QString className) {
  QList<StudentProfile> profiles;
  try {
    profiles = co_await service->fetchStudents(schoolId);
  } catch (...) {
    AppLogger::warning(QStringLiteral("Students of ") + className + QStringLiteral(" not read: ") +
                           kit::describeException(std::current_exception()),
                       kRosterTag);
    // A failed read now looks like a school without students, and the next check sends both to the
    // same fallback.
    profiles.clear();
  }
  if (profiles.isEmpty()) co_return studentsForClass(className, schoolId);
  QList<Student> students;
  for (const StudentProfile& profile : profiles) {
    // Exact text match, case included: "class_8" is not "Class_8".
    if (profile.className == className) students.append(rosterStudentOf(profile, className));
  }
  sortByRollNumber(students);
  // Stored even when no student matched: the empty list reads back as a known roster, so a later
  // fallback shows an empty class and not the samples.
  storeRosterCache(students, className, schoolId);
  co_return ClassRoster{.students = students};
}

// Wraps a roster already at hand as a task, so that each branch of classRosterProvider returns the
// same type.
QCoro::Task<ClassRoster> readyRoster(ClassRoster roster) {
  co_return roster;
}

}  // namespace

// The pointer leads into `students`, so it holds only while this roster lives and its list is not
// changed.
const Student* ClassRoster::find(const QString& studentId) const {
  for (const Student& student : students) {
    if (student.id == studentId) return &student;
  }
  return nullptr;
}

ClassRoster demoRoster(const QString& className) {
  static const std::array<std::pair<const char*, const char*>, 12> names{{
      {"Aarav Sharma", "आरव शर्मा"},
      {"Priya Verma", "प्रिया वर्मा"},
      {"Rohan Gupta", "रोहन गुप्ता"},
      {"Ananya Singh", "अनन्या सिंह"},
      {"Vivaan Yadav", "विवान यादव"},
      {"Diya Patel", "दिया पटेल"},
      {"Arjun Kumar", "अर्जुन कुमार"},
      {"Kavya Mishra", "काव्या मिश्रा"},
      {"Ishaan Chauhan", "ईशान चौहान"},
      {"Saanvi Joshi", "सान्वी जोशी"},
      {"Aditya Tiwari", "आदित्य तिवारी"},
      {"Meera Pandey", "मीरा पांडे"},
  }};
  ClassRoster roster{.isDemo = true};
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    // Padded to two digits so that text order equals number order: i = 0 gives "01", i = 9 gives
    // "10", and "02" sorts before "10" where "2" would not.
    const QString number = QString::number(i + 1).rightJustified(2, QLatin1Char('0'));
    // Ids repeat from class to class: s01 exists in each demo roster.
    roster.students.append(Student{.id = QLatin1Char('s') + number,
                                   .name = QString::fromUtf8(names[i].first),
                                   .nameHindi = QString::fromUtf8(names[i].second),
                                   .className = className,
                                   .rollNumber = number});
  }
  return roster;
}

void sortByRollNumber(QList<Student>& students) {
  std::stable_sort(students.begin(), students.end(),
                   [](const Student& a, const Student& b) { return a.rollNumber < b.rollNumber; });
}

ClassRoster studentsForClass(const QString& className, const QString& schoolId) {
  std::optional<QList<Student>> cached = cachedRoster(className, schoolId);
  ClassRoster roster = cached ? ClassRoster{.students = std::move(*cached)} : demoRoster(className);
  sortByRollNumber(roster.students);
  return roster;
}

const kit::Provider<kit::Notifier<QString>> selectedAttendanceClassProvider{
    QStringLiteral("selectedAttendanceClassProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<QString>>(QStringLiteral("Class_8")); }};

const kit::Family<kit::AsyncNotifier<ClassRoster>, QString> classRosterProvider =
    kit::futureFamily<ClassRoster, QString>(
        QStringLiteral("classRosterProvider"),
        [](kit::Ref& ref, QString className) -> QCoro::Task<ClassRoster> {
          // Watched, so a change of school runs the load again; the service below is only read.
          const std::optional<QString> school = ref.watch(effectiveSchoolIdProvider);
          if (!school || school->isEmpty())
            return readyRoster(
                studentsForClass(className, QString::fromLatin1(AttendanceKeys::kDefaultSchoolId)));
          try {
            // This try covers getting the service; errors of the fetch itself arise inside the
            // coroutine and are handled there. The service must outlive the fetch, as the task
            // keeps a bare pointer to it.
            return loadClassRoster(&ref.read(studentFirestoreServiceProvider), *school, className);
          } catch (...) {
            AppLogger::warning(
                QStringLiteral("No student service: ") + kit::describeException(std::current_exception()),
                kRosterTag);
            return readyRoster(studentsForClass(className, *school));
          }
        });

const kit::Provider<ClassRoster> studentListProvider{
    QStringLiteral("studentListProvider"), [](kit::Ref& ref) {
      const QString className = ref.watch(selectedAttendanceClassProvider).state();
      // Must settle on the same school as classRosterProvider, or the interim roster would come
      // from another cache key than the loaded one.
      const QString school = AttendanceKeys::schoolOrDefault(ref.watch(effectiveSchoolIdProvider));
      const kit::AsyncValue<ClassRoster>& loaded = ref.watch(classRosterProvider, className).state();
      if (const ClassRoster* roster = loaded.value()) return std::make_shared<ClassRoster>(*roster);
      return std::make_shared<ClassRoster>(studentsForClass(className, school));
    }};
