#pragma once

#include "core/auth/session/auth_session_notifier.h"
#include "core/people/parent_firestore_service.h"
#include "core/people/parent_import_row.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppPlugins;
class AuditLogService;
class CloudFunctionsService;
class ParentExcelImportService;
class ParentImportHistoryService;
class ParentImportValidator;
class StudentFirestoreService;
struct ParentImportBatch;

// What a parent import did: the records written, the history batch (none when nothing was recorded) and
// the logins the server made.
struct ParentBulkImportFullResult {
  ParentBulkCreateResult createResult;
  std::optional<QString> batchId;
  int provisioned = 0;
};

// The parent import as the import page drives it. Unlike students and staff there is no second server
// check: once the rows pass validation the batch is recorded and the parents created (each linked to
// its student, whose parent name and mobile follow), their logins asked for and the import audited.
class ParentBulkImportService {
 public:
  struct Uses {
    const AppPlugins& plugins;
    ParentFirestoreService& parents;
    StudentFirestoreService& students;
    CloudFunctionsService& functions;
    AuditLogService& audit;
    ParentImportHistoryService& history;
    const ParentExcelImportService& reader;
    const ParentImportValidator& validator;
    std::function<AuthSessionState()> session;
  };
  explicit ParentBulkImportService(Uses uses) : m(std::move(uses)) {}

  // The picked .xlsx, .xls or .csv file parsed into rows; none when the pick is cancelled or the file is
  // empty. A file that cannot be read fails with ImportFileError.
  QCoro::Task<std::optional<ParentImportResult>> pickAndParse();

  // The rows checked against the school's students and parents' mobiles, then by the server; a server
  // error that names "Row <n>" is added to that row. The result carries no file name.
  QCoro::Task<ParentImportResult> validateForSchool(QList<ParentImportRow> rows, QString schoolId);
  QCoro::Task<ParentBulkImportFullResult> importRows(QString userName, QString userId, QString fileName,
                                                     QList<ParentImportRow> rows, QString schoolId);
  // Deletes the batch's parent records only (the students keep the parent name and mobile the import
  // gave them), marks the batch and tells the server; answers how many were deleted.
  QCoro::Task<int> rollbackBatch(ParentImportBatch batch, QString schoolId);

 private:
  Uses m;
};

extern const ParentBulkImportFullResult kEmptyParentImport;

extern const kit::Provider<ParentBulkImportService> parentBulkImportServiceProvider;
