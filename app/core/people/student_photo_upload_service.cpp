/*
 * Stores student photos and writes their addresses on the student records. The ZIP route and the
 * single route both end in _placePhoto, which uploads first and updates the record second; the
 * address route uploads nothing and only links. Matching, batching and counting are shared code in
 * PhotoImport, to which this class passes small callbacks for the student-specific steps.
 */
#include "core/people/student_photo_upload_service.h"

#include "core/people/import_pipeline.h"
#include "core/people/student_firestore_service.h"
#include "core/platform/app_plugins.h"
#include "core/storage/firebase_storage_service.h"
#include "core/storage/storage_policy_service.h"

#include <stdexcept>

namespace {

// updateStudent overwrites the whole set of profile fields, so the copy must start from a full
// record. A blank profile with just an id and an address would replace the stored name, class and
// the rest with defaults.
StudentProfile withPhoto(const StudentProfile& student, const QString& url) {
  StudentProfile::Changes changes;
  changes.photoUrl = url;
  return student.copyWith(changes);
}

}  // namespace

QCoro::Task<PhotoUploadResult> StudentPhotoUploadService::bulkUploadZip(QString schoolId) {
  // Checked before the picker opens, so a signed-out user is refused without being asked for a
  // file.
  ImportPipeline::requireSignedIn(m_session());
  const std::optional<QString> path = co_await PhotoImport::pickArchive(m_plugins);
  if (!path) co_return PhotoUploadResult{};
  QList<PhotoImport::Candidate> candidates =
      co_await PhotoImport::readCandidatesOnWorker(*path, StoragePolicyService::kMaxStudentPhotoBytes);
  PhotoUploadResult result = co_await _processFiles(std::move(schoolId), std::move(candidates));
  co_return result;
}

QCoro::Task<PhotoUploadResult> StudentPhotoUploadService::_processFiles(QString schoolId,
                                                                        QList<PhotoImport::Candidate> candidates) {
  // One read serves the whole archive; every photo is matched against this list.
  QList<StudentProfile> students = co_await m_students.fetchStudents(schoolId);
  // The student arrives by reference, but _placePhoto takes its parameters by value and so keeps
  // its own copy while it is suspended. Keep them by value: a reference could dangle across a
  // co_await.
  auto place = [this, schoolId](QByteArray bytes, const StudentProfile& student) {
    return _placePhoto(std::move(bytes), schoolId, student);
  };
  PhotoUploadResult result = co_await PhotoImport::placeCandidates<PhotoUploadResult>(
      std::move(students), std::move(candidates), &StudentPhotoUploadService::_matchStudent, place);
  co_return result;
}

// Only the record's side is lower-cased here, so the key must already be lower-case: "adm12" finds
// admission number "ADM12", but the key "ADM12" finds nothing. Numbers are compared as text, so
// "7" does not match roll number "007".
std::optional<qsizetype> StudentPhotoUploadService::_matchStudent(const QList<StudentProfile>& students,
                                                                  const QString& key) {
  for (qsizetype i = 0; i < students.size(); ++i) {
    const StudentProfile& s = students.at(i);
    if (key == s.rollNumber.toLower() || key == s.admissionNumber.toLower() || key == s.studentIdCode.toLower())
      return i;
  }
  return std::nullopt;
}

QCoro::Task<QString> StudentPhotoUploadService::uploadSinglePhoto(QByteArray bytes, QString schoolId,
                                                                  QString studentId) {
  ImportPipeline::requireSignedIn(m_session());
  // The full record is needed, not just proof that the student exists, because the later update
  // writes all its fields back.
  const QList<StudentProfile> students = co_await m_students.fetchStudents(schoolId);
  const std::optional<StudentProfile> student = PhotoImport::withId(students, studentId);
  if (!student) throw std::runtime_error(("Student not found: " + studentId).toStdString());
  QString url = co_await _placePhoto(std::move(bytes), std::move(schoolId), *student);
  co_return url;
}

QCoro::Task<QString> StudentPhotoUploadService::_placePhoto(QByteArray bytes, QString schoolId,
                                                            StudentProfile student) {
  // The upload comes first because the record needs its address. If it fails, the record is
  // untouched; if the update then fails, the stored file remains and the caller gets the error.
  const QString url = co_await m_storage.uploadStudentPhoto(std::move(bytes), schoolId, student.id);
  co_await m_students.updateStudent(withPhoto(student, url));
  co_return url;
}

QCoro::Task<PhotoUploadResult> StudentPhotoUploadService::mapPhotosFromUrls(QList<StudentPhotoAddress> entries,
                                                                            QString schoolId) {
  ImportPipeline::requireSignedIn(m_session());
  // Passed as a function, not as a finished list, so linkAddresses decides when the students are
  // read.
  auto read = [this, schoolId] { return m_students.fetchStudents(schoolId); };
  auto link = [this](const StudentProfile& student, const QString& url) {
    return m_students.updateStudent(withPhoto(student, url));
  };
  PhotoUploadResult result = co_await PhotoImport::linkAddresses<PhotoUploadResult, StudentProfile>(
      std::move(entries), &StudentPhotoAddress::studentId, read, link);
  co_return result;
}

const kit::Provider<StudentPhotoUploadService> studentPhotoUploadServiceProvider{
    "studentPhotoUploadServiceProvider", [](kit::Ref& ref) {
      kit::ProviderContainer& container = ref.container();
      // The session is passed as a function that asks the container at each call, so a sign-out
      // after this service was built is noticed. The container is captured by reference and must
      // outlive the service.
      return std::make_shared<StudentPhotoUploadService>(
          ref.read(firebaseStorageServiceProvider), ref.read(studentFirestoreServiceProvider),
          ref.read(appPluginsProvider), [&container] { return container.read(authSessionProvider).state(); });
    }};
