/*
 * Reads, deletes and bulk-creates the parent documents of a school, and links each imported parent
 * to a student. The bulk creation loads the students once, matches every row against that list in
 * memory and commits row by row, so earlier rows stay stored when a later one fails. The list is
 * kept in step with each commit. The ids collected in the result are what a later rollback can
 * delete.
 */
#include "core/people/parent_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/people/student_firestore_service.h"
#include "kit/async.h"

#include <functional>

namespace {

std::optional<qsizetype> firstStudentWith(const QList<StudentProfile>& students, const QString& wanted,
                                          QString StudentProfile::*field) {
  // An empty reference must not be compared, or it would match the first student whose own field
  // is empty.
  if (wanted.isEmpty()) return std::nullopt;
  for (qsizetype i = 0; i < students.size(); ++i) {
    if (QString::compare(students[i].*field, wanted, Qt::CaseInsensitive) == 0) return i;
  }
  return std::nullopt;
}

}  // namespace

cloud::CollectionReference ParentFirestoreService::_parents(const QString& schoolId) const {
  // The id is checked before it is joined into the path, since a slash in it would point to
  // another collection.
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  return m_db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/parents"));
}

QCoro::Task<QList<ParentProfile>> ParentFirestoreService::fetchParents(QString schoolId) const {
  // Firestore leaves documents without a "name" field out of a query ordered by it.
  const cloud::Query byName = _parents(schoolId).orderBy(QStringLiteral("name"));
  const cloud::QuerySnapshot snapshot = co_await byName.get();
  QList<ParentProfile> parents;
  parents.reserve(snapshot.size());
  for (const cloud::DocumentSnapshot& doc : snapshot.docs())
    parents << ParentProfile::fromFirestore(doc.data());
  co_return parents;
}

QCoro::Task<> ParentFirestoreService::deleteParent(QString schoolId, QString parentId) {
  const cloud::CollectionReference parents = _parents(schoolId);
  StudentFirestoreService::requireDocumentId(parentId, "parent id");
  co_await parents.doc(parentId).remove();
}

QCoro::Task<int> ParentFirestoreService::rollbackImportBatch(QString schoolId, QStringList parentIds) {
  // The lambda may hold schoolId by reference because this coroutine's frame keeps it alive until
  // the awaited deletions end.
  co_return co_await countedDeletions(
      std::move(parentIds), [this, &schoolId](const QString& id) { return deleteParent(schoolId, id); });
}

// The fields are tried one after the other over the whole list. If the admission number fits the
// student at index 4 and the ID code the one at index 0, the answer is 4.
std::optional<qsizetype> ParentFirestoreService::matchingStudent(const QList<StudentProfile>& students,
                                                                 const ParentImportRow& row) {
  if (auto i = firstStudentWith(students, row.studentAdmissionNumber, &StudentProfile::admissionNumber))
    return i;
  if (auto i = firstStudentWith(students, row.studentIdCode.value_or(QString()), &StudentProfile::studentIdCode))
    return i;
  return firstStudentWith(students, row.studentRollNumber.value_or(QString()), &StudentProfile::rollNumber);
}

QCoro::Task<ParentBulkCreateResult> ParentFirestoreService::bulkCreateParents(QString batchId,
                                                                              QList<ParentImportRow> rows,
                                                                              QString schoolId) {
  const cloud::CollectionReference parents = _parents(schoolId);
  // This read stands outside the try block, so its failure ends the whole call before any row is
  // written.
  QList<StudentProfile> students = co_await m_students.fetchStudents(schoolId);
  ParentBulkCreateResult result;
  for (const ParentImportRow& row : rows) {
    const std::optional<qsizetype> match = matchingStudent(students, row);
    if (!match) {
      result.fail(QStringLiteral("Row ") + QString::number(row.rowIndex) +
                  QStringLiteral(": Student not found"));
      continue;
    }
    std::optional<QString> failure;
    // Each row has its own try block, so an exception becomes that row's error line and the loop
    // goes on.
    try {
      ParentProfile parent;
      parent.schoolId = schoolId;
      parent.name = row.parentName.trimmed();
      parent.mobile = row.mobile.trimmed();
      parent.relation = row.relation.trimmed();
      parent.email = row.email;
      parent.address = row.address;
      parent.occupation = row.occupation;
      parent.alternateMobile = row.alternateMobile;
      parent.childIds = {students[*match].id};
      parent.importBatchId = batchId;
      cloud::Map data = parent.toFirestore();
      data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());

      StudentProfile::Changes changes;
      changes.parentName = row.parentName;
      changes.parentMobile = row.mobile;
      // A blank e-mail cell is no e-mail: the student keeps the one it has.
      if (row.email && !row.email->isEmpty()) changes.parentEmail = row.email;
      const StudentProfile updated = students[*match].copyWith(changes);

      // doc() without an id picks a fresh one locally and writes nothing, so the id is known
      // before the commit.
      const cloud::DocumentReference target = parents.doc();
      cloud::WriteBatch batch = m_db.batch();
      batch.set(target, data);
      // The student's update joins the same batch as the new parent, so neither can be stored
      // without the other.
      m_students.addUpdate(batch, updated);
      // The commit has to come before the two steps below: when it throws, the list in memory
      // keeps the student as stored and the row is not counted as created.
      co_await batch.commit();
      // Later rows for the same student continue from what is stored now.
      students[*match] = updated;
      result.add(CreatedParentRecord{target.id(), updated.id, row});
    } catch (...) {
      failure = kit::describeException(std::current_exception());
    }
    if (failure) {
      result.fail(QStringLiteral("Row ") + QString::number(row.rowIndex) + QStringLiteral(": ") + *failure);
    }
  }
  co_return result;
}

const kit::Provider<ParentFirestoreService> parentFirestoreServiceProvider{
    "parentFirestoreServiceProvider", [](kit::Ref& ref) {
      // The service keeps references to both objects, so they must outlive it.
      return std::make_shared<ParentFirestoreService>(ref.read(cloudAppProvider).firestore(),
                                                      ref.read(studentFirestoreServiceProvider));
    }};
