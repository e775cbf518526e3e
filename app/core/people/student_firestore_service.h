#pragma once

#include "core/people/people_batch.h"
#include "core/people/student_import_row.h"
#include "core/people/student_profile.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {
class CollectionReference;
class DocumentReference;
class Firestore;
class Map;
class WriteBatch;
}  // namespace cloud

// One student written by a batch creation, and the row it came from.
struct CreatedStudentRecord {
  QString studentId;
  QString studentIdCode;
  StudentImportRow row;
};

using BulkCreateResult = PeopleBatchResult<CreatedStudentRecord>;

// One event of watchStudents: the school's students sorted by roll number as text, or the error of the
// listening query or of a document that does not read.
struct StudentListFeed {
  QList<StudentProfile> students;
  std::optional<QString> error;
};

// The school's "students" collection in the cloud, the only code that writes it directly. Every id that
// names a document must be one path segment (not empty, no "/", not "." or ".."); another fails the call
// before anything is read or written. Failures of the database reach the caller unless said otherwise.
//
// ID codes: each creation takes its sequence in one transaction with its student write, from a counter
// per school, prefix, year and class code (the last sequence given) together with the codes of the
// students read: the larger of nextSequence over those codes and the counter plus one. Two workstations
// never draw the same code, and a creation that fails draws none.
class StudentFirestoreService {
 public:
  static constexpr const char* kCounterCollection = "student_code_counters";
  // Rows of a batch creation written in one commit (the service takes 500 writes at most in one, and each
  // row may add its class's counter).
  static constexpr int kRowsPerCommit = 200;

  explicit StudentFirestoreService(cloud::Firestore& db) : m_db(db) {}

  // Every student of the school, in the database's order.
  QCoro::Task<QList<StudentProfile>> fetchStudents(QString schoolId) const;
  // The students whose class key is exactly `className` (case and blanks count).
  QCoro::Task<QList<StudentProfile>> fetchByClass(QString schoolId, QString className) const;
  // Every snapshot of the collection while someone listens.
  kit::BroadcastStream<StudentListFeed> watchStudents(QString schoolId) const;

  // Writes schools/{schoolId}/students/{id} (the profile's id, or a new document id) in full, with a
  // fresh student ID code in place of the profile's and "createdAt" as server time; answers the id.
  QCoro::Task<QString> createStudent(QString schoolCodePrefix, StudentProfile profile);
  // Merges toFirestore into the profile's document: its 27 keys are overwritten, nulls included;
  // "createdAt", "importBatchId" and "qrPayload" keep their stored values.
  QCoro::Task<> updateStudent(StudentProfile profile);
  // updateStudent's write, added to a batch that commits it with other writes.
  void addUpdate(cloud::WriteBatch& batch, const StudentProfile& profile);
  // Deletes the document only (the login, photo and other records stay).
  QCoro::Task<> deleteStudent(QString schoolId, QString studentId);

  // One new approved student per row, in order, each with its code, "importBatchId" and "qrPayload".
  // Fails only when the school id is not one or the first read fails; a row that fails becomes the
  // line "Row <n> (<roll number>): <error>" and takes no sequence.
  QCoro::Task<BulkCreateResult> bulkCreateStudents(QString batchId, QList<StudentImportRow> rows,
                                                   QString schoolCodePrefix, QString schoolId);
  // Deletes each student in order; answers how many deletions succeeded (failures are skipped).
  QCoro::Task<int> rollbackImportBatch(QString schoolId, QStringList studentIds);

  // The record a batch row becomes (id empty, status approved, the father's name as parent name, else
  // the mother's).
  static StudentProfile profileOfRow(const StudentImportRow& row, const QString& schoolId,
                                     const QString& studentIdCode);
  // std::invalid_argument naming `what` unless `value` is one path segment.
  static void requireDocumentId(const QString& value, const char* what);

 private:
  cloud::CollectionReference _students(const QString& schoolId) const;

  cloud::Firestore& m_db;
};

extern const kit::Provider<StudentFirestoreService> studentFirestoreServiceProvider;
