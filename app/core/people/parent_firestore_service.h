#pragma once

#include "core/people/parent_import_row.h"
#include "core/people/people_batch.h"
#include "core/people/parent_profile.h"
#include "core/people/student_profile.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class StudentFirestoreService;

namespace cloud {
class CollectionReference;
class Firestore;
}  // namespace cloud

// One parent written by a batch creation: its new document, the student it was linked to, its row.
struct CreatedParentRecord {
  QString parentId;
  QString studentId;
  ParentImportRow row;
};

using ParentBulkCreateResult = PeopleBatchResult<CreatedParentRecord>;

// The school's "parents" collection. Every id that names a document must be one path segment; another
// fails the call before anything is read or written.
class ParentFirestoreService {
 public:
  ParentFirestoreService(cloud::Firestore& db, StudentFirestoreService& students)
      : m_db(db), m_students(students) {}

  // The school's parents ordered by name in the database.
  QCoro::Task<QList<ParentProfile>> fetchParents(QString schoolId) const;
  QCoro::Task<> deleteParent(QString schoolId, QString parentId);
  // Deletes each parent in order; answers how many deletions succeeded (failures are skipped).
  QCoro::Task<int> rollbackImportBatch(QString schoolId, QStringList parentIds);

  // One new parent document per row, linked to the student the row names, whose parent name, mobile and
  // (when the row has one) e-mail take the row's. A row's parent document and its student's update are
  // one commit: a row is written whole or not at all. Fails, writing nothing, only when the students
  // cannot be read; a row that fails becomes the line "Row <n>: <error>" ("Row <n>: Student not found").
  QCoro::Task<ParentBulkCreateResult> bulkCreateParents(QString batchId, QList<ParentImportRow> rows,
                                                        QString schoolId);

  // The student a row names, in list order: the first whose admission number equals the row's, else whose
  // ID code does, else whose roll number does (case ignored; an empty reference is skipped).
  static std::optional<qsizetype> matchingStudent(const QList<StudentProfile>& students,
                                                  const ParentImportRow& row);

 private:
  cloud::CollectionReference _parents(const QString& schoolId) const;

  cloud::Firestore& m_db;
  StudentFirestoreService& m_students;
};

extern const kit::Provider<ParentFirestoreService> parentFirestoreServiceProvider;
