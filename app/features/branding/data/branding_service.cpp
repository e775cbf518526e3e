/*
 * Reads and writes the branding document of one owner. Text fields go straight to Firestore, while
 * images go through a cloud function; watchAssets delivers the document's state as a stream. Read
 * failures arrive in that stream as feeds with an error, so a listener handles data and errors in
 * one place.
 */
#include "features/branding/data/branding_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/functions/cloud_functions_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <memory>

const kit::Provider<BrandingService> brandingServiceProvider{"brandingServiceProvider", [](kit::Ref& ref) {
                                                               return std::make_shared<BrandingService>(
                                                                   ref.read(cloudAppProvider).firestore(),
                                                                   ref.read(cloudFunctionsServiceProvider));
                                                             }};

QString BrandingService::documentPath(const QString& ownerPath) {
  // An owner path "schools/abc" gives "schools/abc/branding/assets". Firestore documents need an
  // even number of segments, so the owner path must itself name a document.
  return ownerPath + QStringLiteral("/branding/assets");
}

kit::BroadcastStream<BrandingAssetsFeed> BrandingService::watchAssets(QString ownerPath) const {
  kit::BroadcastStream<BrandingAssetsFeed> stream;
  auto publish = stream.sink();
  std::optional<cloud::DocumentReference> ref;
  try {
    ref = m_db.doc(documentPath(ownerPath));
  } catch (const std::exception& e) {
    // A path that Firestore refuses is reported through the stream's hook, not thrown at the
    // caller.
    const BrandingAssetsFeed feed{{}, QString::fromUtf8(e.what())};
    stream.setHooks([publish, feed] { publish(feed); }, {});
    return stream;
  }
  // Both hooks share this registration: the first fills it, the second uses it to stop listening.
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  stream.setHooks(
      [ref = *ref, registration, publish] {
        *registration = ref.snapshots(
            [publish](const cloud::DocumentSnapshot& doc) {
              // A missing document gives empty fields without an error, which keeps it distinct
              // from a failed read.
              publish(BrandingAssetsFeed{doc.exists() ? doc.data() : cloud::Map{}, std::nullopt});
            },
            [publish](const cloud::CloudException& e) { publish(BrandingAssetsFeed{{}, e.message()}); });
      },
      [registration] { registration->remove(); });
  return stream;
}

QCoro::Task<> BrandingService::saveText(QString ownerPath, cloud::Map fields) {
  fields.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
  const cloud::DocumentReference ref = m_db.doc(documentPath(ownerPath));
  // Without merging, the write would replace the whole document and drop the image addresses
  // stored beside the text.
  co_await ref.set(fields, cloud::SetOptions::merged());
}

QCoro::Task<QString> BrandingService::uploadAsset(QByteArray bytes, QString contentType, QString key,
                                                  QString ownerPath) {
  // Base64 turns every 3 bytes into 4 characters, so a 300 KB image is sent as about 400 KB.
  const QString base64 = QString::fromLatin1(bytes.toBase64());
  co_return co_await m_functions.uploadBrandingAsset(ownerPath, key, base64, contentType);
}
