#pragma once

#include "core/people/import_history.h"
#include "core/people/staff_import_row.h"
#include "kit/date_time.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// One recorded teacher or staff import, as the history lists it.
struct StaffImportBatch {
  QString id;
  QString importType = QStringLiteral("staff");  // "teacher" or "staff"
  QString uploadedByName;
  std::optional<kit::LocalDateTime> uploadedAt;
  std::optional<QString> fileName;
  int totalRecords = 0;
  int successCount = 0;
  int failedCount = 0;
  QStringList createdStaffIds;
  bool rolledBack = false;

  // Missing keys take their defaults; a key of another type throws std::invalid_argument.
  static StaffImportBatch fromFirestore(const QString& id, const cloud::Map& data);
};

using StaffImportHistoryFeed = ImportHistoryFeed<StaffImportBatch>;

// The school's "staff_imports", teachers and staff together: one batch per import that got past
// validation, completed with its counts and ids, and marked when rolled back. Failed writes reach the caller.
class StaffImportHistoryService : public ImportHistoryStore<StaffImportBatch> {
 public:
  explicit StaffImportHistoryService(cloud::Firestore& db)
      : ImportHistoryStore(db, QStringLiteral("staff_imports")) {}

  // The new batch's id, once its document (zero counts, the kind's name, the server's time) is written.
  QCoro::Task<QString> createBatch(QString fileName, QString schoolId, QString uploadedByName,
                                   QString uploadedByUid, PersonnelImportKind importType);
  // Sets the counts, ids and errors; fails when the batch does not exist.
  QCoro::Task<> completeBatch(QString batchId, QStringList createdStaffIds, QStringList errors,
                              int failedCount, QString schoolId, int successCount, int totalRecords);
};

extern const kit::Provider<StaffImportHistoryService> staffImportHistoryServiceProvider;
