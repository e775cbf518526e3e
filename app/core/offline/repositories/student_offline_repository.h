#pragma once

#include "core/offline/dao/student_local_dao.h"
#include "core/people/student_profile.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class AppDatabase;
class NetworkInfo;
class OfflineSettingsService;
class StudentFirestoreService;
class SyncQueueService;

namespace cloud {
class Firestore;
}

// What the student form calls: the record is written locally first and queued for the sync run,
// so the form works without a network.
class StudentOfflineRepository {
 public:
  StudentOfflineRepository(AppDatabase& database, StudentFirestoreService& cloudStudents,
                           SyncQueueService& queue, OfflineSettingsService& settings, NetworkInfo& network,
                           cloud::Firestore& db);

  // Stores and queues the student (a new UUID and a provisional "STU-" code when it has none) and
  // answers its id. While the internet is reachable and slow-internet mode is off it is also created
  // in the cloud at once; then its queue entry is settled and the local row takes the cloud's code.
  // A failed local write or enqueue reaches the caller with the local row as it was.
  QCoro::Task<QString> createStudent(QString schoolCodePrefix, StudentProfile profile);
  // Stores and queues the changed student; failures reach the caller with the local row as it was.
  QCoro::Task<> updateStudent(StudentProfile profile);

  // The school's students saved on this machine that the cloud has not taken yet, new or changed,
  // by roll number.
  QCoro::Task<std::vector<StudentProfile>> queuedStudents(QString schoolId) {
    return m_dao.listPendingBySchool(std::move(schoolId));
  }

  StudentLocalDao& localDao() { return m_dao; }

 private:
  QCoro::Task<QString> _provisionalCode(QString schoolId);
  QCoro::Task<> _createInCloud(QString schoolCodePrefix, StudentProfile profile, QString entryId);

  StudentLocalDao m_dao;
  StudentFirestoreService& m_cloudStudents;
  SyncQueueService& m_queue;
  OfflineSettingsService& m_settings;
  NetworkInfo& m_network;
  cloud::Firestore& m_db;
};

extern const kit::Provider<StudentOfflineRepository> studentOfflineRepositoryProvider;
// queuedStudents of a school id, read once; whoever saves or sends a student invalidates it.
extern const kit::Family<kit::AsyncNotifier<QList<StudentProfile>>, QString> queuedStudentsProvider;
