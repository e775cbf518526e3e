// The template store over the embedded cloud as a principal of s1 meets it: the one default per kind,
// saves that read back, the starter set, the branding document shared with the branding page, and the
// template images in file storage under the policy.
#include "features/template_management/data/template_firestore_service.h"
#include "features/template_management/data/template_storage_service.h"

#include "app/core/storage/storage_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;
using lumora::test::spinUntil;
using T = DocumentTemplateType;

// Each test drives the two services taken from the providers, while the helpers below read and
// write through serverFirestore(). What a service claims to have saved is thus checked against the
// stored document and not against the service's own answer. All paths lie under school s1.
class TemplateStoreTest : public lumora::test::StorageFixture {
 protected:
  TemplateFirestoreService& store() { return read(templateFirestoreServiceProvider); }
  TemplateStorageService& images() { return read(templateStorageServiceProvider); }

  // A template document written as another device would have, beside the service.
  void putTemplate(const QString& id, T type, bool isDefault, const QString& name = "Mine") {
    // The id appears only in the document path and is never set on t. No creator is set either,
    // which a later test relies on when it expects a null createdByUid.
    DocumentTemplate t;
    t.schoolId = "s1";
    t.type = type;
    t.name = name;
    t.isDefault = isDefault;
    await(cloudApp->serverFirestore().doc("schools/s1/document_templates/" + id).set(t.toFirestore()));
  }
  // The map comes without the document's id, so callers that rebuild a template pass the id to
  // fromFirestore again.
  cloud::Map storedTemplate(const QString& id) {
    return await(cloudApp->serverFirestore().doc("schools/s1/document_templates/" + id).get()).data();
  }
  // Counts the documents of all kinds together, so a stray document of another kind would show up
  // too.
  int templateCount() {
    return await(cloudApp->serverFirestore().collection("schools/s1/document_templates").get()).size();
  }
  QString defaultId(T type) {
    const std::optional<DocumentTemplate> found = await(store().getDefaultTemplate("s1", type));
    return found ? found->id : QStringLiteral("<none>");
  }
  // The id is left unset, which makes saveTemplate choose one; the caller has to take it from the
  // returned template.
  DocumentTemplate fresh(T type, const QString& name) {
    DocumentTemplate t;
    t.schoolId = "s1";
    t.type = type;
    t.name = name;
    return t;
  }
};

TEST_F(TemplateStoreTest, OneDefaultPerKindFollowsTheLatestDefaultSave) {
  putTemplate("a", T::feeReceipt, false);
  putTemplate("b", T::feeReceipt, false);
  putTemplate("other", T::salarySlip, true);
  // Templates of other kinds exist at this point, yet the lookup does not borrow one of them.
  EXPECT_EQ(defaultId(T::donationReceipt), "<none>");
  // Neither fee receipt is marked as default, so the lookup falls back to one of the two. Which
  // one is left open: the test takes the other as second, so the save below has to change the
  // answer.
  const QString first = defaultId(T::feeReceipt);
  ASSERT_TRUE(first == "a" || first == "b") << first.toStdString();
  const QString second = first == "a" ? "b" : "a";

  // The template is rebuilt from the stored document under its own id, so the save updates that
  // document and adds none.
  DocumentTemplate chosen = DocumentTemplate::fromFirestore(second, storedTemplate(second));
  const DocumentTemplate saved = await(store().saveTemplate(chosen, true, QString("u1")));
  EXPECT_TRUE(saved.isDefault);
  EXPECT_EQ(saved.createdByUid, "u1");
  EXPECT_EQ(defaultId(T::feeReceipt), second);

  // A second default of the kind clears the first; saving the default again clears nothing, and the
  // default of another kind is never touched.
  chosen = DocumentTemplate::fromFirestore(first, storedTemplate(first));
  await(store().saveTemplate(chosen, true));
  EXPECT_FALSE(storedTemplate(second).value("isDefault").toBool());
  // The step that clears the old default has to skip the document being saved, or this repeated
  // save would leave the kind without a default.
  await(store().saveTemplate(chosen, true));
  EXPECT_TRUE(storedTemplate(first).value("isDefault").toBool());
  // No uid was passed for this template and its document had none, so the field stays null; the
  // "u1" of the other save does not leak into it.
  EXPECT_TRUE(storedTemplate(first).value("createdByUid").isNull());
  EXPECT_TRUE(storedTemplate("other").value("isDefault").toBool());
  EXPECT_EQ(defaultId(T::feeReceipt), first);

  // Deleting the default leaves the kind's other template to be found.
  await(store().deleteTemplate("s1", first));
  // The flag of second was cleared above, so it is found through the fallback and not as a
  // default. With "other" it makes the two documents counted next.
  EXPECT_EQ(defaultId(T::feeReceipt), second);
  EXPECT_EQ(templateCount(), 2);
}

TEST_F(TemplateStoreTest, ANewTemplateGetsAnIdAndItsSecondSaveUpdatesTheSameDocument) {
  const DocumentTemplate first = await(store().saveTemplate(fresh(T::admitCard, "Admit"), false));
  // fromString gives a null id for text that is no UUID, so this checks the format as well as the
  // presence of an id.
  EXPECT_FALSE(QUuid::fromString(first.id).isNull()) << first.id.toStdString();
  EXPECT_EQ(QUuid::fromString(first.id).version(), QUuid::Random);
  EXPECT_FALSE(first.isDefault);  // the template's own flag is kept without setDefault
  EXPECT_TRUE(first.updatedAt.has_value());
  // The copy carries the generated id, and that id is what turns the second save into an update;
  // the count stays at 1.
  DocumentTemplate renamed = first;
  renamed.name = "Admit 2";
  const DocumentTemplate again = await(store().saveTemplate(renamed, false));
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.name, "Admit 2");
  EXPECT_EQ(templateCount(), 1);
  // An id that is no single document fails before anything is written.
  DocumentTemplate stray = fresh(T::admitCard, "Stray");
  // The slash would stretch the path to schools/s1/document_templates/x/y, five segments, which
  // names a collection and not a document.
  stray.id = "x/y";
  EXPECT_THROW(await(store().saveTemplate(stray, false)), std::invalid_argument);
  EXPECT_EQ(templateCount(), 1);
}

TEST_F(TemplateStoreTest, StartersFillOnlyTheKindsWithoutATemplate) {
  SchoolBrandingAssets branding;
  branding.schoolId = "s1";
  branding.idCardFrontBaseUrl = "https://img/front.jpg";
  branding.headerImageUrl = "https://img/header.jpg";
  // The branding has to be stored before the starters are installed, because their backgrounds are
  // taken from it.
  await(store().saveBranding(branding));

  const QList<DocumentTemplate> made = await(store().installStarterTemplates("s1", QString("u1")));
  ASSERT_EQ(made.size(), 11);
  // The position matters: the returned list follows the order of starterKinds(), and the fixed
  // indexes after the loop depend on that.
  for (qsizetype i = 0; i < made.size(); ++i) {
    const DocumentTemplate& t = made[i];
    EXPECT_EQ(t.type, TemplateFirestoreService::starterKinds()[i]) << i;
    EXPECT_TRUE(t.isDefault) << i;
    EXPECT_FALSE(t.fields.isEmpty()) << i;
    EXPECT_EQ(t.backgroundUrl, branding.backgroundUrlForType(t.type)) << i;
    EXPECT_EQ(t.createdByUid, "u1");
    EXPECT_EQ(DocumentTemplate::fromFirestore(t.id, storedTemplate(t.id)), t) << i;
  }
  EXPECT_EQ(made[0].backgroundUrl, "https://img/front.jpg");
  // A kind whose branding image is not set gets no background at all, which differs from an empty
  // address.
  EXPECT_EQ(made[1].backgroundUrl, std::nullopt);
  EXPECT_EQ(made[2].backgroundUrl, "https://img/header.jpg");
  // Every starter kind now has a template, so a second run makes none and the count stays at 11.
  EXPECT_EQ(await(store().installStarterTemplates("s1")).size(), 0);
  EXPECT_EQ(templateCount(), 11);
}

TEST_F(TemplateStoreTest, AFeeReceiptThatIsNoDefaultStillKeepsItsStarterOut) {
  putTemplate("own", T::feeReceipt, false, "Our receipt");
  const cloud::Map before = storedTemplate("own");
  const QList<DocumentTemplate> made = await(store().installStarterTemplates("s1"));
  // One of the 11 starter kinds is already taken, which leaves 10. Having a template is what
  // counts, not having a default.
  ASSERT_EQ(made.size(), 10);
  for (const DocumentTemplate& t : made) EXPECT_NE(t.type, T::feeReceipt);
  EXPECT_EQ(storedTemplate("own"), before);
  EXPECT_EQ(defaultId(T::feeReceipt), "own");
}

TEST_F(TemplateStoreTest, TheListIsNewestFirstAndFollowsChanges) {
  auto stream = store().watchTemplates("s1");
  // One entry for each feed received, holding the template names in feed order. It is declared
  // before the subscription so that it outlives the callback writing to it.
  QList<QStringList> names;
  const kit::Subscription sub = stream.listen([&names](const AdminFeed<DocumentTemplate>& feed) {
    QStringList line;
    for (const DocumentTemplate& t : feed.items) line << t.name;
    names << (feed.error ? QStringList{"error"} : line);
  });
  await(store().saveTemplate(fresh(T::feeReceipt, "Older"), false));
  // Only the latest list is compared, so extra feeds in between do no harm. The isEmpty() check
  // comes first because last() on an empty list is not allowed; the next wait can do without it.
  ASSERT_TRUE(spinUntil([&names] { return !names.isEmpty() && names.last() == QStringList{"Older"}; }));
  await(store().saveTemplate(fresh(T::salarySlip, "Newer"), false));
  ASSERT_TRUE(spinUntil([&names] { return names.last() == (QStringList{"Newer", "Older"}); }));
}

// The branding page keeps its own keys in the same document: neither writer loses the other's.
TEST_F(TemplateStoreTest, TheBrandingDocumentIsSharedWithTheBrandingPage) {
  await(cloudApp->serverFirestore().doc("schools/s1/branding/assets").set({{"logoUrl", "https://page/logo"},
                                                                           {"message", "Welcome"}}));
  const SchoolBrandingAssets pageOnly = await(store().getBranding("s1"));
  // Neither "logoUrl" nor "message" is read into the assets, so only the school id is set.
  EXPECT_EQ(pageOnly, SchoolBrandingAssets{.schoolId = "s1"});

  auto stream = store().watchBranding("s1");
  QList<std::optional<QString>> seen;
  const kit::Subscription sub = stream.listen([&seen](const BrandingFeed& feed) {
    seen << (feed.branding ? feed.branding->watermarkUrl : QString("error"));
  });
  // Waiting for the first feed makes sure the state before the save has been seen, so the later
  // value must come from the change.
  ASSERT_TRUE(spinUntil([&seen] { return seen.size() == 1; }));
  EXPECT_EQ(seen.front(), std::nullopt);

  // This copy knows nothing of the page's two keys. A save that replaced the whole document would
  // therefore drop them, and the checks on "logoUrl" and "message" below would fail.
  const SchoolBrandingAssets next = pageOnly.copyWithUrl("watermark", "https://img/w.jpg");
  await(store().saveBranding(next));
  ASSERT_TRUE(spinUntil([&seen] { return seen.last() == "https://img/w.jpg"; }));
  const cloud::Map stored = await(cloudApp->serverFirestore().doc("schools/s1/branding/assets").get()).data();
  EXPECT_EQ(stored.value("logoUrl").toString(), "https://page/logo");
  EXPECT_EQ(stored.value("message").toString(), "Welcome");
  EXPECT_EQ(await(store().getBranding("s1")), next);
}

TEST_F(TemplateStoreTest, TemplateImagesAreStoredUpToTheImageLimit) {
  // 3 × 1024 × 1024 bytes. The limit itself is still accepted and one byte more is refused.
  constexpr qint64 kLimit = 3'145'728;
  const QString url = await(images().uploadBrandingAsset("watermark", bytesOfSize(kLimit), "s1"));
  EXPECT_FALSE(url.isEmpty());
  EXPECT_EQ(stored("schools/s1/branding/watermark.jpg")->size(), kLimit);
  EXPECT_EQ(fetch(url).body.size(), kLimit);

  EXPECT_EQ(deniedMessage([this] {
              return images().uploadBrandingAsset("school_stamp", bytesOfSize(kLimit + 1), "s1");
            }),
            "Image max 3 MB.");
  EXPECT_EQ(stored("schools/s1/branding/school_stamp.jpg"), std::nullopt);

  const QString background = await(images().uploadTemplateBackground(bytesOfSize(10), "s1", "t1"));
  EXPECT_FALSE(background.isEmpty());
  EXPECT_EQ(stored("schools/s1/templates/t1/background.jpg"), bytesOfSize(10));
  EXPECT_EQ(deniedMessage([this] {
              return images().uploadTemplateBackground(bytesOfSize(kLimit + 1), "s1", "t1");
            }),
            "Image max 3 MB.");
  // A refused replacement leaves the earlier image of 10 bytes as it was.
  EXPECT_EQ(stored("schools/s1/templates/t1/background.jpg"), bytesOfSize(10));

  // The school's logo and banner share the folder: a name that is no asset key never reaches it.
  EXPECT_THROW(await(images().uploadBrandingAsset("logo", bytesOfSize(10), "s1")), std::invalid_argument);
  // The template id becomes a folder name in the path, so ".." is rejected as an argument before
  // it can stand for the parent folder.
  EXPECT_THROW(await(images().uploadTemplateBackground(bytesOfSize(10), "s1", "..")), std::invalid_argument);
  EXPECT_EQ(stored("schools/s1/branding/logo.jpg"), std::nullopt);
}

}  // namespace
