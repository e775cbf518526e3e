/*
 * Stores a school's branding images under fixed names. Both public methods supply only a file name
 * and content type; the shared _upload checks the school id, builds the path and hands the bytes
 * to the storage service, whose answer is returned unchanged.
 */
#include "core/school_context/data/school_branding_upload_service.h"

#include "core/admin/domain/state_error.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/storage/firebase_storage_service.h"

const kit::Provider<SchoolBrandingUploadService> schoolBrandingUploadServiceProvider{
    "schoolBrandingUploadServiceProvider", [](kit::Ref& ref) {
      // The service keeps a reference to the storage service, which must therefore outlive it.
      return std::make_shared<SchoolBrandingUploadService>(ref.read(firebaseStorageServiceProvider));
    }};

QCoro::Task<QString> SchoolBrandingUploadService::uploadLogo(QByteArray bytes, QString schoolId) {
  co_return co_await _upload(std::move(bytes), std::move(schoolId), QStringLiteral("logo.jpg"),
                             QStringLiteral("image/png"));
}

QCoro::Task<QString> SchoolBrandingUploadService::uploadBanner(QByteArray bytes, QString schoolId) {
  co_return co_await _upload(std::move(bytes), std::move(schoolId), QStringLiteral("banner.jpg"),
                             QStringLiteral("image/jpeg"));
}

QCoro::Task<QString> SchoolBrandingUploadService::_upload(QByteArray bytes, QString schoolId,
                                                          QString fileName, QString contentType) {
  // One path segment: "a/b" would put the image below another school's folder.
  if (!SchoolFirestoreService::isSchoolId(schoolId)) {
    // Thrown inside a coroutine, so the caller meets it when awaiting the task, not at the call.
    throw ArgumentError(QStringLiteral("Not a school id: \"") + schoolId + QLatin1Char('"'));
  }
  StorageUploadOptions options;
  options.contentType = contentType;
  options.adminApproved = true;
  // School "abc" gives "schools/abc/branding/logo.jpg". The name is the same for each upload, so a
  // new logo goes to the same path as the old one.
  const QString path = QStringLiteral("schools/") + schoolId + QStringLiteral("/branding/") + fileName;
  co_return co_await m_storage.uploadWithPolicy(std::move(bytes), path, options);
}
