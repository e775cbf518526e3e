#include "core/people/student_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/people/student_id_generator.h"

#include <stdexcept>

namespace {

// An id with a slash, or none, would address another document than the student's.
void requireSegment(const QString& value, const char* what) {
  if (value.isEmpty() || value.contains(QLatin1Char('/'))) {
    throw std::invalid_argument(std::string("Not a valid ") + what + ": \"" + value.toStdString() + "\"");
  }
}

}  // namespace

QCoro::Task<QString> StudentFirestoreService::createStudent(QString schoolCodePrefix,
                                                            StudentProfile profile) {
  requireSegment(profile.schoolId, "school id");
  if (!profile.id.isEmpty()) requireSegment(profile.id, "student id");
  const cloud::CollectionReference students =
      m_db.collection(QStringLiteral("schools/") + profile.schoolId + QStringLiteral("/students"));
  const cloud::QuerySnapshot existing = co_await students.get();
  QStringList codes;
  for (const cloud::DocumentSnapshot& doc : existing.docs())
    codes << doc.data().value("studentIdCode").toString();
  const QString classCode = StudentIdGenerator::classCodeFromName(profile.className);
  const int year = kit::LocalDateTime::now().year();
  profile.studentIdCode = StudentIdGenerator::generate(
      classCode, schoolCodePrefix, StudentIdGenerator::nextSequence(codes, classCode, schoolCodePrefix, year),
      year);
  const cloud::DocumentReference target = profile.id.isEmpty() ? students.doc() : students.doc(profile.id);
  cloud::Map data = profile.toFirestore();
  data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  co_await target.set(data);
  co_return target.id();
}

const kit::Provider<StudentFirestoreService> studentFirestoreServiceProvider{
    "studentFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<StudentFirestoreService>(ref.read(cloudAppProvider).firestore());
    }};
