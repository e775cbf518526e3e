#pragma once

#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class FirebaseStorageService;
class StudentFirestoreService;

// A student's photo: stored in cloud file storage, then named on the student's record.
class StudentPhotoUploadService {
 public:
  StudentPhotoUploadService(FirebaseStorageService& storage, StudentFirestoreService& students)
      : m_storage(storage), m_students(students) {}

  // Stores the bytes as schools/{schoolId}/student_photos/{studentId}.jpg through the storage policy,
  // then writes the download address as the student's photoUrl and answers it. Every failure reaches
  // the caller: a refusal of the policy, the transfer, and a student id that is not in the school
  // (found only after the upload, which then stays stored).
  QCoro::Task<QString> uploadSinglePhoto(QByteArray bytes, QString schoolId, QString studentId);

 private:
  FirebaseStorageService& m_storage;
  StudentFirestoreService& m_students;
};

extern const kit::Provider<StudentPhotoUploadService> studentPhotoUploadServiceProvider;
