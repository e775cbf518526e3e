/*
 * Takes a student import from the picked file to a finished batch, and undoes one. The import
 * repeats the whole validation on the rows it is handed, so it relies on no earlier result. Two
 * gates, no valid row and a refusal by the server, end it before the batch is created. After that
 * each result feeds later steps: the batch id goes into creating the students, the created records
 * into logins and photos, and the counts into the history and the audit entry. The service keeps
 * no progress between calls.
 */
#include "features/student_management/data/student_bulk_import_service.h"

#include "core/audit/audit_log_service.h"
#include "core/functions/cloud_functions_service.h"
#include "core/people/import_file_pick.h"
#include "core/people/import_pipeline.h"
#include "core/people/student_photo_upload_service.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/data/school_firestore_service.h"
#include "features/student_management/data/student_excel_import_service.h"
#include "features/student_management/data/student_import_history_service.h"
#include "features/student_management/data/student_import_validator.h"

// Built once at start-up; importRows returns a copy of it.
const BulkImportFullResult kEmptyStudentImport = ImportPipeline::noValidRows<BulkImportFullResult>();

QCoro::Task<std::optional<StudentImportResult>> StudentBulkImportService::pickAndParse() {
  std::optional<PickedImportFile> file = co_await pickImportFile(m.plugins);
  if (!file) co_return std::nullopt;
  StudentImportResult parsed =
      co_await parseImportFile<StudentImportResult>(std::move(*file), &StudentExcelImportService::parseBytes);
  co_return parsed;
}

QCoro::Task<StudentImportResult> StudentBulkImportService::validateForSchool(QList<StudentImportRow> rows,
                                                                             QString schoolId) {
  // importRows comes through here again, so a student added between the page's check and the
  // import is among those the rows are compared with.
  const QList<StudentProfile> existing = co_await m.students.fetchStudents(schoolId);
  QList<StudentImportRow> validated = StudentImportValidator::applyValidation(rows, existing);
  // The lambda lives in this coroutine's frame until the awaited call below has finished.
  auto check = [this, schoolId](const QVariantList& maps) {
    return m.functions.validateBulkImport(schoolId, maps);
  };
  QList<StudentImportRow> checked = co_await ImportPipeline::withServerErrors(std::move(validated), check);
  co_return StudentImportResult{}.copyWith(std::move(checked));
}

QCoro::Task<BulkImportFullResult> StudentBulkImportService::importRows(QString userName, QString userId,
                                                                       QString fileName,
                                                                       QList<StudentImportRow> rows,
                                                                       QString schoolId) {
  // The actor is settled before the first await, so a session that changes during the import does
  // not alter whom the audit entry names.
  const AppUser actor = ImportPipeline::actingUser(m.session(), userName, userId);
  const StudentImportResult checked = co_await validateForSchool(std::move(rows), schoolId);
  const QList<StudentImportRow> valid = checked.validRows();
  if (valid.isEmpty()) co_return kEmptyStudentImport;
  const QVariantList maps = ImportPipeline::validationMaps(valid);
  // Only rows that passed so far are sent, and the answer counts for the whole set: when 40 valid
  // rows are refused, the result is built with 40 and none of them is written.
  const QVariantMap second = co_await m.functions.validateBulkImport(schoolId, maps);
  if (!ImportPipeline::answerValid(second))
    co_return ImportPipeline::refusedByServer<BulkImportFullResult>(static_cast<int>(valid.size()), second);

  const std::optional<School> school = co_await m.schools.getSchool(schoolId);
  // Only a school that is not found falls back to "SCH", and the import goes on.
  const QString prefix = school ? school->codePrefix : QStringLiteral("SCH");
  BulkImportFullResult out;
  // The batch comes first because the students are created under its id. It is completed only when
  // every step in between returns normally.
  const QString batchId = co_await m.history.createBatch(fileName, schoolId, userName, userId);
  out.batchId = batchId;
  out.createResult = co_await m.students.bulkCreateStudents(batchId, valid, prefix, schoolId);
  // A reference into `out`, so createResult must not be replaced while the steps below use it.
  const QList<CreatedStudentRecord>& created = out.createResult.records;

  if (!created.isEmpty()) {
    QVariantList logins;
    // Built from the created records and not from `valid`, so a row that failed to be written gets
    // no login.
    for (const CreatedStudentRecord& record : created) {
      logins << QVariantMap{{"studentId", record.studentId},
                            {"studentIdCode", record.studentIdCode},
                            {"name", record.row.name},
                            {"className", record.row.className},
                            {"dateOfBirth", record.row.dateOfBirth},
                            {"parentMobile", record.row.parentMobile}};
    }
    const QVariantMap answer = co_await m.functions.provisionBulkImportLogins(schoolId, logins);
    out.provisioned = ImportPipeline::provisionedCount(answer);
  }

  const QList<StudentPhotoAddress> addresses =
      ImportPipeline::photoAddresses<StudentPhotoAddress>(created, &CreatedStudentRecord::studentId);
  if (!addresses.isEmpty()) {
    const PhotoUploadResult linked = co_await m.photos.mapPhotosFromUrls(addresses, schoolId);
    // Counts uploads, not addresses: 5 addresses with 3 uploaded give 3. Without addresses it
    // stays 0.
    out.photos = linked.uploaded;
  }

  const BulkCreateResult& result = out.createResult;
  const QStringList createdIds = ImportPipeline::createdIds(created, &CreatedStudentRecord::studentId);
  // Also runs when no student was created, which closes the batch with an empty id list. If 2 of
  // 40 valid rows fail, it receives 38 created, 2 failed and a total of 40.
  co_await m.history.completeBatch(batchId, createdIds, result.errors, result.failed, schoolId, result.created,
                                   static_cast<int>(valid.size()));
  const QVariantMap metadata{
      {"created", result.created}, {"failed", result.failed}, {"logins", out.provisioned}, {"photos", out.photos}};
  co_await m.audit.log(QStringLiteral("bulk_import_students"), actor, batchId, QStringLiteral("student_import"),
                       metadata);
  co_return out;
}

QCoro::Task<int> StudentBulkImportService::rollbackBatch(StudentImportBatch batch, QString schoolId) {
  // Stands before the early return, so the session is required even for a batch with nothing to
  // undo.
  ImportPipeline::requireSignedIn(m.session());
  if (batch.rolledBack || batch.createdStudentIds.isEmpty()) co_return 0;
  // Deleting comes before marking: if it throws, the batch stays unmarked and a later call can try
  // again.
  const int deleted = co_await m.students.rollbackImportBatch(schoolId, batch.createdStudentIds);
  co_await m.history.markRolledBack(schoolId, batch.id);
  co_await m.functions.rollbackBulkImport(schoolId, batch.id);
  co_return deleted;
}

const kit::Provider<StudentBulkImportService> studentBulkImportServiceProvider{
    "studentBulkImportServiceProvider", [](kit::Ref& ref) {
      // The other services are read once here, but the session is read through the container at
      // each call, so a later sign-in or sign-out is seen. The container must outlive the service.
      kit::ProviderContainer& container = ref.container();
      return std::make_shared<StudentBulkImportService>(StudentBulkImportService::Uses{
          ref.read(appPluginsProvider), ref.read(studentFirestoreServiceProvider),
          ref.read(schoolFirestoreServiceProvider), ref.read(cloudFunctionsServiceProvider),
          ref.read(auditLogServiceProvider), ref.read(studentImportHistoryServiceProvider),
          ref.read(studentPhotoUploadServiceProvider),
          [&container] { return container.read(authSessionProvider).state(); }});
    }};
