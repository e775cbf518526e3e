#pragma once

#include "features/template_management/domain/document_template_type.h"

#include "cloud/value.h"

#include <QList>
#include <QString>

#include <optional>

// One entry of an asset key list: the key that template fields and upload tiles name, its label and
// whether its upload tile marks it (" *" after the label).
struct BrandingAssetKey {
  QString key;
  QString label;
  bool marked = false;
};

// The school's branding images, 12 entries. Built on first use: the labels keep the language that
// was on then.
const QList<BrandingAssetKey>& kBrandingAssetKeys();
// The blank letterheads and card designs that serve as template backgrounds, 6 entries; built on
// first use like the list above.
const QList<BrandingAssetKey>& kTemplateBaseAssetKeys();

// The branding images of one school (schools/{schoolId}/branding/assets): 18 image URLs, each stored
// under its field's name and named by an asset key.
struct SchoolBrandingAssets {
  QString schoolId{};  // the document's path, not a stored key
  std::optional<QString> schoolLogoUrl = std::nullopt;
  std::optional<QString> ngoLogoUrl = std::nullopt;
  std::optional<QString> principalSignatureUrl = std::nullopt;
  std::optional<QString> secretarySignatureUrl = std::nullopt;
  std::optional<QString> schoolStampUrl = std::nullopt;
  std::optional<QString> watermarkUrl = std::nullopt;
  std::optional<QString> qrCodeImageUrl = std::nullopt;
  std::optional<QString> backgroundImageUrl = std::nullopt;
  std::optional<QString> certificateBorderUrl = std::nullopt;
  std::optional<QString> upiQrUrl = std::nullopt;
  std::optional<QString> headerImageUrl = std::nullopt;
  std::optional<QString> footerImageUrl = std::nullopt;
  std::optional<QString> idCardFrontBaseUrl = std::nullopt;
  std::optional<QString> idCardBackBaseUrl = std::nullopt;
  std::optional<QString> donationReceiptBaseUrl = std::nullopt;
  std::optional<QString> donationCertificateBaseUrl = std::nullopt;
  std::optional<QString> feeReceiptBaseUrl = std::nullopt;
  std::optional<QString> appointmentLetterBaseUrl = std::nullopt;

  // The URL named by an asset key; none for an unset image or a key in neither list.
  std::optional<QString> urlForAssetKey(const QString& key) const;
  // A copy with the image of that asset key set; for a key in neither list an unchanged copy.
  SchoolBrandingAssets copyWithUrl(const QString& key, const QString& url) const;
  // The background a new template of the kind starts with.
  std::optional<QString> backgroundUrlForType(DocumentTemplateType type) const;

  // The 18 keys, each written even when null, then "updatedAt" as the server's time.
  cloud::Map toFirestore() const;
  // A missing document (none) gives no images; other keys of the document (the branding page keeps
  // its own there) are ignored. A URL of another kind is a std::invalid_argument naming its key.
  static SchoolBrandingAssets fromFirestore(const QString& schoolId, const std::optional<cloud::Map>& data);

  bool operator==(const SchoolBrandingAssets&) const = default;
};
