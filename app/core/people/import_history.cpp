/*
 * Builds, stores and reads back the records of import batches, kept in a collection under each
 * school. A batch starts as the map from creation, which create writes under a new id; update
 * later writes fields such as those from completion to that id. The caller names the total and
 * id-list fields, so it must pass the same keys to creation and completion.
 */
#include "core/people/import_history.h"

#include "core/cloud/document_reader.h"
#include "core/people/student_firestore_service.h"

namespace ImportHistory {

cloud::CollectionReference collection(cloud::Firestore& db, const QString& schoolId, const QString& name) {
  // The id becomes part of the path, where a slash would point to another collection, so it is
  // checked first.
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  return db.collection(QStringLiteral("schools/") + schoolId + u'/' + name);
}

cloud::Map creation(const QString& schoolId, const std::optional<QString>& importType,
                    const QString& uploadedByUid, const QString& uploadedByName, const QString& fileName,
                    const QString& totalKey, const QString& idsKey) {
  cloud::Map data;
  data.insert("schoolId", schoolId);
  // Without a type the field is left out, not stored as null.
  if (importType) data.insert("importType", *importType);
  data.insert("uploadedByUid", uploadedByUid);
  data.insert("uploadedByName", uploadedByName);
  data.insert("fileName", fileName);
  data.insert(totalKey, 0);
  data.insert("successCount", 0);
  data.insert("failedCount", 0);
  data.insert(idsKey, cloud::Array{});
  return data;
}

QCoro::Task<QString> create(cloud::CollectionReference imports, cloud::Map data) {
  const cloud::DocumentReference ref = imports.doc();
  co_await ref.set(data);
  co_return ref.id();
}

// The arguments are taken by value so that they live in the coroutine while it waits.
QCoro::Task<> update(cloud::CollectionReference imports, QString batchId, cloud::Map fields) {
  StudentFirestoreService::requireDocumentId(batchId, "batch id");
  const cloud::DocumentReference ref = imports.doc(batchId);
  co_await ref.update(fields);
}

cloud::Map completion(const QString& totalKey, int total, int successCount, int failedCount,
                      const QString& idsKey, const QStringList& createdIds, const QStringList& errors) {
  cloud::Map fields;
  fields.insert(totalKey, total);
  fields.insert("successCount", successCount);
  fields.insert("failedCount", failedCount);
  fields.insert(idsKey, textArray(createdIds));
  fields.insert("errors", textArray(errors));
  return fields;
}

Common readCommon(const DocumentReader& in) {
  (void)in.text("schoolId");
  (void)in.text("uploadedByUid");
  (void)in.textList("errors");
  Common common;
  common.uploadedByName = in.text("uploadedByName", QString());
  // creation writes no uploadedAt; without one the field keeps its default.
  if (const std::optional<cloud::Timestamp> at = in.timestamp("uploadedAt"))
    common.uploadedAt = kit::LocalDateTime::fromMicrosSinceEpoch(at->micros);
  common.fileName = in.text("fileName");
  // creation does not write this field either, so a new record reads as not rolled back.
  common.rolledBack = in.boolean("rolledBack").value_or(false);
  return common;
}

}  // namespace ImportHistory
