#pragma once

#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class FirebaseStorageService;

// A school's logo and banner in cloud storage ("schools/<id>/branding/"), through the storage policy
// as approved by an administrator. A refusal is the policy's StorageUploadDenied; the answer is the
// download address the caller keeps in logoUrl or bannerUrl.
class SchoolBrandingUploadService {
 public:
  explicit SchoolBrandingUploadService(FirebaseStorageService& storage) : m_storage(storage) {}

  // Stored as logo.jpg with the content type image/png whatever the bytes are: records and caches
  // already point at that name.
  QCoro::Task<QString> uploadLogo(QByteArray bytes, QString schoolId);
  QCoro::Task<QString> uploadBanner(QByteArray bytes, QString schoolId);

 private:
  QCoro::Task<QString> _upload(QByteArray bytes, QString schoolId, QString fileName, QString contentType);

  FirebaseStorageService& m_storage;
};

extern const kit::Provider<SchoolBrandingUploadService> schoolBrandingUploadServiceProvider;
