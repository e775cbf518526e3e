#pragma once

#include "core/auth/session/auth_session_notifier.h"
#include "core/people/photo_import.h"
#include "core/people/staff_profile.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AppPlugins;
class FirebaseStorageService;
class StaffFirestoreService;

// What a staff photo run did: the same two counts as a student photo run.
using StaffPhotoUploadResult = PhotoUploadResult;

// A new staff record and the photo address its import row gave.
struct StaffPhotoAddress {
  QString staffId;
  QString url;
};

// Teachers' and other staff's photos: stored in cloud file storage, then named on the staff record. The
// staff store queues a record write it cannot send, so a pending write counts as placed. Every route
// refuses "Login required" while nobody is signed in.
class StaffPhotoUploadService {
 public:
  StaffPhotoUploadService(FirebaseStorageService& storage, StaffFirestoreService& staff, const AppPlugins& plugins,
                          std::function<AuthSessionState()> session)
      : m_storage(storage), m_staff(staff), m_plugins(plugins), m_session(std::move(session)) {}

  // A picked ZIP archive's photos, each matched by its file name to the school's staff and stored; 0 and
  // 0 when the pick is cancelled. An archive that does not open or passes the archive limits fails the
  // call before anything is stored.
  QCoro::Task<StaffPhotoUploadResult> bulkUploadZip(QString schoolId);
  // Looks the member up first (one who is not in the school fails the call with nothing stored), then
  // stores the bytes as schools/{schoolId}/staff_photos/{staffId}.jpg and names the address on the record.
  QCoro::Task<QString> uploadSinglePhoto(QByteArray bytes, QString schoolId, QString staffId);
  // Each http or https address written unchanged as its member's photoUrl; another text or a member no
  // longer in the school counts as failed.
  QCoro::Task<StaffPhotoUploadResult> mapPhotosFromUrls(QList<StaffPhotoAddress> entries, QString schoolId);

  QCoro::Task<StaffPhotoUploadResult> _processFiles(QString schoolId, QList<PhotoImport::Candidate> candidates);
  // The first member, in list order, whose employee id or staff ID code (lower-cased) equals the key, or
  // whose mobile's digits end with the key's digits; the mobile is tried only for a key holding a digit.
  static std::optional<qsizetype> _matchStaff(const QList<StaffProfile>& staff, const QString& key);

 private:
  // Stores the bytes as the member's photo and names its address on the record; answers the address.
  QCoro::Task<QString> _placePhoto(QByteArray bytes, QString schoolId, StaffProfile member);

  FirebaseStorageService& m_storage;
  StaffFirestoreService& m_staff;
  const AppPlugins& m_plugins;
  std::function<AuthSessionState()> m_session;
};

extern const kit::Provider<StaffPhotoUploadService> staffPhotoUploadServiceProvider;
