/*
 * Uploads a school's branding images and template backgrounds to Firebase Storage and returns the
 * string uploadWithPolicy gives. Both uploads check their names first and build a fixed path from
 * them, so a second upload for the same key or template goes to the same path. Nothing is caught:
 * a refused name or a failed upload reaches the caller at the co_await.
 */
#include "features/template_management/data/template_storage_service.h"

#include "core/people/student_firestore_service.h"
#include "core/storage/firebase_storage_service.h"
#include "features/template_management/domain/school_branding_assets.h"

#include <algorithm>
#include <stdexcept>

const kit::Provider<TemplateStorageService> templateStorageServiceProvider{
    "templateStorageServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<TemplateStorageService>(ref.read(firebaseStorageServiceProvider));
    }};

namespace {

// The key becomes the file name in the storage path, so only names from these two lists pass; the
// comparison is exact, case included.
bool isAssetKey(const QString& key) {
  const auto named = [&key](const BrandingAssetKey& asset) { return asset.key == key; };
  return std::ranges::any_of(kBrandingAssetKeys(), named) || std::ranges::any_of(kTemplateBaseAssetKeys(), named);
}

}  // namespace

QCoro::Task<QString> TemplateStorageService::uploadBrandingAsset(QString assetKey, QByteArray bytes,
                                                                 QString schoolId) {
  if (!isAssetKey(assetKey)) {
    throw std::invalid_argument(("not a branding image: " + assetKey).toStdString());
  }
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  const QString path = QStringLiteral("schools/") + schoolId + QStringLiteral("/branding/") + assetKey +
                       QStringLiteral(".jpg");
  const StorageUploadOptions options{.contentType = QStringLiteral("image/png"), .adminApproved = true};
  co_return co_await m_storage.uploadWithPolicy(std::move(bytes), path, options);
}

QCoro::Task<QString> TemplateStorageService::uploadTemplateBackground(QByteArray bytes, QString schoolId,
                                                                      QString templateId) {
  // Both ids become single path segments, so they are checked before the path is built: "s1" and
  // "t1" give schools/s1/templates/t1/background.jpg.
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  StudentFirestoreService::requireDocumentId(templateId, "template id");
  const QString path = QStringLiteral("schools/") + schoolId + QStringLiteral("/templates/") + templateId +
                       QStringLiteral("/background.jpg");
  const StorageUploadOptions options{.contentType = QStringLiteral("image/jpeg"), .adminApproved = true};
  co_return co_await m_storage.uploadWithPolicy(std::move(bytes), path, options);
}
