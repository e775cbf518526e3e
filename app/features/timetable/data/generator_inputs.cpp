/*
 * Holds the timetable generator's inputs for a school: each class's weekly subject loads and the
 * teacher roster. A notifier reads its JSON list from the settings box when it is made, and the
 * public changes then check the session, reject unusable input, change the state and write the
 * whole list back, in that order. Write errors come back as text, while a caller who is not staff
 * gets an exception. An empty roster is also filled by a background task that reads the staff
 * list. The providers at the end tie both notifiers to the effective school and to the current
 * session.
 */
#include "features/timetable/data/generator_inputs.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/people/staff_firestore_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "kit/box_store.h"

#include <exception>
#include <utility>

namespace {

const QString kGeneratorInputsTag = QStringLiteral("GeneratorInputs");
const QString kGeneratorFallbackSchool = QStringLiteral("school_001");

kit::Box& generatorSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// The stored list's text; empty when absent, not text or the box is not open (then it reads as empty).
QString generatorStoredText(const QString& key) {
  // Value kinds other than text also give an empty string, so a notifier starts with whatever list
  // the JSON reader makes of empty text instead of failing while it is built.
  try {
    const QVariant stored = generatorSettingsBox().get(key);
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
  } catch (const std::exception&) {
    return QString();
  }
}

// None means written. An exception from the box is turned into text for the user, and the log line
// carries the key, which tells which school and class were affected.
std::optional<QString> generatorWrite(const QString& key, const QString& json) {
  try {
    generatorSettingsBox().put(key, json);
    return std::nullopt;
  } catch (const std::exception& e) {
    AppLogger::warning(key + QStringLiteral(" not written: ") + QString::fromUtf8(e.what()),
                       kGeneratorInputsTag);
    return generatorWriteFailure(QString::fromUtf8(e.what()));
  }
}

// Throws instead of answering with text, so a refused change cannot be mistaken for a failed
// write.
void requireGeneratorStaff(const AuthSessionState& session) {
  if (!isStaffSession(session)) {
    throw StateError(::tr("Only staff can change the timetable.", "समय-सारणी केवल स्टाफ़ बदल सकता है।"));
  }
}

// Watching, not reading, the school is what rebuilds the notifiers for another school; the key is
// fixed at construction, so a living notifier stays with the school it was made for.
QString generatorSchoolOf(kit::Ref& ref) {
  return ref.watch(effectiveSchoolIdProvider).value_or(kGeneratorFallbackSchool);
}

}  // namespace

QString generatorWriteFailure(const QString& detail) {
  return ::tr("Could not save: ", "सेव नहीं हो सका: ") + detail;
}

// The base class is initialised before the members, so the key is built from schoolId and
// className while they still hold their text; the moves below come afterwards.
SubjectRequirementsNotifier::SubjectRequirementsNotifier(QString schoolId, QString className,
                                                         SessionSource session)
    : kit::Notifier<QList<SubjectRequirement>>(
          subjectRequirementsFromJsonText(generatorStoredText(_key(schoolId, className)))),
      m_schoolId(std::move(schoolId)),
      m_className(std::move(className)),
      m_session(std::move(session)) {}

QString SubjectRequirementsNotifier::_key(const QString& schoolId, const QString& className) {
  return QStringLiteral("subject_requirements_") + schoolId + QLatin1Char('_') + className;
}

// The role is asked for at each call, so a login or logout after construction counts. None is the
// answer both for a saved subject and for ignored input: "  Maths " with 6 is stored as "Maths"
// with 6, while a count of 0 stops before the state changes.
std::optional<QString> SubjectRequirementsNotifier::add(const QString& subject, int periodsPerWeek) {
  requireGeneratorStaff(m_session());
  const QString trimmed = subject.trimmed();
  if (trimmed.isEmpty() || periodsPerWeek <= 0) return std::nullopt;
  update([&](QList<SubjectRequirement>& list) { list.append({trimmed, periodsPerWeek}); });
  return _save();
}

std::optional<QString> SubjectRequirementsNotifier::removeAt(int index) {
  requireGeneratorStaff(m_session());
  // QList::removeAt needs a valid index, so a stale one from the page is stopped here.
  if (index < 0 || index >= state().size()) return std::nullopt;
  update([index](QList<SubjectRequirement>& list) { list.removeAt(index); });
  return _save();
}

std::optional<QString> SubjectRequirementsNotifier::_save() {
  return generatorWrite(_key(m_schoolId, m_className), subjectRequirementsToJsonText(state()));
}

TeacherRosterNotifier::TeacherRosterNotifier(QString schoolId, SessionSource session, TeacherSource teachers)
    : kit::Notifier<QList<TeacherSubjects>>(teacherRosterFromJsonText(generatorStoredText(_key(schoolId)))),
      m_schoolId(std::move(schoolId)),
      m_session(std::move(session)) {
  // Seeding writes the roster, which only staff may do.
  if (state().isEmpty() && isStaffSession(m_session())) {
    // The task is owned by m_scope and gets the alive token, because the notifier may be gone
    // before the staff list arrives. A roster that already has one entry does not reach this line,
    // so seeding does not add to a stored list.
    m_scope.spawn(_seedFromStaff(m_scope.alive(), this, std::move(teachers), m_schoolId),
                  kGeneratorInputsTag);
  }
}

QString TeacherRosterNotifier::_key(const QString& schoolId) {
  return QStringLiteral("teacher_subjects_") + schoolId;
}

void TeacherRosterNotifier::_requireStaff() const {
  requireGeneratorStaff(m_session());
}

std::optional<QString> TeacherRosterNotifier::addTeacher(const QString& name) {
  _requireStaff();
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  // The empty id marks an entry that has no staff record behind it.
  update([&](QList<TeacherSubjects>& roster) { roster.append({QString(), trimmed, {}}); });
  return _save();
}

std::optional<QString> TeacherRosterNotifier::removeTeacher(int index) {
  _requireStaff();
  if (index < 0 || index >= state().size()) return std::nullopt;
  update([index](QList<TeacherSubjects>& roster) { roster.removeAt(index); });
  return _save();
}

std::optional<QString> TeacherRosterNotifier::setSubjects(int index, const QStringList& subjects) {
  _requireStaff();
  if (index < 0 || index >= state().size()) return std::nullopt;
  // Replaces the subject list as a whole; the strings are taken as given, without trimming.
  update([&](QList<TeacherSubjects>& roster) { roster[index] = roster[index].copyWith(subjects); });
  return _save();
}

std::optional<QString> TeacherRosterNotifier::_save() {
  return generatorWrite(_key(m_schoolId), teacherRosterToJsonText(state()));
}

// Static, with its inputs passed by value, so they live in the coroutine and stay valid across the
// wait. The self pointer may be used only after alive has been checked.
QCoro::Task<> TeacherRosterNotifier::_seedFromStaff(kit::Alive alive, TeacherRosterNotifier* self,
                                                    TeacherSource teachers, QString schoolId) {
  QList<StaffProfile> staff;
  try {
    staff = co_await teachers(schoolId);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("roster not seeded: ") + QString::fromUtf8(e.what()),
                       kGeneratorInputsTag);
    co_return;
  }
  // This test must stay between the wait and the first use of self, which may dangle by then.
  if (!alive || staff.isEmpty()) co_return;
  QList<TeacherSubjects> seeded;
  for (const StaffProfile& s : staff) {
    // A staff profile carries at most one subject; a missing or blank one gives an empty list, not
    // a list with an empty string.
    const QString subject = s.subject.value_or(QString()).trimmed();
    seeded.append({s.id, s.name, subject.isEmpty() ? QStringList() : QStringList{subject}});
  }
  // Teachers added by hand while the staff list was read stay, after the seeded ones.
  seeded.append(self->state());
  // The state is set before saving because _save writes whatever state() holds. Its answer is
  // dropped, as a background task has no caller to show it to; generatorWrite has already logged a
  // failure.
  self->setState(std::move(seeded));
  self->_save();
}

const kit::Family<SubjectRequirementsNotifier, QString> subjectRequirementsProvider{
    QStringLiteral("subjectRequirementsProvider"), [](kit::Ref& ref, const QString& className) {
      // The session is read through the container at each call, not watched, so a login does not
      // rebuild the notifier, yet the next change sees the new role.
      kit::ProviderContainer& container = ref.container();
      return std::make_shared<SubjectRequirementsNotifier>(generatorSchoolOf(ref), className, [&container] {
        return container.read(authSessionProvider).state();
      });
    }};

const kit::Provider<TeacherRosterNotifier> teacherRosterProvider{
    QStringLiteral("teacherRosterProvider"), [](kit::Ref& ref) {
      kit::ProviderContainer& container = ref.container();
      // Captured by reference below, so the service has to outlive the seeding call.
      StaffFirestoreService& staff = ref.read(staffFirestoreServiceProvider);
      return std::make_shared<TeacherRosterNotifier>(
          generatorSchoolOf(ref), [&container] { return container.read(authSessionProvider).state(); },
          [&staff](QString schoolId) { return staff.fetchTeachers(std::move(schoolId)); });
    }};
