/*
 * Writes and reads the records of staff and teacher imports. An import creates its batch first and
 * later completes it by id with the counts, the created ids and the errors; reading turns a stored
 * document back into a batch. The keys "totalRecords" and "createdStaffIds" are passed to the
 * ImportHistory helpers for writing and read back by name, so the three methods must spell them
 * alike.
 */
#include "features/staff_management/data/staff_import_history_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"

#include "cloud/cloud_app.h"

const kit::Provider<StaffImportHistoryService> staffImportHistoryServiceProvider{
    "staffImportHistoryServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<StaffImportHistoryService>(ref.read(cloudAppProvider).firestore());
    }};

StaffImportBatch StaffImportBatch::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader in(data);
  const ImportHistory::Common common = ImportHistory::readCommon(in);
  StaffImportBatch batch;
  batch.id = id;
  batch.importType = in.text("importType", QStringLiteral("staff"));
  batch.uploadedByName = common.uploadedByName;
  batch.uploadedAt = common.uploadedAt;
  batch.fileName = common.fileName;
  // The counts are narrowed to int, and a missing one reads as 0.
  batch.totalRecords = static_cast<int>(in.integer("totalRecords").value_or(0));
  batch.successCount = static_cast<int>(in.integer("successCount").value_or(0));
  batch.failedCount = static_cast<int>(in.integer("failedCount").value_or(0));
  batch.createdStaffIds = in.textList("createdStaffIds");
  batch.rolledBack = common.rolledBack;
  return batch;
}

// The strings are taken by value because the coroutine can suspend after the caller's arguments
// are gone.
QCoro::Task<QString> StaffImportHistoryService::createBatch(QString fileName, QString schoolId,
                                                            QString uploadedByName, QString uploadedByUid,
                                                            PersonnelImportKind importType) {
  cloud::Map data =
      ImportHistory::creation(schoolId, personnelImportKindName(importType), uploadedByUid, uploadedByName,
                              fileName, QStringLiteral("totalRecords"), QStringLiteral("createdStaffIds"));
  // The import page offers a rollback only while this is false and the batch has created ids.
  data.insert("rolledBack", false);
  // Filled in by the server when the write is applied, so a wrong device clock does not disturb
  // the history.
  data.insert("uploadedAt", cloud::FieldValue::serverTimestamp());
  // schoolId may be moved only now, after creation() has used it.
  QString id = co_await _create(std::move(schoolId), std::move(data));
  co_return id;
}

QCoro::Task<> StaffImportHistoryService::completeBatch(QString batchId, QStringList createdStaffIds,
                                                       QStringList errors, int failedCount, QString schoolId,
                                                       int successCount, int totalRecords) {
  cloud::Map fields =
      ImportHistory::completion(QStringLiteral("totalRecords"), totalRecords, successCount, failedCount,
                                QStringLiteral("createdStaffIds"), createdStaffIds, errors);
  co_await _update(std::move(schoolId), std::move(batchId), std::move(fields));
}
