#pragma once

#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class FirebaseStorageService;

// The images of templates in file storage: a school's branding images and each template's background.
// Both go through the storage policy as an administrator's upload, replace an earlier file at the same
// path and change no document: the caller stores the address they give.
class TemplateStorageService {
 public:
  explicit TemplateStorageService(FirebaseStorageService& storage) : m_storage(storage) {}

  // schools/{schoolId}/branding/{assetKey}.jpg as "image/png". A key in neither asset key list is
  // refused with std::invalid_argument before anything is sent, so no upload lands beside the branding
  // images under another name (the school's logo.jpg and banner.jpg live in that folder too).
  QCoro::Task<QString> uploadBrandingAsset(QString assetKey, QByteArray bytes, QString schoolId);
  // schools/{schoolId}/templates/{templateId}/background.jpg as "image/jpeg".
  QCoro::Task<QString> uploadTemplateBackground(QByteArray bytes, QString schoolId, QString templateId);

 private:
  FirebaseStorageService& m_storage;
};

extern const kit::Provider<TemplateStorageService> templateStorageServiceProvider;
