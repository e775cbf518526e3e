#include "core/people/student_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/people/student_id_generator.h"
#include "kit/async.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The counter's document id: the code's head without its last "-", escaped so that any prefix stays
// one path segment ("SCH2025-08").
QString studentCounterId(const QString& classCode, const QString& prefix, int year) {
  const QString head =
      StudentIdGenerator::generate(classCode, prefix, 0, year).section(QLatin1Char('-'), 0, -2);
  return QString::fromLatin1(QUrl::toPercentEncoding(head));
}

// The codes a creation continues from. A code that is not a text counts as none: one malformed
// document must not stop every creation in the school.
QStringList studentCodesOf(const cloud::QuerySnapshot& snapshot) {
  QStringList codes;
  codes.reserve(snapshot.size());
  for (const cloud::DocumentSnapshot& doc : snapshot.docs())
    codes << doc.data().value("studentIdCode").toString();
  return codes;
}

void sortByRollNumber(QList<StudentProfile>& students) {
  std::stable_sort(students.begin(), students.end(), [](const StudentProfile& a, const StudentProfile& b) {
    return a.rollNumber < b.rollNumber;
  });
}

// A document without "schoolId" belongs to the school it was read from: with the record's own default
// ("school_001") a later update would be written into another school.
QList<StudentProfile> studentsOf(const cloud::QuerySnapshot& snapshot, const QString& schoolId) {
  QList<StudentProfile> students;
  students.reserve(snapshot.size());
  for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
    StudentProfile p = StudentProfile::fromFirestore(doc.id(), doc.data());
    const cloud::Value* stored = doc.data().find(QStringLiteral("schoolId"));
    if (!stored || stored->isNull()) p.schoolId = schoolId;
    students << std::move(p);
  }
  return students;
}

// A student to write with a code drawn in the same transaction: its fields without the code, its class
// code and year, and nextSequence over the codes its writer read.
struct StudentWithoutCode {
  cloud::DocumentReference target;
  cloud::Map data;
  QString classCode;
  int year = 0;
  int listNext = 1;
  bool withQrPayload = false;  // "qrPayload" carries the code too
};

// Writes the students in one transaction, each with the next code of its class and year: the larger of
// its listNext and its counter plus one. The counters it advanced are written in the same commit. Answers
// each student's sequence; nothing is written when anything fails.
QCoro::Task<std::vector<int>> writeStudentsWithCodes(cloud::Firestore& db, QString schoolId, QString prefix,
                                                     std::vector<StudentWithoutCode> pending) {
  const cloud::CollectionReference counters =
      db.collection(QStringLiteral("schools/") + schoolId + QLatin1Char('/') +
                    QLatin1String(StudentFirestoreService::kCounterCollection));
  std::vector<int> sequences;
  // Built before the await: GCC 12 cannot await an expression that holds a braced list.
  std::function<QCoro::Task<>(cloud::Transaction&)> draw = [&](cloud::Transaction& tx) -> QCoro::Task<> {
    sequences.clear();
    std::map<QString, qint64> last;
    for (const StudentWithoutCode& p : pending) {
      const QString id = studentCounterId(p.classCode, prefix, p.year);
      if (last.count(id)) continue;
      const cloud::DocumentSnapshot counter = co_await tx.get(counters.doc(id));
      // A counter that is no whole number fails the creation: guessing would repeat codes.
      last[id] = DocumentReader(counter.data()).integer(QStringLiteral("lastSequence")).value_or(0);
    }
    for (const StudentWithoutCode& p : pending) {
      qint64& given = last[studentCounterId(p.classCode, prefix, p.year)];
      const int sequence = static_cast<int>(std::max<qint64>(p.listNext, given + 1));
      given = sequence;
      const QString code = StudentIdGenerator::generate(p.classCode, prefix, sequence, p.year);
      cloud::Map written = p.data;
      written.insert(QStringLiteral("studentIdCode"), code);
      if (p.withQrPayload) written.insert(QStringLiteral("qrPayload"), code);
      tx.set(p.target, written);
      sequences.push_back(sequence);
    }
    for (const auto& [id, sequence] : last) {
      const cloud::Map counted{{"lastSequence", sequence}};
      tx.set(counters.doc(id), counted);
    }
  };
  co_await db.runTransaction(draw);
  co_return sequences;
}

}  // namespace

void StudentFirestoreService::requireDocumentId(const QString& value, const char* what) {
  // An id with a slash, or none, would address another document than the one it names.
  if (value.isEmpty() || value.contains(QLatin1Char('/')) || value == QLatin1String(".") ||
      value == QLatin1String("..")) {
    throw std::invalid_argument(std::string("Not a valid ") + what + ": \"" + value.toStdString() + "\"");
  }
}

cloud::CollectionReference StudentFirestoreService::_students(const QString& schoolId) const {
  requireDocumentId(schoolId, "school id");
  return m_db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/students"));
}

QCoro::Task<QList<StudentProfile>> StudentFirestoreService::fetchStudents(QString schoolId) const {
  const cloud::CollectionReference students = _students(schoolId);
  const cloud::QuerySnapshot snapshot = co_await students.get();
  co_return studentsOf(snapshot, schoolId);
}

QCoro::Task<QList<StudentProfile>> StudentFirestoreService::fetchByClass(QString schoolId,
                                                                         QString className) const {
  QList<StudentProfile> students = co_await fetchStudents(schoolId);
  students.removeIf([&className](const StudentProfile& s) { return s.className != className; });
  co_return students;
}

kit::BroadcastStream<StudentListFeed> StudentFirestoreService::watchStudents(QString schoolId) const {
  kit::BroadcastStream<StudentListFeed> stream;
  auto publish = stream.sink();
  std::optional<cloud::CollectionReference> students;
  try {
    students = _students(schoolId);
  } catch (const std::exception& e) {
    const QString error = QString::fromUtf8(e.what());
    stream.setHooks([publish, error] { publish(StudentListFeed{{}, error}); }, {});
    return stream;
  }
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  stream.setHooks(
      [query = *students, schoolId, registration, publish] {
        *registration = query.snapshots(
            [publish, schoolId](const cloud::QuerySnapshot& snapshot) {
              StudentListFeed feed;
              try {
                feed.students = studentsOf(snapshot, schoolId);
                sortByRollNumber(feed.students);
              } catch (...) {
                feed.students.clear();
                feed.error = kit::describeException(std::current_exception());
              }
              publish(feed);
            },
            [publish](const cloud::CloudException& e) {
              publish(StudentListFeed{{}, e.message()});
            });
      },
      [registration] { registration->remove(); });
  return stream;
}

QCoro::Task<QString> StudentFirestoreService::createStudent(QString schoolCodePrefix,
                                                            StudentProfile profile) {
  const cloud::CollectionReference students = _students(profile.schoolId);
  if (!profile.id.isEmpty()) requireDocumentId(profile.id, "student id");
  const cloud::QuerySnapshot existing = co_await students.get();
  StudentWithoutCode pending;
  pending.target = profile.id.isEmpty() ? students.doc() : students.doc(profile.id);
  pending.data = profile.toFirestore();
  pending.data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  pending.classCode = StudentIdGenerator::classCodeFromName(profile.className);
  pending.year = kit::LocalDateTime::now().year();
  pending.listNext = StudentIdGenerator::nextSequence(studentCodesOf(existing), pending.classCode,
                                                      schoolCodePrefix, pending.year);
  std::vector<StudentWithoutCode> one{pending};
  co_await writeStudentsWithCodes(m_db, profile.schoolId, schoolCodePrefix, std::move(one));
  co_return pending.target.id();
}

void StudentFirestoreService::addUpdate(cloud::WriteBatch& batch, const StudentProfile& profile) {
  requireDocumentId(profile.id, "student id");
  batch.set(_students(profile.schoolId).doc(profile.id), profile.toFirestore(), cloud::SetOptions::merged());
}

QCoro::Task<> StudentFirestoreService::updateStudent(StudentProfile profile) {
  cloud::WriteBatch batch = m_db.batch();
  addUpdate(batch, profile);
  co_await batch.commit();
}

QCoro::Task<> StudentFirestoreService::deleteStudent(QString schoolId, QString studentId) {
  const cloud::CollectionReference students = _students(schoolId);
  requireDocumentId(studentId, "student id");
  co_await students.doc(studentId).remove();
}

StudentProfile StudentFirestoreService::profileOfRow(const StudentImportRow& row, const QString& schoolId,
                                                     const QString& studentIdCode) {
  StudentProfile p;
  p.schoolId = schoolId;
  p.studentIdCode = studentIdCode;
  p.name = row.name;
  p.photoUrl = row.photoUrl;
  p.rollNumber = row.rollNumber;
  p.admissionNumber = row.admissionNumber;
  p.className = row.className;
  p.section = row.section;
  p.parentName = row.fatherName.isEmpty() ? row.motherName : row.fatherName;
  p.parentMobile = row.parentMobile;
  p.parentEmail = row.email;
  p.fatherName = row.fatherName;
  p.motherName = row.motherName;
  p.gender = row.gender;
  p.dateOfBirth = row.dateOfBirth;
  p.studentMobile = row.mobile;
  p.aadhaar = row.aadhaar;
  p.category = row.category;
  p.religion = row.religion;
  p.previousSchool = row.previousSchool;
  p.transportRequired = row.transportRequired;
  p.hostelRequired = row.hostelRequired;
  p.address = row.address;
  p.bloodGroup = row.bloodGroup;
  p.status = UserAccountStatus::approved;
  return p;
}

QCoro::Task<BulkCreateResult> StudentFirestoreService::bulkCreateStudents(QString batchId,
                                                                          QList<StudentImportRow> rows,
                                                                          QString schoolCodePrefix,
                                                                          QString schoolId) {
  const cloud::CollectionReference students = _students(schoolId);
  const cloud::QuerySnapshot existing = co_await students.get();
  // The running list: every code written by this batch joins the codes read. nextSequence over it is
  // kept per class and year, advanced by each code written.
  QStringList codes = studentCodesOf(existing);
  QHash<QString, int> listNext;
  auto pendingOf = [&](const StudentImportRow& row) {
    StudentWithoutCode p;
    p.target = students.doc();
    p.data = profileOfRow(row, schoolId, {}).toFirestore();
    p.data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
    p.data.insert(QStringLiteral("importBatchId"), batchId);
    p.data.insert(QStringLiteral("qrPayload"), QString());
    p.withQrPayload = true;
    p.classCode = StudentIdGenerator::classCodeFromName(row.className);
    p.year = kit::LocalDateTime::now().year();
    const QString counter = studentCounterId(p.classCode, schoolCodePrefix, p.year);
    if (!listNext.contains(counter)) {
      listNext.insert(counter,
                      StudentIdGenerator::nextSequence(codes, p.classCode, schoolCodePrefix, p.year));
    }
    p.listNext = listNext.value(counter);
    return p;
  };
  BulkCreateResult result;
  auto written = [&](const StudentWithoutCode& p, int sequence, const StudentImportRow& row) {
    const QString code = StudentIdGenerator::generate(p.classCode, schoolCodePrefix, sequence, p.year);
    codes << code;
    const QString counter = studentCounterId(p.classCode, schoolCodePrefix, p.year);
    listNext.insert(counter, std::max(listNext.value(counter), sequence + 1));
    result.add(CreatedStudentRecord{p.target.id(), code, row});
  };

  // Rows go up in groups, one transaction each (a commit per row would cost a school's import minutes);
  // when a group fails, its rows go again one by one, so that only the failing rows fail.
  for (qsizetype first = 0; first < rows.size(); first += kRowsPerCommit) {
    const QList<StudentImportRow> group = rows.mid(first, kRowsPerCommit);
    std::vector<StudentWithoutCode> pending;
    for (const StudentImportRow& row : group) pending.push_back(pendingOf(row));
    std::optional<std::vector<int>> sequences;
    try {
      sequences = co_await writeStudentsWithCodes(m_db, schoolId, schoolCodePrefix, pending);
    } catch (...) {
      // Each row is tried alone below.
    }
    if (sequences) {
      for (qsizetype i = 0; i < group.size(); ++i) written(pending[i], (*sequences)[i], group[i]);
      continue;
    }
    for (const StudentImportRow& row : group) {
      std::optional<QString> failure;
      try {
        std::vector<StudentWithoutCode> one{pendingOf(row)};
        const std::vector<int> sequence =
            co_await writeStudentsWithCodes(m_db, schoolId, schoolCodePrefix, one);
        written(one.front(), sequence.front(), row);
      } catch (...) {
        failure = kit::describeException(std::current_exception());
      }
      if (failure) {
        result.fail(QStringLiteral("Row ") + QString::number(row.rowIndex) + QStringLiteral(" (") +
                    row.rollNumber + QStringLiteral("): ") + *failure);
      }
    }
  }
  co_return result;
}

QCoro::Task<int> StudentFirestoreService::rollbackImportBatch(QString schoolId, QStringList studentIds) {
  co_return co_await countedDeletions(
      std::move(studentIds), [this, &schoolId](const QString& id) { return deleteStudent(schoolId, id); });
}

const kit::Provider<StudentFirestoreService> studentFirestoreServiceProvider{
    "studentFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<StudentFirestoreService>(ref.read(cloudAppProvider).firestore());
    }};
