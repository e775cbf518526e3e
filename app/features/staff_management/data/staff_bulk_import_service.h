#pragma once

#include "core/auth/session/auth_session_notifier.h"
#include "core/people/staff_firestore_service.h"
#include "core/people/staff_import_row.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppPlugins;
class AuditLogService;
class CloudFunctionsService;
class SchoolFirestoreService;
class StaffImportHistoryService;
class StaffPhotoUploadService;
struct StaffImportBatch;

// What a teacher or staff import did: the records written, the history batch (none when nothing was
// recorded) and the logins the server made.
struct StaffBulkImportFullResult {
  StaffBulkCreateResult createResult;
  std::optional<QString> batchId;
  int provisioned = 0;
};

// The teacher and staff import as the import page drives it; the student import's steps, with the kind
// of personnel carried through the checks, the batch, the records, the logins and the audit entry.
class StaffBulkImportService {
 public:
  struct Uses {
    const AppPlugins& plugins;
    StaffFirestoreService& staff;
    SchoolFirestoreService& schools;
    CloudFunctionsService& functions;
    AuditLogService& audit;
    StaffImportHistoryService& history;
    StaffPhotoUploadService& photos;
    std::function<AuthSessionState()> session;
  };
  explicit StaffBulkImportService(Uses uses) : m(std::move(uses)) {}

  // The picked .xlsx, .xls or .csv file parsed into rows of `kind`; none when the pick is cancelled or
  // the file is empty. A file that cannot be read fails with ImportFileError.
  QCoro::Task<std::optional<StaffImportResult>> pickAndParse(PersonnelImportKind kind);

  // The rows checked against the school's staff (the cached list when the read fails), then by the
  // server; a server error that names "Row <n>" is added to that row. The result carries the kind.
  QCoro::Task<StaffImportResult> validateForSchool(PersonnelImportKind kind, QList<StaffImportRow> rows,
                                                   QString schoolId);
  // As the student import: a second server check, then batch, records, logins, photos, completion and
  // the audit entry ("bulk_import_teachers" or "bulk_import_staff").
  QCoro::Task<StaffBulkImportFullResult> importRows(QString userName, QString userId, QString fileName,
                                                    PersonnelImportKind kind, QList<StaffImportRow> rows,
                                                    QString schoolId);
  // Deletes the batch's staff (their logins first), marks the batch and tells the server; answers how many
  // were deleted. A batch already rolled back, or without ids, does nothing.
  QCoro::Task<int> rollbackBatch(StaffImportBatch batch, QString schoolId);

 private:
  Uses m;
};

extern const StaffBulkImportFullResult kEmptyStaffImport;

extern const kit::Provider<StaffBulkImportService> staffBulkImportServiceProvider;
