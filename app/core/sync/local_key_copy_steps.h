#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

class SyncEventLogDao;

namespace cloud {
class Firestore;
}

// The sync run's copies of what other subsystems keep only in local boxes: each day's attendance,
// the finished quizzes, today's homework and the manual marks. Every step writes its documents with
// merge, one after another, and answers how many records it copied; a value that cannot be read or
// a write that fails (or does not finish within the callable client's time limit) fails the step,
// leaving what it wrote before.
class LocalKeyCopySteps {
 public:
  LocalKeyCopySteps(cloud::Firestore& db, SyncEventLogDao& events) : m_db(db), m_events(events) {}

  struct Outcome {
    int records = 0;
    QStringList errors;  // label + ": " + the failure's text, one per failed step
  };
  // The four steps in their order, each through the runner.
  QCoro::Task<Outcome> runAll(QString schoolId);

  // Times one step, logs its start and its success (the count + " record(s)") or failure under
  // `stepName`, and answers its count; a failure adds label + ": " + its text to `errors` and answers 0.
  QCoro::Task<int> runStep(QString schoolId, QString stepName, std::function<QCoro::Task<int>()> step,
                           QStringList* errors, QString label);

  // One document per day: the day's record list with each class map laid over it, merged into the
  // records already in the cloud one per (className, studentId).
  QCoro::Task<int> copyAttendance(QString schoolId);
  // Only the learning flow's "quiz_" keys, each decoded from its JSON text.
  QCoro::Task<int> copyQuizResults(QString schoolId);
  // "homework_today" as a list, or as JSON text of one, under the day its set was assigned.
  QCoro::Task<int> copyHomework(QString schoolId);
  QCoro::Task<int> copyManualMarks(QString schoolId);

 private:
  cloud::Firestore& m_db;
  SyncEventLogDao& m_events;
};

extern const kit::Provider<LocalKeyCopySteps> localKeyCopyStepsProvider;
