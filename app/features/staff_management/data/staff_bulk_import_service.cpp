/*
 * Takes staff rows from a picked file to stored staff records, and can undo an import. A file is
 * parsed, its rows are validated locally and by the server, and importRows() then writes in a
 * fixed order: batch, staff, logins, photos, batch completion, audit entry. Each stage is awaited
 * because later ones use its ids and counts. Nothing is caught here, so an exception from any
 * stage passes to the caller.
 */
#include "features/staff_management/data/staff_bulk_import_service.h"

#include "core/audit/audit_log_service.h"
#include "core/functions/cloud_functions_service.h"
#include "core/people/import_file_pick.h"
#include "core/people/import_pipeline.h"
#include "core/people/staff_photo_upload_service.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/data/school_firestore_service.h"
#include "features/staff_management/data/staff_excel_import_service.h"
#include "features/staff_management/data/staff_import_history_service.h"
#include "features/staff_management/data/staff_import_validator.h"

// Copied into the answer when no row is valid; that return comes before createBatch(), so such an
// import leaves no batch behind.
const StaffBulkImportFullResult kEmptyStaffImport = ImportPipeline::noValidRows<StaffBulkImportFullResult>();

// An empty optional means no file was picked, which differs from a file that was parsed and gave
// no rows.
QCoro::Task<std::optional<StaffImportResult>> StaffBulkImportService::pickAndParse(PersonnelImportKind kind) {
  std::optional<PickedImportFile> file = co_await pickImportFile(m.plugins);
  if (!file) co_return std::nullopt;
  auto parse = [kind](const QByteArray& bytes, const QString& name) {
    return StaffExcelImportService::parseBytes(bytes, name, kind);
  };
  StaffImportResult parsed = co_await parseImportFile<StaffImportResult>(std::move(*file), parse);
  co_return parsed;
}

// The arguments are taken by value because the coroutine suspends and may outlast the caller's own
// copies.
QCoro::Task<StaffImportResult> StaffBulkImportService::validateForSchool(PersonnelImportKind kind,
                                                                         QList<StaffImportRow> rows,
                                                                         QString schoolId) {
  // Fetched on every call, so importRows() compares the rows with the staff as it is at import,
  // not as it was at an earlier validation.
  const QList<StaffProfile> existing = co_await m.staff.fetchStaff(schoolId);
  QList<StaffImportRow> validated = StaffImportValidator::applyValidation(rows, existing, kind);
  // The check captures `this`, so the service must live until the server has answered.
  auto check = [this, schoolId](const QVariantList& maps) {
    return m.functions.validateStaffBulkImport(schoolId, maps);
  };
  QList<StaffImportRow> checked = co_await ImportPipeline::withServerErrors(std::move(validated), check);
  StaffImportResult out;
  // Set before copyWith(), which is given only the rows.
  out.kind = kind;
  co_return out.copyWith(std::move(checked));
}

QCoro::Task<StaffBulkImportFullResult> StaffBulkImportService::importRows(QString userName, QString userId,
                                                                          QString fileName, PersonnelImportKind kind,
                                                                          QList<StaffImportRow> rows,
                                                                          QString schoolId) {
  // Taken before the first co_await, so the audit entry names the user who started the import even
  // if the session changes meanwhile.
  const AppUser actor = ImportPipeline::actingUser(m.session(), userName, userId);
  // The rows are validated again here, whatever errors they already carry from an earlier pass.
  const StaffImportResult checked = co_await validateForSchool(kind, std::move(rows), schoolId);
  QList<StaffImportRow> valid = checked.validRows();
  if (valid.isEmpty()) co_return kEmptyStaffImport;
  // The requested kind replaces the one in each row, before the rows are turned into maps or
  // stored.
  for (StaffImportRow& row : valid) row.kind = kind;
  const QVariantList maps = ImportPipeline::validationMaps(valid);
  // This second server check sees only the rows that passed the first. A refusal returns before
  // anything is written.
  const QVariantMap second = co_await m.functions.validateStaffBulkImport(schoolId, maps);
  if (!ImportPipeline::answerValid(second))
    co_return ImportPipeline::refusedByServer<StaffBulkImportFullResult>(static_cast<int>(valid.size()), second);

  const std::optional<School> school = co_await m.schools.getSchool(schoolId);
  const QString prefix = school ? school->codePrefix : QStringLiteral("SCH");
  const QString kindName = personnelImportKindName(kind);
  StaffBulkImportFullResult out;
  // The batch comes first because its id is handed to the staff creation and later names the
  // target of the audit entry.
  const QString batchId = co_await m.history.createBatch(fileName, schoolId, userName, userId, kind);
  out.batchId = batchId;
  out.createResult = co_await m.staff.bulkCreateStaff(batchId, valid, prefix, schoolId);
  // A reference into `out`, so `out` must not be moved from before the last use of `created`.
  const QList<CreatedStaffRecord>& created = out.createResult.records;

  if (!created.isEmpty()) {
    QVariantList logins;
    for (const CreatedStaffRecord& record : created) {
      // Every login map has the same keys; a missing email is sent as an empty QVariant instead of
      // being left out.
      logins << QVariantMap{{"staffId", record.staffId},
                            {"staffIdCode", record.staffIdCode},
                            {"employeeId", record.row.employeeId},
                            {"name", record.row.name},
                            {"mobile", record.row.mobile},
                            {"email", record.row.email ? QVariant(*record.row.email) : QVariant()},
                            {"kind", kindName}};
    }
    const QVariantMap answer = co_await m.functions.provisionStaffBulkImportLogins(schoolId, logins);
    out.provisioned = ImportPipeline::provisionedCount(answer);
  }

  // Built from the created records only, since a photo needs a staff id to be linked to.
  const QList<StaffPhotoAddress> addresses =
      ImportPipeline::photoAddresses<StaffPhotoAddress>(created, &CreatedStaffRecord::staffId);
  // This count goes only into the audit metadata, not into the returned result.
  int photos = 0;
  if (!addresses.isEmpty()) {
    const StaffPhotoUploadResult linked = co_await m.photos.mapPhotosFromUrls(addresses, schoolId);
    photos = linked.uploaded;
  }

  const StaffBulkCreateResult& result = out.createResult;
  const QStringList createdIds = ImportPipeline::createdIds(created, &CreatedStaffRecord::staffId);
  // The total is the number of valid rows: of 10 rows with 2 invalid, the history is given 8, and
  // the 2 are not in the failed count either.
  co_await m.history.completeBatch(batchId, createdIds, result.errors, result.failed, schoolId, result.created,
                                   static_cast<int>(valid.size()));
  const QVariantMap metadata{{"created", result.created},
                             {"failed", result.failed},
                             {"logins", out.provisioned},
                             {"photos", photos},
                             {"kind", kindName}};
  // Only the teacher kind has its own action name; any other kind is logged as staff.
  const QString action = kind == PersonnelImportKind::teacher ? QStringLiteral("bulk_import_teachers")
                                                              : QStringLiteral("bulk_import_staff");
  co_await m.audit.log(action, actor, batchId, QStringLiteral("staff_import"), metadata);
  co_return out;
}

QCoro::Task<int> StaffBulkImportService::rollbackBatch(StaffImportBatch batch, QString schoolId) {
  ImportPipeline::requireSignedIn(m.session());
  // A batch already rolled back, or one that created nobody, gives 0 without touching any store.
  if (batch.rolledBack || batch.createdStaffIds.isEmpty()) co_return 0;
  const int deleted = co_await m.staff.rollbackImportBatch(schoolId, batch.createdStaffIds);
  // Marked only after the deletion has returned: if that throws, the batch stays unmarked and can
  // be rolled back again.
  co_await m.history.markRolledBack(schoolId, batch.id);
  co_await m.functions.rollbackStaffBulkImport(schoolId, batch.id);
  co_return deleted;
}

const kit::Provider<StaffBulkImportService> staffBulkImportServiceProvider{
    "staffBulkImportServiceProvider", [](kit::Ref& ref) {
      // The session is passed as a function and read at each use, so the service sees the current
      // user and not the one at its creation. The lambda holds the container by reference, so the
      // container must outlive the service.
      kit::ProviderContainer& container = ref.container();
      return std::make_shared<StaffBulkImportService>(StaffBulkImportService::Uses{
          ref.read(appPluginsProvider), ref.read(staffFirestoreServiceProvider),
          ref.read(schoolFirestoreServiceProvider), ref.read(cloudFunctionsServiceProvider),
          ref.read(auditLogServiceProvider), ref.read(staffImportHistoryServiceProvider),
          ref.read(staffPhotoUploadServiceProvider),
          [&container] { return container.read(authSessionProvider).state(); }});
    }};
