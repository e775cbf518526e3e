/*
 * Translates between parent import batches and their documents. An import calls createBatch before
 * it writes parents and completeBatch after, with the id the first call returned; fromFirestore
 * reads the same document back for the history. The key names used for writing and reading have to
 * stay the same on both sides.
 */
#include "features/parent_management/data/parent_import_history_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"

#include "cloud/cloud_app.h"

const kit::Provider<ParentImportHistoryService> parentImportHistoryServiceProvider{
    "parentImportHistoryServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<ParentImportHistoryService>(ref.read(cloudAppProvider).firestore());
    }};

// The fields shared with other imports come through ImportHistory::readCommon, the rest are read
// here. An absent count becomes 0, so a document without counts can still be listed.
ParentImportBatch ParentImportBatch::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader in(data);
  const ImportHistory::Common common = ImportHistory::readCommon(in);
  ParentImportBatch batch;
  batch.id = id;
  batch.uploadedByName = common.uploadedByName;
  batch.uploadedAt = common.uploadedAt;
  batch.fileName = common.fileName;
  batch.totalRecords = static_cast<int>(in.integer("totalRecords").value_or(0));
  batch.successCount = static_cast<int>(in.integer("successCount").value_or(0));
  (void)in.integer("failedCount");  // written and type-checked, but the history shows no failures
  batch.createdParentIds = in.textList("createdParentIds");
  batch.rolledBack = common.rolledBack;
  return batch;
}

QCoro::Task<QString> ParentImportHistoryService::createBatch(QString fileName, QString schoolId,
                                                             QString uploadedByName, QString uploadedByUid) {
  cloud::Map data =
      ImportHistory::creation(schoolId, std::nullopt, uploadedByUid, uploadedByName, fileName,
                              QStringLiteral("totalRecords"), QStringLiteral("createdParentIds"));
  // Written out from the start, so the document holds the flag before any rollback.
  data.insert("rolledBack", false);
  // A placeholder the server fills in when it stores the document, so the device's clock has no
  // part in it.
  data.insert("uploadedAt", cloud::FieldValue::serverTimestamp());
  QString id = co_await _create(std::move(schoolId), std::move(data));
  co_return id;
}

QCoro::Task<> ParentImportHistoryService::completeBatch(QString batchId, QStringList createdParentIds,
                                                        QStringList errors, int failedCount, QString schoolId,
                                                        int successCount, int totalRecords) {
  // The two key names must match those in createBatch and fromFirestore; otherwise the history
  // would go on showing the values from creation.
  cloud::Map fields =
      ImportHistory::completion(QStringLiteral("totalRecords"), totalRecords, successCount, failedCount,
                                QStringLiteral("createdParentIds"), createdParentIds, errors);
  co_await _update(std::move(schoolId), std::move(batchId), std::move(fields));
}
