#include "core/people/student_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/people/student_id_generator.h"
#include "kit/async.h"

#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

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

QCoro::Task<int> StudentFirestoreService::_writeWithCode(QString schoolId, cloud::DocumentReference target,
                                                         cloud::Map data, QString classCode, QString prefix,
                                                         int year, int listSequence, bool withQrPayload) {
  const cloud::DocumentReference counter =
      m_db.collection(QStringLiteral("schools/") + schoolId + QLatin1Char('/') +
                      QLatin1String(kCounterCollection))
          .doc(studentCounterId(classCode, prefix, year));
  // Built before the await: GCC 12 cannot await an expression that holds a braced list.
  std::function<QCoro::Task<int>(cloud::Transaction&)> draw =
      [=](cloud::Transaction& tx) -> QCoro::Task<int> {
    const cloud::DocumentSnapshot last = co_await tx.get(counter);
    // A counter that is no whole number fails the creation: guessing would repeat codes.
    const qint64 given = DocumentReader(last.data()).integer(QStringLiteral("lastSequence")).value_or(0);
    const int sequence = static_cast<int>(std::max<qint64>(listSequence, given + 1));
    const QString code = StudentIdGenerator::generate(classCode, prefix, sequence, year);
    cloud::Map written = data;
    written.insert(QStringLiteral("studentIdCode"), code);
    if (withQrPayload) written.insert(QStringLiteral("qrPayload"), code);
    const cloud::Map counted{{"lastSequence", sequence}};
    tx.set(counter, counted);
    tx.set(target, written);
    co_return sequence;
  };
  co_return co_await m_db.runTransaction<int>(draw);
}

QCoro::Task<QString> StudentFirestoreService::createStudent(QString schoolCodePrefix,
                                                            StudentProfile profile) {
  const cloud::CollectionReference students = _students(profile.schoolId);
  if (!profile.id.isEmpty()) requireDocumentId(profile.id, "student id");
  const cloud::QuerySnapshot existing = co_await students.get();
  const QString classCode = StudentIdGenerator::classCodeFromName(profile.className);
  const int year = kit::LocalDateTime::now().year();
  const int listSequence =
      StudentIdGenerator::nextSequence(studentCodesOf(existing), classCode, schoolCodePrefix, year);
  const cloud::DocumentReference target = profile.id.isEmpty() ? students.doc() : students.doc(profile.id);
  cloud::Map data = profile.toFirestore();
  data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  co_await _writeWithCode(profile.schoolId, target, data, classCode, schoolCodePrefix, year, listSequence,
                          false);
  co_return target.id();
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
  // The running list: every code written by this batch joins the codes read.
  QStringList codes = studentCodesOf(existing);
  BulkCreateResult result;
  for (const StudentImportRow& row : rows) {
    std::optional<QString> failure;
    try {
      const QString classCode = StudentIdGenerator::classCodeFromName(row.className);
      const int year = kit::LocalDateTime::now().year();
      const int listSequence = StudentIdGenerator::nextSequence(codes, classCode, schoolCodePrefix, year);
      const cloud::DocumentReference target = students.doc();
      cloud::Map data = profileOfRow(row, schoolId, {}).toFirestore();
      data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
      data.insert(QStringLiteral("importBatchId"), batchId);
      data.insert(QStringLiteral("qrPayload"), QString());
      const int sequence = co_await _writeWithCode(schoolId, target, data, classCode, schoolCodePrefix, year,
                                                   listSequence, true);
      const QString code = StudentIdGenerator::generate(classCode, schoolCodePrefix, sequence, year);
      codes << code;
      result.add(CreatedStudentRecord{target.id(), code, row});
    } catch (...) {
      failure = kit::describeException(std::current_exception());
    }
    if (failure) {
      result.fail(QStringLiteral("Row ") + QString::number(row.rowNumber) + QStringLiteral(" (") +
                  row.rollNumber + QStringLiteral("): ") + *failure);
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
