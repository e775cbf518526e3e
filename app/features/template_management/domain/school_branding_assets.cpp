/*
 * Ties each branding image to its stored key, its asset key and its struct member through one
 * table. Lookup by asset key, copying with a new URL, writing and reading all go through that
 * table, so they cannot disagree about an image. The two key lists repeat the asset keys with
 * labels for display, and between them they name every row. Choosing a background for a document
 * kind is the one step that names members directly.
 */
#include "features/template_management/domain/school_branding_assets.h"

#include "core/cloud/document_reader.h"
#include "core/l10n/app_locale.h"

#include <array>

namespace {

using BrandingImageField = std::optional<QString> SchoolBrandingAssets::*;

// The member pointer lets one loop read or write any image of any record. A new image needs a
// struct member, a row, a larger array size and an entry in one of the two key lists.
struct BrandingImageRow {
  const char* cloudKey;
  const char* assetKey;
  BrandingImageField url;
};

// Every image of the record, in its stored order.
const std::array<BrandingImageRow, 18> kBrandingImageRows{{
    {"schoolLogoUrl", "school_logo", &SchoolBrandingAssets::schoolLogoUrl},
    {"ngoLogoUrl", "ngo_logo", &SchoolBrandingAssets::ngoLogoUrl},
    {"principalSignatureUrl", "principal_signature", &SchoolBrandingAssets::principalSignatureUrl},
    {"secretarySignatureUrl", "secretary_signature", &SchoolBrandingAssets::secretarySignatureUrl},
    {"schoolStampUrl", "school_stamp", &SchoolBrandingAssets::schoolStampUrl},
    {"watermarkUrl", "watermark", &SchoolBrandingAssets::watermarkUrl},
    {"qrCodeImageUrl", "qr_code", &SchoolBrandingAssets::qrCodeImageUrl},
    {"backgroundImageUrl", "background", &SchoolBrandingAssets::backgroundImageUrl},
    {"certificateBorderUrl", "certificate_border", &SchoolBrandingAssets::certificateBorderUrl},
    {"upiQrUrl", "upi_qr", &SchoolBrandingAssets::upiQrUrl},
    {"headerImageUrl", "header", &SchoolBrandingAssets::headerImageUrl},
    {"footerImageUrl", "footer", &SchoolBrandingAssets::footerImageUrl},
    {"idCardFrontBaseUrl", "id_card_front", &SchoolBrandingAssets::idCardFrontBaseUrl},
    {"idCardBackBaseUrl", "id_card_back", &SchoolBrandingAssets::idCardBackBaseUrl},
    {"donationReceiptBaseUrl", "donation_receipt", &SchoolBrandingAssets::donationReceiptBaseUrl},
    {"donationCertificateBaseUrl", "donation_certificate", &SchoolBrandingAssets::donationCertificateBaseUrl},
    {"feeReceiptBaseUrl", "fee_receipt", &SchoolBrandingAssets::feeReceiptBaseUrl},
    {"appointmentLetterBaseUrl", "appointment_letter", &SchoolBrandingAssets::appointmentLetterBaseUrl},
}};

// Null means that no image has this key. The row returned belongs to the static table, so the
// pointer stays valid after the call.
const BrandingImageRow* brandingImageRowFor(const QString& assetKey) {
  for (const BrandingImageRow& row : kBrandingImageRows) {
    if (assetKey == QLatin1String(row.assetKey)) return &row;
  }
  return nullptr;
}

// Translates the label at the moment of the call, which is why lists built from it hold on to one
// language.
BrandingAssetKey brandingAssetKey(const char* key, const char* english, const char* hindi, bool marked) {
  return BrandingAssetKey{.key = QString::fromLatin1(key), .label = ::tr(english, hindi), .marked = marked};
}

}  // namespace

// These keys must match the table's asset keys letter for letter; a key without a row would show a
// label but never find or store a URL.
const QList<BrandingAssetKey>& kBrandingAssetKeys() {
  static const QList<BrandingAssetKey> keys{
      brandingAssetKey("school_logo", "Website / School Logo", "वेबसाइट लोगो", true),
      brandingAssetKey("ngo_logo", "NGO Logo", "NGO लोगो", false),
      brandingAssetKey("principal_signature", "Signature Pic", "हस्ताक्षर", true),
      brandingAssetKey("secretary_signature", "Secretary Signature", "सचिव हस्ताक्षर", false),
      brandingAssetKey("school_stamp", "School Stamp", "स्कूल मुहर", false),
      brandingAssetKey("watermark", "Watermark", "वॉटरमार्क", false),
      brandingAssetKey("qr_code", "QR Code Image", "QR छवि", false),
      brandingAssetKey("background", "Background Image", "पृष्ठभूमि", false),
      brandingAssetKey("certificate_border", "Certificate Border", "बॉर्डर", false),
      brandingAssetKey("upi_qr", "UPI QR Poster", "UPI QR पोस्टर", false),
      brandingAssetKey("header", "Header Image", "हेडर", false),
      brandingAssetKey("footer", "Footer Image", "फुटर", false),
  };
  return keys;
}

// The order here is for display and differs from the table's, where the fee receipt comes before
// the appointment letter. Lookups go by key, so this does no harm.
const QList<BrandingAssetKey>& kTemplateBaseAssetKeys() {
  static const QList<BrandingAssetKey> keys{
      brandingAssetKey("id_card_front", "ID Card Front", "ID कार्ड सामने", true),
      brandingAssetKey("id_card_back", "ID Card Back", "ID कार्ड पीछे", true),
      brandingAssetKey("donation_receipt", "Donation Receipt", "दान रसीद", true),
      brandingAssetKey("donation_certificate", "Certificate", "आभार पत्र", true),
      brandingAssetKey("appointment_letter", "Niyukti (Appointment)", "नियुक्ति पत्र", false),
      brandingAssetKey("fee_receipt", "Fee Slip", "शुल्क रसीद", true),
  };
  return keys;
}

std::optional<QString> SchoolBrandingAssets::urlForAssetKey(const QString& key) const {
  const BrandingImageRow* row = brandingImageRowFor(key);
  // An unknown key and an image that was never set give the same empty result, so a caller cannot
  // tell them apart here.
  return row ? this->*(row->url) : std::nullopt;
}

SchoolBrandingAssets SchoolBrandingAssets::copyWithUrl(const QString& key, const QString& url) const {
  SchoolBrandingAssets next = *this;
  // Only sets, never clears: an empty url is stored as a present but empty text.
  if (const BrandingImageRow* row = brandingImageRowFor(key)) next.*(row->url) = url;
  return next;
}

// Kinds with a base design of their own use it, and the rest share the general background image.
// The result can still be none when the chosen image is not set.
std::optional<QString> SchoolBrandingAssets::backgroundUrlForType(DocumentTemplateType type) const {
  using T = DocumentTemplateType;
  // Falls back to the header image only when the base is absent. A base that holds an empty text
  // counts as set and is returned as it is.
  const auto orHeader = [this](const std::optional<QString>& base) { return base ? base : headerImageUrl; };
  switch (type) {
    // The two student card sides have no fallback: a letterhead header is not used for them, so an
    // unset design gives none.
    case T::studentIdCardFront: return idCardFrontBaseUrl;
    case T::studentIdCardBack: return idCardBackBaseUrl;
    case T::donationReceipt: return orHeader(donationReceiptBaseUrl);
    // Four certificate kinds share the donation certificate's base. With that unset and a header
    // image present, a bonafide certificate starts on the header.
    case T::donationCertificate:
    case T::characterCertificate:
    case T::bonafideCertificate:
    case T::experienceCertificate: return orHeader(donationCertificateBaseUrl);
    case T::feeReceipt: return orHeader(feeReceiptBaseUrl);
    case T::appointmentLetter: return orHeader(appointmentLetterBaseUrl);
    // Takes in the other card kinds, the transfer certificate, admit and result cards and the
    // salary slip.
    default: return backgroundImageUrl;
  }
}

// The school id is left out because it belongs to the document's path. Nulls are written
// explicitly, so saving a record with an unset image also clears that key in the cloud.
cloud::Map SchoolBrandingAssets::toFirestore() const {
  cloud::Map data;
  for (const BrandingImageRow& row : kBrandingImageRows)
    data.insert(row.cloudKey, nullableText(this->*(row.url)));
  data.insert("updatedAt", cloud::FieldValue::serverTimestamp());
  return data;
}

SchoolBrandingAssets SchoolBrandingAssets::fromFirestore(const QString& schoolId,
                                                         const std::optional<cloud::Map>& data) {
  SchoolBrandingAssets assets;
  assets.schoolId = schoolId;
  // A school without a saved document still gets a usable record that carries its id.
  if (!data) return assets;
  const DocumentReader read(*data);
  // Assigns every image, so an absent key leaves the member without a value.
  for (const BrandingImageRow& row : kBrandingImageRows) assets.*(row.url) = read.text(row.cloudKey);
  return assets;
}
