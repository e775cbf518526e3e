#include "core/people/student_photo_upload_service.h"

#include "core/people/student_firestore_service.h"
#include "core/storage/firebase_storage_service.h"

#include <algorithm>
#include <stdexcept>

QCoro::Task<QString> StudentPhotoUploadService::uploadSinglePhoto(QByteArray bytes, QString schoolId,
                                                                  QString studentId) {
  const QString url = co_await m_storage.uploadStudentPhoto(std::move(bytes), schoolId, studentId);
  const QList<StudentProfile> students = co_await m_students.fetchStudents(schoolId);
  const auto found = std::find_if(students.begin(), students.end(),
                                  [&studentId](const StudentProfile& s) { return s.id == studentId; });
  if (found == students.end()) {
    throw std::runtime_error(("Student not found: " + studentId).toStdString());
  }
  StudentProfile::Changes changes;
  changes.photoUrl = url;
  co_await m_students.updateStudent(found->copyWith(changes));
  co_return url;
}

const kit::Provider<StudentPhotoUploadService> studentPhotoUploadServiceProvider{
    "studentPhotoUploadServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<StudentPhotoUploadService>(ref.read(firebaseStorageServiceProvider),
                                                         ref.read(studentFirestoreServiceProvider));
    }};
