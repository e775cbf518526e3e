#pragma once

#include "core/auth/session/auth_session_notifier.h"
#include "core/people/photo_import.h"
#include "core/people/student_profile.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AppPlugins;
class FirebaseStorageService;
class StudentFirestoreService;

// A new record and the photo address its import row gave.
struct StudentPhotoAddress {
  QString studentId;
  QString url;
};

// Students' photos: stored in cloud file storage, then named on the student's record. Every route
// refuses "Login required" while nobody is signed in.
class StudentPhotoUploadService {
 public:
  StudentPhotoUploadService(FirebaseStorageService& storage, StudentFirestoreService& students,
                            const AppPlugins& plugins, std::function<AuthSessionState()> session)
      : m_storage(storage), m_students(students), m_plugins(plugins), m_session(std::move(session)) {}

  // A picked ZIP archive's photos, each matched by its file name to the school's students and stored;
  // 0 and 0 when the pick is cancelled. An archive that does not open or passes the archive limits fails
  // the call before anything is stored.
  QCoro::Task<PhotoUploadResult> bulkUploadZip(QString schoolId);
  // Looks the student up first (one who is not in the school fails the call with nothing stored), then
  // stores the bytes as schools/{schoolId}/student_photos/{studentId}.jpg through the storage policy
  // and writes the download address as the student's photoUrl; answers it. Failures reach the caller.
  QCoro::Task<QString> uploadSinglePhoto(QByteArray bytes, QString schoolId, QString studentId);
  // Each address written unchanged as its student's photoUrl. Only http and https addresses are taken;
  // another text, a student no longer in the school or a failed write counts as failed.
  QCoro::Task<PhotoUploadResult> mapPhotosFromUrls(QList<StudentPhotoAddress> entries, QString schoolId);

  QCoro::Task<PhotoUploadResult> _processFiles(QString schoolId, QList<PhotoImport::Candidate> candidates);
  // The first student, in list order, whose roll number, admission number or ID code (each lower-cased)
  // equals the key; all three of one student are tried before the next.
  static std::optional<qsizetype> _matchStudent(const QList<StudentProfile>& students, const QString& key);

 private:
  // Stores the bytes as the student's photo and names its address on the record; answers the address.
  QCoro::Task<QString> _placePhoto(QByteArray bytes, QString schoolId, StudentProfile student);

  FirebaseStorageService& m_storage;
  StudentFirestoreService& m_students;
  const AppPlugins& m_plugins;
  std::function<AuthSessionState()> m_session;
};

extern const kit::Provider<StudentPhotoUploadService> studentPhotoUploadServiceProvider;
