/*
 * Keeps the Firestore record of student imports and turns stored records back into
 * StudentImportBatch values. An import first calls createBatch, then hands the returned id to
 * completeBatch with the counts and the created ids. The map keys written by these two are read
 * back by name in fromFirestore, so a key changed on one side must change on the other.
 */
#include "features/student_management/data/student_import_history_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"

#include "cloud/cloud_app.h"

const kit::Provider<StudentImportHistoryService> studentImportHistoryServiceProvider{
    "studentImportHistoryServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<StudentImportHistoryService>(ref.read(cloudAppProvider).firestore());
    }};

StudentImportBatch StudentImportBatch::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader in(data);
  const ImportHistory::Common common = ImportHistory::readCommon(in);
  StudentImportBatch batch;
  batch.id = id;
  batch.uploadedByName = common.uploadedByName;
  batch.uploadedAt = common.uploadedAt;
  batch.fileName = common.fileName;
  // An absent count reads as 0 here, and the cast narrows the stored integer to int.
  batch.totalStudents = static_cast<int>(in.integer("totalStudents").value_or(0));
  batch.successCount = static_cast<int>(in.integer("successCount").value_or(0));
  batch.failedCount = static_cast<int>(in.integer("failedCount").value_or(0));
  batch.createdStudentIds = in.textList("createdStudentIds");
  batch.rolledBack = common.rolledBack;
  return batch;
}

QCoro::Task<QString> StudentImportHistoryService::createBatch(QString fileName, QString schoolId,
                                                              QString uploadedByName, QString uploadedByUid) {
  cloud::Map data =
      ImportHistory::creation(schoolId, std::nullopt, uploadedByUid, uploadedByName, fileName,
                              QStringLiteral("totalStudents"), QStringLiteral("createdStudentIds"));
  data.insert("errors", cloud::Array{});
  data.insert("rolledBack", false);
  data.insert("status", QStringLiteral("in_progress"));
  // Firestore fills this in when the write arrives, so the device's clock has no part in
  // uploadedAt.
  data.insert("uploadedAt", cloud::FieldValue::serverTimestamp());
  // schoolId is moved away here, so the map, which also needs it, has to be built first.
  QString id = co_await _create(std::move(schoolId), std::move(data));
  co_return id;
}

QCoro::Task<> StudentImportHistoryService::completeBatch(QString batchId, QStringList createdStudentIds,
                                                         QStringList errors, int failedCount,
                                                         QString schoolId, int successCount,
                                                         int totalStudents) {
  // The total is stored as the caller gives it; it is not computed from successCount and
  // failedCount.
  cloud::Map fields =
      ImportHistory::completion(QStringLiteral("totalStudents"), totalStudents, successCount, failedCount,
                                QStringLiteral("createdStudentIds"), createdStudentIds, errors);
  fields.insert("status", QStringLiteral("completed"));
  co_await _update(std::move(schoolId), std::move(batchId), std::move(fields));
}
