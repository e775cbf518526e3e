/*
 * Carries a parent import from the picked file to the stored records, and takes one back.
 * pickAndParse gives the rows, validateForSchool puts the local errors and then the server's on
 * them, and importRows runs that validation again itself, so it doesn't depend on an earlier check
 * by the caller. From there the order is fixed: history batch, parents, logins, batch completion,
 * audit entry. The batch id made first ties the parents, the completion and the audit together,
 * and the ids stored at completion are what rollbackBatch later deletes by.
 */
#include "features/parent_management/data/parent_bulk_import_service.h"

#include "core/audit/audit_log_service.h"
#include "core/functions/cloud_functions_service.h"
#include "core/people/import_checks.h"
#include "core/people/import_file_pick.h"
#include "core/people/import_pipeline.h"
#include "core/people/student_firestore_service.h"
#include "core/platform/app_plugins.h"
#include "features/parent_management/data/parent_excel_import_service.h"
#include "features/parent_management/data/parent_import_history_service.h"
#include "features/parent_management/data/parent_import_validator.h"

#include <QSet>

const ParentBulkImportFullResult kEmptyParentImport = ImportPipeline::noValidRows<ParentBulkImportFullResult>();

QCoro::Task<std::optional<ParentImportResult>> ParentBulkImportService::pickAndParse() {
  std::optional<PickedImportFile> file = co_await pickImportFile(m.plugins);
  if (!file) co_return std::nullopt;
  // The reader holds no state, so a copy of it parses on the worker.
  auto parse = [reader = m.reader](const QByteArray& bytes, const QString& name) {
    // Runs on the worker, so it may use nothing but the captured copy and its arguments.
    return reader.parseBytes(bytes, name);
  };
  ParentImportResult parsed = co_await parseImportFile<ParentImportResult>(std::move(*file), parse);
  co_return parsed;
}

QCoro::Task<ParentImportResult> ParentBulkImportService::validateForSchool(QList<ParentImportRow> rows,
                                                                           QString schoolId) {
  const QList<StudentProfile> students = co_await m.students.fetchStudents(schoolId);
  const QList<ParentProfile> parents = co_await m.parents.fetchParents(schoolId);
  QSet<QString> mobiles;
  // The validator puts a row's mobile through the same ImportChecks::digits before it looks it up
  // here, so both sides must keep that one form or registered numbers would go unnoticed.
  for (const ParentProfile& parent : parents) mobiles.insert(ImportChecks::digits(parent.mobile));
  QList<ParentImportRow> validated = m.validator.applyValidation(rows, mobiles, students);
  // The lambda holds `this` and is used across a suspension, so the service has to live until the
  // check has finished.
  auto check = [this, schoolId](const QVariantList& maps) {
    return m.functions.validateParentBulkImport(schoolId, maps);
  };
  QList<ParentImportRow> checked = co_await ImportPipeline::withServerErrors(std::move(validated), check);
  co_return ParentImportResult{}.copyWith(std::move(checked));
}

QCoro::Task<ParentBulkImportFullResult> ParentBulkImportService::importRows(QString userName, QString userId,
                                                                            QString fileName,
                                                                            QList<ParentImportRow> rows,
                                                                            QString schoolId) {
  // The session is read before the first co_await, so the audit entry follows the session as it
  // was when the import began.
  const AppUser actor = ImportPipeline::actingUser(m.session(), userName, userId);
  const ParentImportResult checked = co_await validateForSchool(std::move(rows), schoolId);
  const QList<ParentImportRow> valid = checked.validRows();
  // Leaves before createBatch, so an import without a valid row makes no history batch and no
  // audit entry.
  if (valid.isEmpty()) co_return kEmptyParentImport;

  ParentBulkImportFullResult out;
  const QString batchId = co_await m.history.createBatch(fileName, schoolId, userName, userId);
  out.batchId = batchId;
  out.createResult = co_await m.parents.bulkCreateParents(batchId, valid, schoolId);
  // A reference into `out`, which therefore must not be moved or given a new createResult until
  // the ids below have been taken.
  const QList<CreatedParentRecord>& created = out.createResult.records;

  QVariantList logins;
  for (const CreatedParentRecord& record : created) {
    logins << QVariantMap{{"parentId", record.parentId},
                          {"studentId", record.studentId},
                          {"name", record.row.parentName},
                          {"mobile", record.row.mobile},
                          {"relation", record.row.relation}};
  }
  // With no parent created the server isn't called and `provisioned` stays 0.
  if (!logins.isEmpty()) {
    const QVariantMap answer = co_await m.functions.provisionParentBulkImportLogins(schoolId, logins);
    out.provisioned = ImportPipeline::provisionedCount(answer);
  }

  const ParentBulkCreateResult& result = out.createResult;
  const QStringList createdIds = ImportPipeline::createdIds(created, &CreatedParentRecord::parentId);
  // The total is the count of valid rows, not of the rows handed in: of 10 rows with 3 in error,
  // the batch records 7.
  co_await m.history.completeBatch(batchId, createdIds, result.errors, result.failed, schoolId, result.created,
                                   static_cast<int>(valid.size()));
  const QVariantMap metadata{{"created", result.created}, {"failed", result.failed}, {"logins", out.provisioned}};
  co_await m.audit.log(QStringLiteral("bulk_import_parents"), actor, batchId, QStringLiteral("parent_import"),
                       metadata);
  co_return out;
}

QCoro::Task<int> ParentBulkImportService::rollbackBatch(ParentImportBatch batch, QString schoolId) {
  ImportPipeline::requireSignedIn(m.session());
  // A batch already rolled back, or one without stored ids, answers 0 and nothing is deleted,
  // marked or sent.
  if (batch.rolledBack || batch.createdParentIds.isEmpty()) co_return 0;
  // The deletion comes before the mark: if it throws, the batch stays unmarked and the rollback
  // can be started again.
  const int deleted = co_await m.parents.rollbackImportBatch(schoolId, batch.createdParentIds);
  co_await m.history.markRolledBack(schoolId, batch.id);
  co_await m.functions.rollbackParentBulkImport(schoolId, batch.id);
  co_return deleted;
}

const kit::Provider<ParentBulkImportService> parentBulkImportServiceProvider{
    "parentBulkImportServiceProvider", [](kit::Ref& ref) {
      // The container is captured by reference and asked at each call, so the service sees the
      // present session, not the one at its creation; the container must outlive it.
      kit::ProviderContainer& container = ref.container();
      return std::make_shared<ParentBulkImportService>(ParentBulkImportService::Uses{
          ref.read(appPluginsProvider), ref.read(parentFirestoreServiceProvider),
          ref.read(studentFirestoreServiceProvider), ref.read(cloudFunctionsServiceProvider),
          ref.read(auditLogServiceProvider), ref.read(parentImportHistoryServiceProvider),
          ref.read(parentExcelImportServiceProvider), ref.read(parentImportValidatorProvider),
          [&container] { return container.read(authSessionProvider).state(); }});
    }};
