#pragma once

#include "core/people/import_history.h"
#include "kit/date_time.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// One recorded student import, as the history lists it. The ids of the created students are what a
// rollback deletes.
struct StudentImportBatch {
  QString id;
  QString uploadedByName;
  std::optional<kit::LocalDateTime> uploadedAt;
  std::optional<QString> fileName;
  int totalStudents = 0;
  int successCount = 0;
  int failedCount = 0;
  QStringList createdStudentIds;
  bool rolledBack = false;

  // Missing keys take their defaults; a key of another type throws std::invalid_argument.
  static StudentImportBatch fromFirestore(const QString& id, const cloud::Map& data);
};

using StudentImportHistoryFeed = ImportHistoryFeed<StudentImportBatch>;

// The school's "student_imports": one batch per import that got past validation, created in progress,
// completed with its counts and ids, and marked when rolled back. Failed writes reach the caller.
class StudentImportHistoryService : public ImportHistoryStore<StudentImportBatch> {
 public:
  explicit StudentImportHistoryService(cloud::Firestore& db)
      : ImportHistoryStore(db, QStringLiteral("student_imports")) {}

  // The new batch's id, once its document (zero counts, "in_progress", the server's time) is written.
  QCoro::Task<QString> createBatch(QString fileName, QString schoolId, QString uploadedByName,
                                   QString uploadedByUid);
  // Sets the counts, ids, errors and "completed"; fails when the batch does not exist.
  QCoro::Task<> completeBatch(QString batchId, QStringList createdStudentIds, QStringList errors,
                              int failedCount, QString schoolId, int successCount, int totalStudents);
};

extern const kit::Provider<StudentImportHistoryService> studentImportHistoryServiceProvider;
