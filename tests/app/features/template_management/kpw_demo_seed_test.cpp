// The demo organisation over the embedded cloud: what a first and a second seed leave, who may run it,
// images that fail, and the demo receipt's values, which need no cloud at all.
#include "features/template_management/data/demo/kpw_demo_constants.h"
#include "features/template_management/data/demo/kpw_demo_seed_service.h"

#include "features/template_management/domain/template_tag_resolver.h"

#include "app/core/storage/storage_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using lumora::test::await;
using Kpw = KpwDemoConstants;

// The helpers read what the seed left through the cloud app's server Firestore, so an expectation
// compares stored data and not what the seeder reports.
class KpwDemoSeedTest : public lumora::test::StorageFixture {
 protected:
  KpwDemoSeedService& seeder() { return read(kpwDemoSeedServiceProvider); }
  // A missing document comes back as nullopt, which lets a test check both that something was
  // written and that nothing was. The ASSERT_TRUE after a call guards the dereference that follows
  // it.
  std::optional<cloud::Map> document(const QString& path) {
    const cloud::DocumentSnapshot snap = await(cloudApp->serverFirestore().doc(path).get());
    if (!snap.exists()) return std::nullopt;
    return snap.data();
  }
  int count(const QString& path) { return await(cloudApp->serverFirestore().collection(path).get()).size(); }
  static QString schoolPath() { return "schools/" + Kpw::schoolId; }
  // This is the Firestore document holding the image URLs. The image files are in storage under
  // the same prefix, one "<assetKey>.jpg" for each image.
  static QString brandingPath() { return schoolPath() + "/branding/assets"; }
};

TEST_F(KpwDemoSeedTest, AFirstRunWritesTheOrganisationAndASecondOneChangesNoTemplate) {
  const QString uid = signInAs("superAdmin");
  const KpwDemoSeedResult first = await(seeder().seedAll(uid));
  // The number counts what this run installed, not what the school holds. That is why the second
  // run reports 0 while the collection still has 11.
  EXPECT_EQ(first.templatesInstalled, 11);
  EXPECT_EQ(first.receiptNumber, "KPW-DN-2026-0001");

  const std::optional<cloud::Map> school = document(schoolPath());
  ASSERT_TRUE(school);
  EXPECT_EQ(school->value("name").toString(), Kpw::nameEn);
  EXPECT_EQ(school->value("status").toString(), "active");
  ASSERT_TRUE(school->contains("createdAt"));
  // Kept from before the second run, which must leave the first creation time as it was.
  const cloud::Value createdAt = school->value("createdAt");
  const std::optional<cloud::Map> ngo = document("ngos/" + Kpw::schoolId);
  ASSERT_TRUE(ngo);
  EXPECT_EQ(ngo->value("registrationNumber").toString(), "KPW-" + Kpw::districtCode + "-2010-001");
  EXPECT_EQ(ngo->value("schoolId").toString(), Kpw::schoolId);

  // Each stored file must equal the bundled asset byte for byte, so an image that is scaled or
  // encoded again on its way up fails here.
  for (const Kpw::BrandingImage& image : Kpw::brandingImages()) {
    SCOPED_TRACE(image.assetKey.toStdString());
    QFile asset(Kpw::assetFolder + image.file);
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored(schoolPath() + "/branding/" + image.assetKey + ".jpg"), asset.readAll());
  }
  const std::optional<cloud::Map> branding = document(brandingPath());
  ASSERT_TRUE(branding);
  // Reading through the app's own parser lets the loop ask by asset key, without repeating the
  // name of each cloud field.
  const SchoolBrandingAssets assets = SchoolBrandingAssets::fromFirestore(Kpw::schoolId, branding);
  for (const Kpw::BrandingImage& image : Kpw::brandingImages())
    EXPECT_TRUE(assets.urlForAssetKey(image.assetKey)) << image.assetKey.toStdString();
  // The key itself must be absent, not just null. SchoolBrandingAssets::toFirestore writes a null
  // for an image that isn't set, so storing that whole form here would add this key and could wipe
  // an administrator's image on a later run.
  EXPECT_FALSE(branding->contains("headerImageUrl"));

  EXPECT_EQ(count(schoolPath() + "/document_templates"), 11);
  const std::optional<cloud::Map> student = document(schoolPath() + "/students/" + Kpw::studentId);
  ASSERT_TRUE(student);
  EXPECT_EQ(student->value("studentIdCode").toString(), "KPW-STU-2026-001");
  const std::optional<cloud::Map> donation = document("ngos/" + Kpw::schoolId + "/donations/" + Kpw::donationId);
  ASSERT_TRUE(donation);
  EXPECT_EQ(donation->value("receiptNumber").toString(), "KPW-DN-2026-0001");
  EXPECT_EQ(donation->value("amount").toDouble(), 5100.0);

  // An image the administrator put under a key the seed does not fill stays through a run.
  await(cloudApp->serverFirestore().doc(brandingPath()).set(cloud::Map{{"headerImageUrl", "https://x/header.png"}},
                                                               cloud::SetOptions::merged()));
  // Same user and same data as the first run. The count of 11 below shows that no template was
  // added twice, and the receipt number must not move on to a next one.
  const KpwDemoSeedResult second = await(seeder().seedAll(uid));
  EXPECT_EQ(second.templatesInstalled, 0);
  EXPECT_EQ(second.receiptNumber, "KPW-DN-2026-0001");
  EXPECT_EQ(count(schoolPath() + "/document_templates"), 11);
  EXPECT_EQ(document(schoolPath())->value("createdAt"), createdAt);
  EXPECT_EQ(document(brandingPath())->value("headerImageUrl").toString(), "https://x/header.png");
}

TEST_F(KpwDemoSeedTest, OnlyASuperAdministratorSeeds) {
  // Signed out, then as a principal and an NGO administrator: refused before anything is written.
  for (const QString role : {QString(), QStringLiteral("principal"), QStringLiteral("ngoAdmin")}) {
    SCOPED_TRACE(role.toStdString());
    // Stays empty for the signed-out case, which has to come first because no pass through the
    // loop signs out again.
    QString uid;
    if (!role.isEmpty()) uid = signInAs(role, role + "@school.in");
    // The exception reaches the test through await, and its type is left open. The checks after it
    // matter as much: a refusal that came after the first write would leave one of these documents
    // behind.
    EXPECT_ANY_THROW(await(seeder().seedAll(uid)));
    EXPECT_FALSE(document(schoolPath()));
    EXPECT_FALSE(document("ngos/" + Kpw::schoolId));
  }
}

TEST_F(KpwDemoSeedTest, WhenEveryImageFailsTheBrandingDocumentIsUntouched) {
  signInAs("superAdmin");
  const cloud::Map before{{"headerImageUrl", "https://x/header.png"}, {"schoolLogoUrl", "https://x/logo.png"}};
  // Written before the failures are armed, so that this call doesn't use one of them up.
  await(cloudApp->serverFirestore().doc(brandingPath()).set(before));
  // The first call of each of the twelve uploads fails.
  cloudApp->faults().failNext("unavailable", static_cast<int>(Kpw::brandingImages().size()));
  // Failed uploads are reported as a count of 0, not thrown.
  EXPECT_EQ(await(seeder().uploadBuiltInBranding(Kpw::schoolId)), 0);
  // Leaves no failure armed for the read that follows.
  cloudApp->faults().failNext("unavailable", 0);
  // Comparing the whole map also catches a key that was added, such as a timestamp, and not just a
  // URL that was lost.
  EXPECT_EQ(document(brandingPath()), before);
}

TEST(KpwDemoConstantsTest, TheDemoReceiptNeedsNoCloud) {
  const MergeMap values = Kpw::sampleDonationMergeData();
  // A whole amount prints without decimals.
  EXPECT_EQ(TemplateTagResolver::resolve(QString("{{donation_amount}}"), values), "5100");
  EXPECT_EQ(TemplateTagResolver::resolve(QString("{{payment_mode}}"), values), "UPI");
  // The 15 can't be a month, so this value fixes the order as day, month, year.
  EXPECT_EQ(TemplateTagResolver::resolve(QString("{{date}}"), values), "15/06/2026");
  EXPECT_EQ(TemplateTagResolver::resolve(QString("{{receipt_no}}"), values), "KPW-DN-2026-0001");
  ASSERT_TRUE(values.contains("{{ngo_logo}}"));
  EXPECT_EQ(TemplateTagResolver::resolve(QString("{{ngo_logo}}"), values), "");

  const DocumentTemplate a = Kpw::donationReceiptTemplate();
  const DocumentTemplate b = Kpw::donationReceiptTemplate();
  EXPECT_FALSE(a.id.isEmpty());
  // Every call makes a new id, so two copies of the template can't be compared as whole records.
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.type, DocumentTemplateType::donationReceipt);
  EXPECT_EQ(a.schoolId, Kpw::schoolId);
  EXPECT_EQ(a.backgroundUrl, std::nullopt);
  EXPECT_EQ(a.createdByUid, std::nullopt);
  EXPECT_FALSE(a.fields.isEmpty());
}

}  // namespace
