// A school's branding images: which field an asset key names, the default background of each
// document kind, the cloud form, and the two asset key lists.
#include "features/template_management/domain/school_branding_assets.h"

#include "core/l10n/app_locale.h"

#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using lumora::test::await;

// The 18 images, by cloud key, as the record holds them.
QList<std::pair<QString, std::optional<QString>>> brandingImages(const SchoolBrandingAssets& a) {
  // The fields are read directly, without urlForAssetKey, so the tests can see which one a key
  // really set. A new image field has to be added here as well, or a key that sets it will seem to
  // change nothing.
  return {{"schoolLogoUrl", a.schoolLogoUrl},
          {"ngoLogoUrl", a.ngoLogoUrl},
          {"principalSignatureUrl", a.principalSignatureUrl},
          {"secretarySignatureUrl", a.secretarySignatureUrl},
          {"schoolStampUrl", a.schoolStampUrl},
          {"watermarkUrl", a.watermarkUrl},
          {"qrCodeImageUrl", a.qrCodeImageUrl},
          {"backgroundImageUrl", a.backgroundImageUrl},
          {"certificateBorderUrl", a.certificateBorderUrl},
          {"upiQrUrl", a.upiQrUrl},
          {"headerImageUrl", a.headerImageUrl},
          {"footerImageUrl", a.footerImageUrl},
          {"idCardFrontBaseUrl", a.idCardFrontBaseUrl},
          {"idCardBackBaseUrl", a.idCardBackBaseUrl},
          {"donationReceiptBaseUrl", a.donationReceiptBaseUrl},
          {"donationCertificateBaseUrl", a.donationCertificateBaseUrl},
          {"feeReceiptBaseUrl", a.feeReceiptBaseUrl},
          {"appointmentLetterBaseUrl", a.appointmentLetterBaseUrl}};
}

TEST(SchoolBrandingAssetsTest, EachAssetKeyNamesOneImage) {
  // The base for every copy below. copyWithUrl returns a new record and leaves this one empty, so
  // no key sees an image set by another.
  const SchoolBrandingAssets none{.schoolId = "s1"};
  EXPECT_EQ(none.urlForAssetKey("nope"), std::nullopt);
  // An unknown key is no error: the copy equals the original.
  EXPECT_EQ(none.copyWithUrl("nope", "https://x/y.png"), none);
  // Comparing whole records shows that the school id is carried over and that no other image is
  // touched.
  EXPECT_EQ(none.copyWithUrl("watermark", "https://x/wm.png"),
            (SchoolBrandingAssets{.schoolId = "s1", .watermarkUrl = "https://x/wm.png"}));

  // Every key of the two lists sets exactly one image, a different one for each key, and reads it back.
  QSet<QString> imagesSet;
  // Taking the addresses works because both functions return a reference to a list that lives on,
  // not a temporary.
  for (const auto* list : {&kBrandingAssetKeys(), &kTemplateBaseAssetKeys()}) {
    for (const BrandingAssetKey& entry : *list) {
      SCOPED_TRACE(entry.key.toStdString());
      const QString url = "https://files/" + entry.key;
      const SchoolBrandingAssets one = none.copyWithUrl(entry.key, url);
      // Reading back isn't enough by itself. If setter and getter agreed on the same wrong field,
      // this would still pass, so the fields are also searched below.
      EXPECT_EQ(one.urlForAssetKey(entry.key), url);
      QStringList changed;
      for (const auto& [cloudKey, value] : brandingImages(one)) {
        if (value) changed << cloudKey;
      }
      // Has to be an ASSERT, since first() on an empty list is not allowed.
      ASSERT_EQ(changed.size(), 1);
      imagesSet.insert(changed.first());
    }
  }
  // 12 general keys and 6 template base keys give 18 different fields. If two keys shared a field,
  // the set would be smaller.
  EXPECT_EQ(imagesSet.size(), 18);
  // Two keys with their fields swapped would pass the loop above, as each still sets one field of
  // its own. These lines tie three keys to their fields by name.
  EXPECT_EQ(none.copyWithUrl("school_logo", "u").schoolLogoUrl, "u");
  EXPECT_EQ(none.copyWithUrl("appointment_letter", "u").appointmentLetterBaseUrl, "u");
  EXPECT_EQ(none.copyWithUrl("qr_code", "u").qrCodeImageUrl, "u");
}

TEST(SchoolBrandingAssetsTest, DefaultBackgroundOfEachKind) {
  using T = DocumentTemplateType;
  // With one image set, each of these two records shows whether a kind falls back on that image
  // when its own base is missing.
  const SchoolBrandingAssets headerOnly{.headerImageUrl = "header"};
  const SchoolBrandingAssets backgroundOnly{.backgroundImageUrl = "background"};
  // Everything is set at once, so the result shows which image wins. The designated initializers
  // must keep the order in which the fields are declared.
  const SchoolBrandingAssets bases{.backgroundImageUrl = "background",
                                   .headerImageUrl = "header",
                                   .idCardFrontBaseUrl = "front",
                                   .idCardBackBaseUrl = "back",
                                   .donationReceiptBaseUrl = "receipt",
                                   .donationCertificateBaseUrl = "certificate",
                                   .feeReceiptBaseUrl = "fee",
                                   .appointmentLetterBaseUrl = "letter"};
  // One row holds the expected background of a kind for each of the three records above.
  struct Case {
    T type;
    const char* withBases;
    const char* withHeaderOnly;      // nullptr: none
    const char* withBackgroundOnly;  // nullptr: none
  };
  // Three behaviours are covered. The ID card sides take their own base or nothing. Receipts,
  // letters and certificates take a base, then the header, but not the general background:
  // characterCertificate gives "certificate", "header" and none. The last four kinds take only the
  // general background, even when a header is set. A new kind needs a row here, because nothing
  // checks that the table is complete.
  const Case cases[] = {
      {T::studentIdCardFront, "front", nullptr, nullptr},
      {T::studentIdCardBack, "back", nullptr, nullptr},
      {T::donationReceipt, "receipt", "header", nullptr},
      {T::donationCertificate, "certificate", "header", nullptr},
      {T::feeReceipt, "fee", "header", nullptr},
      {T::appointmentLetter, "letter", "header", nullptr},
      {T::characterCertificate, "certificate", "header", nullptr},
      {T::bonafideCertificate, "certificate", "header", nullptr},
      {T::experienceCertificate, "certificate", "header", nullptr},
      {T::transferCertificate, "background", nullptr, "background"},
      {T::teacherIdCard, "background", nullptr, "background"},
      {T::salarySlip, "background", nullptr, "background"},
      {T::volunteerIdCard, "background", nullptr, "background"},
  };
  // Turns nullptr into an empty optional. A QString made from nullptr would be an optional that
  // holds a null string, which is not equal to nullopt.
  const auto expected = [](const char* url) { return url ? std::optional<QString>(url) : std::nullopt; };
  for (const Case& c : cases) {
    SCOPED_TRACE(DocumentTemplateTypeX::name(c.type).toStdString());
    EXPECT_EQ(bases.backgroundUrlForType(c.type), expected(c.withBases));
    EXPECT_EQ(headerOnly.backgroundUrlForType(c.type), expected(c.withHeaderOnly));
    EXPECT_EQ(backgroundOnly.backgroundUrlForType(c.type), expected(c.withBackgroundOnly));
  }
}

TEST(SchoolBrandingAssetsTest, CloudFormWritesEveryKeyAndReadsOnlyItsOwn) {
  // A school without a branding document has no images.
  const SchoolBrandingAssets missing = SchoolBrandingAssets::fromFirestore("s1", std::nullopt);
  // The id comes from the argument, so it is there even without a document.
  EXPECT_EQ(missing.schoolId, "s1");
  for (const auto& [cloudKey, value] : brandingImages(missing))
    EXPECT_EQ(value, std::nullopt) << cloudKey.toStdString();

  const auto cloudApp = lumora::test::makeEmbeddedCloud();
  cloud::DocumentReference doc = cloudApp->serverFirestore().doc("schools/s1/branding/assets");
  EXPECT_FALSE(await(doc.get()).exists());
  // Two images set and sixteen not, so that both forms of a value get written.
  const SchoolBrandingAssets written = missing.copyWithUrl("school_logo", "https://files/logo.png")
                                           .copyWithUrl("fee_receipt", "https://files/fee.png");
  await(doc.set(written.toFirestore()));
  // The branding page keeps keys of its own in the same document.
  const cloud::Map pageKeys{{"tagline", "Padhega India"}, {"schoolLogoUrl", "https://files/logo.png"}};
  // The merge is what keeps the other keys. A plain set would replace the document and the checks
  // below would miss most of them. The logo has the same URL as before, so the record read back
  // can still equal the one written.
  await(doc.set(pageKeys, cloud::SetOptions::merged()));

  const cloud::DocumentSnapshot snapshot = await(doc.get());
  const cloud::Map& stored = snapshot.data();
  for (const auto& [cloudKey, value] : brandingImages(written)) {
    // Checked before the value, because a key that is missing and a key that holds null are
    // different things here.
    ASSERT_TRUE(stored.contains(cloudKey)) << cloudKey.toStdString();
    // An image that isn't set is stored as an explicit null, not left out.
    EXPECT_EQ(stored.value(cloudKey).isNull(), !value.has_value()) << cloudKey.toStdString();
  }
  EXPECT_TRUE(stored.value("updatedAt").toTimestamp().has_value());
  // Equality shows that the extra "tagline" and the "updatedAt" stamp don't disturb reading.
  EXPECT_EQ(SchoolBrandingAssets::fromFirestore("s1", stored), written);
}

// The lists are built once: a later change of language leaves the labels they were built with.
TEST(SchoolBrandingAssetsTest, AssetKeyListsKeepTheirFirstLanguage) {
  // Copies, not references: a reference would compare the list with itself later on. These calls
  // also make sure that the lists are built before the language changes.
  const QList<BrandingAssetKey> first = kBrandingAssetKeys();
  const QList<BrandingAssetKey> firstBases = kTemplateBaseAssetKeys();
  const bool hindi = AppLocale::isHindi();
  // Switches to the other language, whichever was active, so the test doesn't depend on what ran
  // before it.
  AppLocale::setHindi(!hindi);
  const auto labels = [](const QList<BrandingAssetKey>& list) {
    QStringList out;
    for (const BrandingAssetKey& entry : list) out << entry.label;
    return out;
  };
  EXPECT_EQ(labels(kBrandingAssetKeys()), labels(first));
  EXPECT_EQ(labels(kTemplateBaseAssetKeys()), labels(firstBases));
  // The language is shared by the whole process, so it is put back for later tests. The checks
  // above are EXPECTs, which let the test get this far even when they fail.
  AppLocale::setHindi(hindi);

  QStringList keys;
  QList<bool> marked;
  for (const BrandingAssetKey& entry : first) {
    keys << entry.key;
    marked << entry.marked;
  }
  // The comparison covers the order as well as the keys.
  EXPECT_EQ(keys, (QStringList{"school_logo", "ngo_logo", "principal_signature", "secretary_signature",
                               "school_stamp", "watermark", "qr_code", "background", "certificate_border",
                               "upi_qr", "header", "footer"}));
  // Matched to the keys by position: true at the first and third places means school_logo and
  // principal_signature.
  EXPECT_EQ(marked,
            (QList<bool>{true, false, true, false, false, false, false, false, false, false, false, false}));
  keys.clear();
  marked.clear();
  for (const BrandingAssetKey& entry : firstBases) {
    keys << entry.key;
    marked << entry.marked;
  }
  EXPECT_EQ(keys, (QStringList{"id_card_front", "id_card_back", "donation_receipt", "donation_certificate",
                               "appointment_letter", "fee_receipt"}));
  // The one false is the fifth place, appointment_letter.
  EXPECT_EQ(marked, (QList<bool>{true, true, true, true, false, true}));
  // Whichever language came first, each label is one of the entry's pair.
  EXPECT_TRUE(first.at(0).label == "Website / School Logo" ||
              first.at(0).label == QString::fromUtf8("वेबसाइट लोगो"));
  EXPECT_TRUE(firstBases.at(3).label == "Certificate" ||
              firstBases.at(3).label == QString::fromUtf8("आभार पत्र"));
}

}  // namespace
