#pragma once

#include "core/classroom_snapshot/capture/auto_restore_service.h"
#include "core/classroom_snapshot/models/classroom_snapshot.h"
#include "core/classroom_snapshot/services/class_session_service.h"
#include "core/classroom_snapshot/services/snapshot_history_service.h"
#include "core/classroom_snapshot/services/teacher_session_service.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Whether a teacher can pick up a class: the snapshot to resume, or the negative decision.
struct ResumeDecision {
  bool canResume = false;
  std::optional<ClassroomSnapshot> snapshot{};

  static ResumeDecision none() { return {}; }
};

// The session work of the classroom resume page: which class a teacher may resume, and beginning a new,
// a resumed or a history session, each of which the auto-save engine saves from then on.
class ResumeManagerService {
 public:
  ResumeManagerService(AutoRestoreService& restore, TeacherSessionService& teachers, ClassSessionService& classes,
                       SnapshotHistoryService& history)
      : m_restore(restore), m_teachers(teachers), m_classes(classes), m_history(history) {}

  // The newest verified snapshot when it is `teacherId`'s own; otherwise the negative decision.
  QCoro::Task<ResumeDecision> evaluate(QString teacherId);

  // The id of a new session: teacher id, class, subject and the epoch milliseconds joined by "_".
  static QString newSessionId(const QString& className, const QString& teacherId, const QString& subject);

  // Begins a new session and has it saved from now on, after pointing the teacher and the class at it and
  // pruning the records nothing can read back any more. No history entry is written.
  QString beginNewSession(kit::ProviderContainer& container, const QString& className, const QString& teacherId,
                          const QString& teacherName, const QString& subject);
  // Points the teacher and the class at the snapshot's session, records it at the head of the history,
  // then saves it from now on under its own id.
  void beginResumedSession(kit::ProviderContainer& container, const ClassroomSnapshot& snapshot);
  // Resumes a session of the history; one whose record was pruned or does not verify only logs.
  QCoro::Task<> beginHistorySession(kit::ProviderContainer& container, QString sessionId);

  // A class taught from the file library is saved too: a signed-in user opening a chapter package while
  // no session is being saved begins a new one (the user's class, id and name, no subject). The new
  // session's id, or none when nobody is signed in or a session is already being saved.
  std::optional<QString> beginSessionForOpenedPackage(kit::ProviderContainer& container);

 private:
  AutoRestoreService& m_restore;
  TeacherSessionService& m_teachers;
  ClassSessionService& m_classes;
  SnapshotHistoryService& m_history;
};

inline const kit::Provider<ResumeManagerService> resumeManagerServiceProvider{
    QStringLiteral("resumeManagerServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<ResumeManagerService>(
          ref.read(autoRestoreServiceProvider), ref.read(teacherSessionServiceProvider),
          ref.read(classSessionServiceProvider), ref.read(snapshotHistoryServiceProvider));
    }};
