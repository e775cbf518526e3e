#pragma once

#include "core/offline/dao/student_local_dao.h"
#include "kit/json.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>
#include <QSet>
#include <QStringList>

#include <optional>

class AppDatabase;
class AuthSessionNotifier;
class SnapshotHistoryService;

// The outcome of a restore: the message to show the user.
struct RestoreResult {
  QString message;
  bool operator==(const RestoreResult&) const = default;
};

// Copies of one school's local data kept on this machine, and their way back. The daily backup is a
// JSON file per school and local day (the newest 90 kept); on demand the school's data leaves as a ZIP
// archive, a PDF summary of the students or a spreadsheet of them, and a ZIP export comes back through
// the restore. Everything here is local: nothing talks to the cloud.
//
// The files hold personal data (Aadhaar numbers, mobiles) in plain form, since they are made to be
// shared and restored as files: the folder is the user's alone (0700) and so is every file (0600), and
// only a signed-in super administrator, NGO administrator or principal allowed the school may export or
// restore.
class SchoolBackupService {
 public:
  static constexpr const char* kFolderName = "school_backups";
  static constexpr const char* kBackupEntry = "backup.json";
  static constexpr int kKeptDailyBackups = 90;
  static constexpr int kPdfListedStudents = 200;
  // "backup.json" is read no further than this, uncompressed.
  static constexpr qint64 kMaxBackupBytes = 64ll << 20;

  SchoolBackupService(AppDatabase& database, SnapshotHistoryService& history, AuthSessionNotifier& session);

  // The backup folder in the documents folder, created (owner-only) when missing. Throws when it cannot be.
  static QString backupDir();

  // Writes the day's backup file of the school unless it exists. Failures after the check are printed,
  // never raised; a refused school id or an unusable folder is raised.
  QCoro::Task<> runAutoBackupIfNeeded(QString schoolId);
  // The same, not awaited: the service owns the run, and a start for a school whose run is still going
  // adds none. A run the service outlives not is dropped quietly.
  void startDailyBackup(QString schoolId);
  bool dailyBackupGoing(const QString& schoolId) const { return m_dailyRuns.contains(schoolId); }
  // Keeps the newest 90 daily files of the school in `folder`; nothing else there is touched.
  static void _pruneOldBackups(const QString& folder, const QString& schoolId);

  // Each gives the written file's path; failures are raised and leave no new file.
  QCoro::Task<QString> exportZip(QString schoolId);
  QCoro::Task<QString> exportPdfSummary(QString schoolId);
  QCoro::Task<QString> exportExcel(QString schoolId);

  // Restores a ZIP export into `schoolId`, the school that receives the data, in one transaction; the rows
  // are marked pending and nothing is queued. A missing "backup.json" is the one failure given as a
  // result; every other failure is raised and leaves the local database as it was.
  QCoro::Task<RestoreResult> restoreFromZip(QString path, QString schoolId);

  // The school id as part of a file name; throws for one that would leave its folder.
  static void checkSchoolId(const QString& schoolId);

 private:
  enum class DocumentKind { daily, zip };
  // The backup document, its keys in their fixed order; read on the UI thread.
  QCoro::Task<kit::OrderedJson> _document(QString schoolId, DocumentKind kind);
  // Checks the id and the user's right, then names the export's file in the backup folder.
  QString _exportPath(const QString& schoolId, const QString& suffix) const;
  // Throws a StateError unless the signed-in user may take the school's data away or replace it.
  void _requireBackupRight(const QString& schoolId) const;

  AppDatabase& m_database;
  StudentLocalDao m_students;
  SnapshotHistoryService& m_history;
  AuthSessionNotifier& m_session;
  QSet<QString> m_dailyRuns;
  // The daily backup runs unawaited: after each wait it checks that the service still lives.
  kit::TaskScope m_tasks;
};

extern const kit::Provider<SchoolBackupService> schoolBackupServiceProvider;
