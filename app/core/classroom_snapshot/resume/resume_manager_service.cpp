/*
 * Decides whether a teacher may resume a class and begins the sessions that are saved from then
 * on. There are two real beginnings, beginNewSession and beginResumedSession; the opened-package
 * and history entries check their condition and then call one of them. Both keep the same order:
 * point the teacher and the class at the session id, bring the history up to date, then start the
 * auto-save engine. The service holds only references, so the four services must outlive it.
 */
#include "core/classroom_snapshot/resume/resume_manager_service.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/capture/auto_save_engine.h"
#include "core/logging/app_logger.h"
#include "kit/clock.h"
#include "kit/date_time.h"

namespace {

const QString kResumeManagerTag = QStringLiteral("ResumeManagerService");

// Teacher "t1", class "5A" and subject "Maths" give "t1|5A|Maths"; an empty subject keeps its
// separator, "t1|5A|".
QString resumeClassKeyOf(const QString& teacherId, const QString& className, const QString& subject) {
  return teacherId + QLatin1Char('|') + className + QLatin1Char('|') + subject;
}

}  // namespace

// The id is taken by value because the coroutine compares it after a suspension, when a caller's
// reference might be gone.
QCoro::Task<ResumeDecision> ResumeManagerService::evaluate(QString teacherId) {
  std::optional<ClassroomSnapshot> snapshot = co_await m_restore.detectResumable();
  // Only the one detected snapshot is considered: if it belongs to another teacher, no further one
  // is looked for here.
  if (!snapshot || snapshot->teacherId != teacherId) co_return ResumeDecision::none();
  co_return ResumeDecision{.canResume = true, .snapshot = std::move(snapshot)};
}

QString ResumeManagerService::newSessionId(const QString& className, const QString& teacherId, const QString& subject) {
  // Microseconds cut to milliseconds: 1700000000123456 gives 1700000000123, and so an id such as
  // "t1_5A_Maths_1700000000123". The class is the first parameter but the teacher leads the id;
  // all three are QStrings, so the compiler does not notice swapped arguments.
  const qint64 nowMs = kit::Clock::instance().nowMicros() / 1000;
  return teacherId + QLatin1Char('_') + className + QLatin1Char('_') + subject + QLatin1Char('_') +
         QString::number(nowMs);
}

QString ResumeManagerService::beginNewSession(kit::ProviderContainer& container, const QString& className,
                                              const QString& teacherId, const QString& teacherName,
                                              const QString& subject) {
  const QString id = newSessionId(className, teacherId, subject);
  // Both pointers move before the pruning below, so it runs when they already name the new session
  // and not the one they replace.
  m_teachers.setCurrentSession(teacherId, id);
  m_classes.setCurrentSession(resumeClassKeyOf(teacherId, className, subject), id);
  // A new class is never entered in the history, so the records of the classes begun before it that
  // nothing can reach any more would otherwise stay for good.
  m_history.pruneUnreachableSessions();
  container.read(autoSaveEngineProvider).start(id);
  AppLogger::info(QStringLiteral("Started new session ") + id + QStringLiteral(" for ") + teacherName,
                  kResumeManagerTag);
  return id;
}

void ResumeManagerService::beginResumedSession(kit::ProviderContainer& container, const ClassroomSnapshot& snapshot) {
  m_teachers.setCurrentSession(snapshot.teacherId, snapshot.sessionId);
  m_classes.setCurrentSession(snapshot.classKey(), snapshot.sessionId);
  // The start is the time the snapshot was saved, and only the last time is taken now.
  SessionRecord record{.sessionId = snapshot.sessionId,
                       .teacherId = snapshot.teacherId,
                       .teacherName = snapshot.teacherName,
                       .className = snapshot.className,
                       .subject = snapshot.subject,
                       .chapter = snapshot.chapter,
                       .startedAtIso = snapshot.savedAtIso,
                       .lastSavedAtIso = kit::LocalDateTime::now().toIso8601()};
  m_history.recordSave(record);
  // The resumed session keeps its id, so its own record goes on being updated.
  container.read(autoSaveEngineProvider).start(snapshot.sessionId);
  AppLogger::info(QStringLiteral("Resumed session ") + snapshot.sessionId + QStringLiteral(" for ") +
                      snapshot.teacherName,
                  kResumeManagerTag);
}

// `container` is a reference used after the suspension, so it must live until the task has
// finished; the id is a copy.
QCoro::Task<> ResumeManagerService::beginHistorySession(kit::ProviderContainer& container, QString sessionId) {
  std::optional<ClassroomSnapshot> snapshot = co_await m_history.openSession(sessionId);
  if (!snapshot) {
    AppLogger::warning(QStringLiteral("History session ") + sessionId +
                           QStringLiteral(" could not be reopened (pruned/corrupted)"),
                       kResumeManagerTag);
    // Leaving here changes neither the pointers nor the history entry, and the engine is not
    // started.
    co_return;
  }
  beginResumedSession(container, *snapshot);
}

std::optional<QString> ResumeManagerService::beginSessionForOpenedPackage(kit::ProviderContainer& container) {
  const std::optional<AppUser>& user = container.read(authSessionProvider).state().user;
  // The second test keeps a session that is already being saved from being replaced when another
  // package is opened.
  if (!user || container.read(autoSaveEngineProvider).sessionId()) return std::nullopt;
  // A user without a class gets an empty one, and the subject is always empty here, so the class
  // key may be as short as "t1||".
  return beginNewSession(container, user->className.value_or(QString()), user->uid, user->name, QString());
}
