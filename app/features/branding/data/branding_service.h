#pragma once

#include "kit/provider.h"
#include "kit/stream.h"

#include "cloud/value.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace cloud {
class Firestore;
}
class CloudFunctionsService;

// One delivery of the branding document: its fields (none while it does not exist), or why it did not
// read.
struct BrandingAssetsFeed {
  cloud::Map fields;
  std::optional<QString> error;
};

// The branding document of a school or an NGO ("<ownerPath>/branding/assets"): the page's image
// addresses and the president's message. Its images are stored by the server, which also writes their
// addresses. The same document holds the template images of the template store; both only merge.
class BrandingService {
 public:
  BrandingService(cloud::Firestore& db, CloudFunctionsService& functions) : m_db(db), m_functions(functions) {}

  kit::BroadcastStream<BrandingAssetsFeed> watchAssets(QString ownerPath) const;
  // Merges the fields and "updatedAt" into the document; completes once the write is acknowledged.
  QCoro::Task<> saveText(QString ownerPath, cloud::Map fields);
  // Sends the image to the server, which stores it and sets "<key>Url"; the address it answers, ""
  // when it answers none.
  QCoro::Task<QString> uploadAsset(QByteArray bytes, QString contentType, QString key, QString ownerPath);

  static QString documentPath(const QString& ownerPath);

 private:
  cloud::Firestore& m_db;
  CloudFunctionsService& m_functions;
};

extern const kit::Provider<BrandingService> brandingServiceProvider;
