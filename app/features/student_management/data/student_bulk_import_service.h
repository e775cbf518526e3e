#pragma once

#include "core/auth/session/auth_session_notifier.h"
#include "core/people/student_firestore_service.h"
#include "core/people/student_import_row.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppPlugins;
class AuditLogService;
class CloudFunctionsService;
class SchoolFirestoreService;
class StudentImportHistoryService;
class StudentPhotoUploadService;
struct StudentImportBatch;

// What an import did: the records written, the history batch (none when nothing was recorded), the
// logins the server made and the photo addresses linked.
struct BulkImportFullResult {
  BulkCreateResult createResult;
  std::optional<QString> batchId;
  int provisioned = 0;
  int photos = 0;
};

// The student import as the import page drives it: the file picked and parsed, its rows checked against
// the school (locally and by the server), the valid ones made students with their logins and photos, and
// an import rolled back. Steps are awaited one after another; nothing is written, audited or sent while
// nobody is signed in.
class StudentBulkImportService {
 public:
  struct Uses {
    const AppPlugins& plugins;
    StudentFirestoreService& students;
    SchoolFirestoreService& schools;
    CloudFunctionsService& functions;
    AuditLogService& audit;
    StudentImportHistoryService& history;
    StudentPhotoUploadService& photos;
    std::function<AuthSessionState()> session;
  };
  explicit StudentBulkImportService(Uses uses) : m(std::move(uses)) {}

  // The picked .xlsx, .xls or .csv file parsed into rows; none when the pick is cancelled or the file is
  // empty. A file that cannot be read fails with ImportFileError.
  QCoro::Task<std::optional<StudentImportResult>> pickAndParse();

  // The rows checked against a fresh read of the school's students, then by the server; a server error
  // that names "Row <n>" is added to that row. The result carries no file name.
  QCoro::Task<StudentImportResult> validateForSchool(QList<StudentImportRow> rows, QString schoolId);
  // Validates again, has the server check the valid rows once more, and only then records a batch,
  // creates the students, asks for their logins, links sheet photos, completes the batch and audits.
  // A refusal of the server writes nothing; rows that fail while written are counted and the rest stay.
  QCoro::Task<BulkImportFullResult> importRows(QString userName, QString userId, QString fileName,
                                               QList<StudentImportRow> rows, QString schoolId);
  // Deletes the batch's students, marks the batch and tells the server (whose failure is ignored);
  // answers how many were deleted. A batch already rolled back, or without ids, does nothing.
  QCoro::Task<int> rollbackBatch(StudentImportBatch batch, QString schoolId);

 private:
  Uses m;
};

// The outcome of a file without one valid row: nothing written, nothing audited.
extern const BulkImportFullResult kEmptyStudentImport;

extern const kit::Provider<StudentBulkImportService> studentBulkImportServiceProvider;
