#pragma once

#include "core/people/import_history.h"
#include "kit/date_time.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// One recorded parent import, as the history lists it.
struct ParentImportBatch {
  QString id;
  QString uploadedByName;
  std::optional<kit::LocalDateTime> uploadedAt;
  std::optional<QString> fileName;
  int totalRecords = 0;
  int successCount = 0;
  QStringList createdParentIds;
  bool rolledBack = false;

  // Missing keys take their defaults; a key of another type throws std::invalid_argument.
  static ParentImportBatch fromFirestore(const QString& id, const cloud::Map& data);
};

using ParentImportHistoryFeed = ImportHistoryFeed<ParentImportBatch>;

// The school's "parent_imports": one batch per import that got past validation, completed with its counts
// and ids, and marked when rolled back. Failed writes reach the caller.
class ParentImportHistoryService : public ImportHistoryStore<ParentImportBatch> {
 public:
  explicit ParentImportHistoryService(cloud::Firestore& db)
      : ImportHistoryStore(db, QStringLiteral("parent_imports")) {}

  // The new batch's id, once its document (zero counts, the server's time) is written.
  QCoro::Task<QString> createBatch(QString fileName, QString schoolId, QString uploadedByName,
                                   QString uploadedByUid);
  // Sets the counts, ids and errors; fails when the batch does not exist.
  QCoro::Task<> completeBatch(QString batchId, QStringList createdParentIds, QStringList errors,
                              int failedCount, QString schoolId, int successCount, int totalRecords);
};

extern const kit::Provider<ParentImportHistoryService> parentImportHistoryServiceProvider;
