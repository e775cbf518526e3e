// The branding page: whose branding it edits, its slots following the branding document, uploads through
// the server's branding function and that function's refusals, the president's message, the document
// shared with the template store, the certificates hub, and pictures of both pages.
#include "core/auth/session/auth_session_notifier.h"
#include "core/branding/server/embedded_branding_callables.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "features/admin/presentation/super_admin_settings_page.h"
#include "features/branding/branding_screens.h"
#include "features/branding/presentation/branding_assets_page.h"
#include "features/branding/presentation/branding_entry_page.h"
#include "features/template_management/data/template_firestore_service.h"
#include "features/template_management/presentation/pages/certificates_templates_hub_page.h"
#include "features/template_management/presentation/template_management_page.h"
#include "features/template_management/template_management_screens.h"
#include "kit/async.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/text_area.h"

#include "cloud/cloud_app.h"
#include "cloud/cloud_exception.h"

#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/screens_router.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace lumora::test;

// Expected for a finished upload and also for the page's own notice that an image is too large; a
// refusal by the server is shown in the danger colour instead.
const QColor kBrandingGreen(0x2E, 0x7D, 0x32);

// Encodes a real picture in memory, because the upload function refuses bytes that it cannot read
// as an image. The small default size leaves room for padding up to an exact length.
QByteArray brandingPng(int width = 40, int height = 30) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x15, 0x65, 0xc0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A readable PNG of exactly `size` bytes: a PNG reader stops at its end and ignores what follows.
QByteArray brandingPngOfSize(qsizetype size) {
  // The gap is filled with zero bytes. The size asked for has to be at least that of the small
  // PNG, otherwise there is nothing to add and the result is longer than asked.
  QByteArray bytes = brandingPng();
  bytes.append(QByteArray(size - bytes.size(), '\0'));
  return bytes;
}

// Moves every page column below the given widget to its end, then lets the events run so that a
// picture shows the new position. The search covers descendants only, so a window or a page may be
// passed, but not the column itself.
void scrollToEnd(QWidget* page) {
  for (auto* column : page->findChildren<PageColumn*>()) {
    column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
  }
  drainEvents();
}

// Runs the branding pages against the embedded cloud with a file picker whose answer the test
// sets. A test signs in through the session, opens a page in the routed window or behind a router,
// acts on it, and then compares what the page shows with what the cloud holds. stored() and
// fileStored() read the cloud directly and not through the page.
class BrandingPageTest : public AppTestDevice {
 protected:
  void SetUp() override {
    auto selector = std::make_unique<FakeFileSelector>();
    // The registry takes ownership below, so only a plain pointer is kept for setting the picker's
    // answer.
    picker = selector.get();
    // Registered before the base SetUp, so the picker is already in the registry when the
    // container is given its overrides.
    registry.registrarForPlugin("file_selector").addPlugin(std::move(selector));
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    // Two schools exist, so that a test can sign in at one and try to reach the other.
    await(cloudApp->serverFirestore().doc("schools/s1").set({{"name", "Govt Inter College Rampur"}}));
    await(cloudApp->serverFirestore().doc("schools/s2").set({{"name", "Other School"}}));
    folder = freshDir("branding-images");
  }
  // The pages use the container, so the windows close first and the pending events run before the
  // base class takes the rest down.
  void TearDown() override {
    routed.close();
    window.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    // AppPlugins receives a pointer to the registry, which itself stays a member of the fixture.
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  // An approved account as the server's handlers make it, with an NGO when given; signed in through
  // the session.
  void signInWith(const QString& role, const QString& school, const std::optional<QString>& ngo = std::nullopt) {
    const QString email = role.toLower() + "." + school + ngo.value_or("") + "@school.in";
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
    cloud::Map doc{{"name", "Ravi Kumar"}, {"email", email}, {"role", role}, {"status", "approved"},
                   {"schoolId", school.isEmpty() ? cloud::Value() : cloud::Value(school)}};
    if (ngo) doc.insert("ngoId", *ngo);
    await(cloudApp->serverFirestore().doc("users/" + uid).set(doc));
    cloud::Map claims = claimsForProfile(doc);
    // Without a school the profile holds a null schoolId, while the claims must not have the field
    // at all.
    if (school.isEmpty()) claims.remove("schoolId");
    // The claims are set before the sign-in, so the session starts out with them.
    cloudApp->identityAdmin()->setCustomClaims(uid, claims);
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }
  // A fresh run of the program, with nobody signed in and no school chosen.
  void restartContainer() {
    // Pages and windows of the previous run go first, because they were built on the container
    // that is about to be replaced.
    routed.close();
    window.reset();
    drainEvents();
    container = start(extraOverrides());
    // The global pointer has to follow the replacement, or it would go on naming the previous
    // container.
    kit::ProviderContainer::setCurrent(container.get());
  }
  void choose(const QString& schoolId) {
    await(read(selectedSchoolProvider).select(School::fromFirestore(schoolId, {{"name", "Chosen School"}})));
    drainEvents();
  }
  // Writes the bytes into the test's folder and returns the path. The file is closed when the
  // function returns, so everything is on disk before a caller reads it.
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Opens the page for the given owner directly, without the choice that the entry page makes. A
  // test can therefore show a school that the signed-in user has no right to change. The result is
  // null when the window shows a page of another type.
  BrandingAssetsPage* showAssets(const QString& ownerPath, QSize size = {1280, 720}) {
    auto* page = qobject_cast<BrandingAssetsPage*>(routed.open(
        "/branding",
        [this, ownerPath](const kit::RouterState&) {
          return new BrandingAssetsPage(*container, ownerPath, BiText("School Branding", "टेम्पलेट"));
        },
        size));
    drainEvents();
    return page;
  }
  BrandingEntryPage* showEntry() {
    auto* page = qobject_cast<BrandingEntryPage*>(routed.open(
        "/branding", [this](const kit::RouterState&) { return new BrandingEntryPage(*container); }, {1280, 720}));
    drainEvents();
    return page;
  }
  // A document that does not exist reads as an empty map, so isEmpty() is enough to check that
  // nothing was written.
  cloud::Map stored(const QString& path) {
    const cloud::DocumentSnapshot doc = await(cloudApp->serverFirestore().doc(path).get());
    return doc.exists() ? doc.data() : cloud::Map{};
  }
  // Reading the bytes is the test for existence; any cloud error counts as not stored.
  bool fileStored(const QString& path) {
    try {
      await(cloudApp->storage().getBytes(path));
      return true;
    } catch (const cloud::CloudException&) {
      return false;
    }
  }
  // The function's refusal, or "" when it answered.
  QString refusal(const cloud::Map& request) {
    try {
      // Calls the function as whoever is signed in at the moment and goes past the page, so the
      // server's own checks are what is tested.
      await(cloudApp->functions().call("uploadBrandingAsset", cloud::Value(request)));
      return {};
    } catch (const cloud::CloudException& e) {
      return e.message();
    }
  }
  QString snack() { return snackText(routed.window()); }

  engine::PluginRegistry registry;
  FakeFileSelector* picker = nullptr;
  QString folder;
  RoutedWindow routed;
  std::unique_ptr<QWidget> window;
};

TEST_F(BrandingPageTest, TheLargestImageIsUploadedAndItsTileShowsItOnceTheDocumentSaysSo) {
  signInWith("principal", "s1");
  BrandingAssetsPage* page = showAssets("schools/s1");
  ASSERT_TRUE(page);
  BrandingAssetTile* logo = page->tile("logo");
  // With the language set to English the tile still carries its Hindi name; only the state after
  // the dot changes with the upload.
  EXPECT_EQ(logo->subtitleText(), "लोगो · Upload");
  // The button for changing an image exists only once the slot has one.
  EXPECT_FALSE(page->findChild<IconButton*>("brandingAssetChange"));

  // Exactly the largest size allowed, so the limit itself is still accepted. The capital extension
  // must still lead to a file ending in ".png".
  picker->answer = file("X.PNG", brandingPngOfSize(kBrandingImageMaxBytes));
  await(BrandingAssetsPage::pickAndUpload(page, "logo"));
  EXPECT_EQ(snack(), "Uploaded ✓");
  EXPECT_EQ(snackColour(routed.window()), kBrandingGreen);
  EXPECT_FALSE(page->isUploading("logo"));
  // Stored as a PNG in the page's own folder, never over the template store's or the registry's files.
  EXPECT_TRUE(fileStored("schools/s1/branding_assets/logo.png"));
  EXPECT_FALSE(fileStored("schools/s1/branding/logo.jpg"));
  // The tile takes its image from the branding document and not from the upload's answer, so the
  // document's delivery has to be waited for.
  ASSERT_TRUE(spinUntil([logo] { return logo->showsImage(); }, 5000));
  EXPECT_EQ(logo->url(), stored("schools/s1/branding/assets").value("logoUrl").toString());
  EXPECT_EQ(logo->subtitleText(), "लोगो · Uploaded ✓");
  EXPECT_TRUE(logo->findChild<IconButton*>("brandingAssetChange"));

  // One byte more is refused on the page with the page's green notice, and nothing is sent.
  picker->answer = file("big.png", brandingPngOfSize(kBrandingImageMaxBytes + 1));
  await(BrandingAssetsPage::pickAndUpload(page, "signature"));
  EXPECT_EQ(snack(), "Image is too large (max 3 MB)");
  EXPECT_EQ(snackColour(routed.window()), kBrandingGreen);
  drainEvents();
  EXPECT_FALSE(stored("schools/s1/branding/assets").contains("signatureUrl"));
  EXPECT_FALSE(fileStored("schools/s1/branding_assets/signature.png"));
  // The early refusal must not leave the slot marked as uploading.
  EXPECT_FALSE(page->isUploading("signature"));
}

// What follows the last dot decides, without regard to case: "a.png.jpg" goes as JPEG. A name
// without a dot is taken whole, so plain "png" goes as PNG and "x" as JPEG.
TEST_F(BrandingPageTest, OnlyAPngNameGoesAsPngEverythingElseAsJpeg) {
  const std::pair<const char*, const char*> cases[] = {
      {"X.PNG", "image/png"},   {"logo.png", "image/png"},   {"x.jpeg", "image/jpeg"},
      {"x.webp", "image/jpeg"}, {"x", "image/jpeg"},         {"png", "image/png"},
      {"a.png.jpg", "image/jpeg"}};
  for (const auto& [name, type] : cases) EXPECT_EQ(BrandingAssetsPage::contentTypeFor(name), type) << name;
}

TEST_F(BrandingPageTest, TheFunctionRefusesBadInputAndOtherSchoolsAndStoresNothing) {
  const QString png = QString::fromLatin1(brandingPng().toBase64());
  const cloud::Map good{{"ownerPath", "schools/s1"}, {"key", "logo"}, {"base64", png}, {"contentType", "image/png"}};
  // Copies the good request and replaces one field, so a refusal can only be due to that field.
  auto with = [&good](const char* field, const cloud::Value& value) {
    cloud::Map request = good;
    request.insert(field, value);
    return request;
  };
  actAs("principal", "s1", "p1@school.in");
  struct Case {
    const char* what;
    cloud::Map request;
    const char* field;  // the field the refusal names
  };
  // The last three rows fail at different points: "not a picture" is proper Base64 but no image,
  // "%%%" is not Base64, and the last is a readable PNG that is a single byte too long.
  const std::vector<Case> cases{
      {"a path out of the owner", with("ownerPath", "schools/../users"), "ownerPath"},
      {"a deeper owner", with("ownerPath", "schools/s1/branding"), "ownerPath"},
      {"another collection", with("ownerPath", "users/u1"), "ownerPath"},
      {"another school", with("ownerPath", "schools/s2"), "ownerPath"},
      {"an NGO", with("ownerPath", "ngos/n1"), "ownerPath"},
      {"a key with a path", with("key", "logo/../x"), "key"},
      {"a key of the template store", with("key", "school_logo"), "key"},
      {"a GIF", with("contentType", "image/gif"), "contentType"},
      {"bytes that are no image", with("base64", QString::fromLatin1(QByteArray("not a picture").toBase64())), "base64"},
      {"not Base64", with("base64", "%%%"), "base64"},
      {"a byte over 3 MB",
       with("base64", QString::fromLatin1(brandingPngOfSize(kBrandingImageMaxBytes + 1).toBase64())), "base64"},
  };
  for (const Case& c : cases) {
    const QString message = refusal(c.request);
    // The message has to name the field at fault; a refusal for another reason would fail here.
    EXPECT_TRUE(message.contains(QString::fromLatin1(c.field))) << c.what << ": " << message.toStdString();
  }
  // Neither the principal's own school nor the one named in a refused request may have been
  // written to.
  EXPECT_TRUE(stored("schools/s1/branding/assets").isEmpty());
  EXPECT_TRUE(stored("schools/s2/branding/assets").isEmpty());
  EXPECT_FALSE(fileStored("schools/s1/branding_assets/logo.png"));

  // Who may: the school's principal and teacher administrator, a super administrator, the NGO's own
  // administrator; not a teacher, nor another NGO's administrator.
  EXPECT_EQ(refusal(good), "");
  // Another key than the principal's, so that both uploads can be counted in the document
  // afterwards.
  actAs("teacherAdmin", "s1", "ta1@school.in");
  EXPECT_EQ(refusal(with("key", "slip")), "");
  actAs("teacher", "s1", "t1@school.in");
  EXPECT_NE(refusal(with("key", "aboutUs")), "");
  actAs("superAdmin", "", "sa@school.in");
  // A super administrator belongs to no school and may still write to any; the NGO upload below is
  // made by the same account.
  EXPECT_EQ(refusal(with("ownerPath", "schools/s2")), "");
  const cloud::Map answer =
      await(cloudApp->functions().call("uploadBrandingAsset", cloud::Value(with("ownerPath", "ngos/n-1"))));
  // The address returned to the caller has to be the one kept in the document, as the tiles show
  // the stored one.
  EXPECT_EQ(answer.value("url"), stored("ngos/n-1/branding/assets").value("logoUrl"));
  EXPECT_EQ(stored("schools/s1/branding/assets").keys().size(), 3);  // logoUrl, slipUrl, updatedAt
  // The teacher's attempt must leave no trace in the document either.
  EXPECT_FALSE(stored("schools/s1/branding/assets").contains("aboutUsUrl"));
}

TEST_F(BrandingPageTest, ARefusedUploadShowsTheErrorInRedAndLeavesTheSlotUsable) {
  // The principal of s2 is on the page of s1. The page lets the image through, so the refusal
  // comes from the server.
  signInWith("principal", "s2");
  BrandingAssetsPage* page = showAssets("schools/s1");
  picker->answer = file("logo.jpg", brandingPng());
  await(BrandingAssetsPage::pickAndUpload(page, "logo"));
  EXPECT_TRUE(snack().startsWith("Upload error: ")) << snack().toStdString();
  EXPECT_TRUE(snack().contains("uploadBrandingAsset")) << snack().toStdString();
  EXPECT_EQ(snackColour(routed.window()), QColor(AppColors::color(AppColors::danger)));
  // A failed upload has to release the slot just as a finished one does, or the user could not try
  // again.
  EXPECT_FALSE(page->isUploading("logo"));
  EXPECT_TRUE(page->tile("logo")->pickButton()->isEnabled());
  EXPECT_TRUE(stored("schools/s1/branding/assets").isEmpty());
}

TEST_F(BrandingPageTest, TheOwnerIsTheNgoOfItsAdministratorElseTheChosenSchool) {
  struct Case {
    const char* role;
    std::optional<QString> ngo;
    std::optional<QString> chosen;
    QString owner;  // "" : the note to choose a school
    QString title;
  };
  // First: a school once chosen stays chosen over a restart.
  const Case cases[] = {
      {"superAdmin", std::nullopt, std::nullopt, "", "Branding & Templates"},
      {"ngoAdmin", QString("n1"), QString("s1"), "ngos/n1", "NGO Branding"},
      {"ngoAdmin", std::nullopt, QString("s1"), "schools/s1", "School Branding"},
      {"principal", std::nullopt, std::nullopt, "schools/s1", "School Branding"},
  };
  // The four cases trace the choice. A super administrator without a school gets the note; an NGO
  // administrator gets ngos/n1 even with s1 chosen; the same role without an NGO falls back to the
  // chosen school; a principal gets the school of the profile without choosing.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.role) + " " + c.owner.toStdString());
    // Each case needs its own container, so that the user and the chosen school of the case before
    // do not carry over.
    restartContainer();
    // The role is a plain C string, so it is compared through QString; comparing two pointers
    // would not compare the texts.
    signInWith(c.role, c.role == QString("principal") ? "s1" : "", c.ngo);
    if (c.chosen) choose(*c.chosen);
    BrandingEntryPage* page = showEntry();
    ASSERT_TRUE(page);
    if (c.owner.isEmpty()) {
      EXPECT_FALSE(page->assetsPage());
      auto* note = page->findChild<PageMessage*>("brandingSelectSchoolText");
      ASSERT_TRUE(note);
      EXPECT_EQ(note->text(), "Select a school first");
    } else {
      ASSERT_TRUE(page->assetsPage());
      EXPECT_EQ(page->assetsPage()->ownerPath(), c.owner);
    }
    // The entry page shows one of two children, and the title is read from the frame inside the
    // one expected.
    QWidget* shown = page->findChild<QWidget*>(c.owner.isEmpty() ? "brandingSelectSchool" : "brandingAssetsPage");
    ASSERT_TRUE(shown);
    auto* frame = shown->findChild<AppPageScaffold*>();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title(), c.title);
    routed.close();
  }
}

TEST_F(BrandingPageTest, TheMessageIsTakenFromTheFirstDeliveryOnlyAndSavedTrimmed) {
  // The message is stored before the page opens, so the first delivery already contains it.
  await(cloudApp->serverFirestore().doc("schools/s1/branding/assets").set({{"presidentMessage", "Welcome all"}}));
  signInWith("principal", "s1");
  auto* page = new BrandingAssetsPage(*container, "schools/s1", BiText("School Branding"));
  window = showInWindow(page, 1280, 720);
  // Typed before the document arrived: replaced once by the stored message.
  page->messageEditor()->setText("typed early");
  // The first delivery has to arrive before anything is typed for good, because it replaces the
  // editor's text.
  ASSERT_TRUE(spinUntil([page] { return page->isLoaded(); }, 5000));
  EXPECT_EQ(page->messageEditor()->text(), "Welcome all");

  page->messageEditor()->setText("   ");
  await(BrandingAssetsPage::saveMessage(page));
  EXPECT_EQ(snackText(window.get()), "Message saved ✓");
  // Three spaces are trimmed to nothing, and the field is stored as an empty string rather than
  // left out.
  EXPECT_EQ(stored("schools/s1/branding/assets").value("presidentMessage"), cloud::Value(QString("")));
  EXPECT_TRUE(stored("schools/s1/branding/assets").contains("updatedAt"));

  // Later deliveries never replace what is typed.
  page->messageEditor()->setText("my own words");
  // Merged, so only the message changes and the other fields of the document stay.
  await(cloudApp->serverFirestore().doc("schools/s1/branding/assets").set(
      {{"presidentMessage", "Changed elsewhere"}}, cloud::SetOptions::merged()));
  // Waits until the page itself has received the new text. Without this the editor would be
  // unchanged merely because nothing had arrived yet.
  ASSERT_TRUE(spinUntil([page] { return page->fields().value("presidentMessage") == cloud::Value(QString("Changed elsewhere")); }, 5000));
  EXPECT_EQ(page->messageEditor()->text(), "my own words");
}

TEST_F(BrandingPageTest, ThePageAndTheTemplateStoreKeepEachOthersKeys) {
  signInWith("principal", "s1");
  // The template store's images, then the page's image and message, then the store again.
  TemplateFirestoreService& store = read(templateFirestoreServiceProvider);
  SchoolBrandingAssets images{.schoolId = "s1"};
  images = images.copyWithUrl("school_logo", "https://cdn.example.org/school_logo.jpg");
  // The first save writes the store's own image keys into the document that the page uses as well.
  await(store.saveBranding(images));
  BrandingService& branding = read(brandingServiceProvider);
  await(branding.uploadAsset(brandingPng(), "image/png", "logo", "schools/s1"));
  await(branding.saveText("schools/s1", {{"presidentMessage", "Hello"}}));
  // This copy was made from images that know nothing of the page's logo or message, so saving it
  // must leave both in place. The earlier school logo is still in the copy and is written again.
  await(store.saveBranding(images.copyWithUrl("watermark", "https://cdn.example.org/w.png")));

  const SchoolBrandingAssets back = await(store.getBranding("s1"));
  EXPECT_EQ(back.schoolLogoUrl, "https://cdn.example.org/school_logo.jpg");
  EXPECT_EQ(back.watermarkUrl, "https://cdn.example.org/w.png");
  const cloud::Map doc = stored("schools/s1/branding/assets");
  EXPECT_EQ(doc.value("presidentMessage"), cloud::Value(QString("Hello")));
  // The page's logo and the store's school logo are separate entries, so the page's address must
  // still point into its own folder.
  EXPECT_TRUE(doc.value("logoUrl").toString().contains("branding_assets"));
}

// The page's slots and the keys the server accepts are two lists. They are compared in order, so a
// new slot has to be added to both at the same place.
TEST_F(BrandingPageTest, TheSlotsAreTheOnesTheFunctionTakes) {
  QStringList keys;
  for (const BrandingSlot& slot : brandingSlots()) keys << slot.key;
  EXPECT_EQ(keys, brandingSlotKeys());
}

// --- the hub ---

TEST_F(BrandingPageTest, HubKindTilesOpenTemplatesOfTheirKindAndTheToolsOpenThemAll) {
  signInWith("principal", "s1");
  std::vector<AppScreen> screens = templateManagementScreens();
  // The hub's tiles lead to pages of both features, so the router is given both lists of screens.
  for (AppScreen& s : brandingScreens()) screens.push_back(std::move(s));
  auto router = screensRouter(screens, container);
  window = showInWindow(router->view(), 1280, 720);
  router->push("/certificates_templates");
  drainEvents();
  auto* hub = qobject_cast<CertificatesTemplatesHubPage*>(router->currentPage());
  ASSERT_TRUE(hub);
  EXPECT_FALSE(hub->showsNgoNote());
  int tiles = 0;
  for (const HubSection& section : CertificatesTemplatesHubPage::sections()) {
    for (const HubTile& tile : section.tiles) {
      SCOPED_TRACE(tile.text.text().toStdString());
      ++tiles;
      // Opens the tile's target on top of the hub. The pop at the end of the round brings the hub
      // back, so the pointer stays valid and every tile starts from the same place.
      hub->open(tile);
      drainEvents();
      EXPECT_EQ(router->currentLocation(), tile.target.location());
      if (auto* templates = qobject_cast<TemplateManagementPage*>(router->currentPage())) {
        // A tile for one kind passes it on as the filter. A tool tile has no kind, so the template
        // page then opens unfiltered.
        EXPECT_EQ(templates->filter(), tile.kind);
      } else {
        // Only the template page knows kinds, so a tile that leads elsewhere must not carry one.
        EXPECT_FALSE(tile.kind);
      }
      router->pop();
      drainEvents();
    }
  }
  // The hub has to show exactly one list tile for each entry in its sections.
  EXPECT_EQ(hub->findChildren<AppListTile*>("hubTile").size(), tiles);
}

TEST_F(BrandingPageTest, OnlyAnNgoAdministratorReadsTheHubsClosingNote) {
  for (const char* role : {"ngoAdmin", "superAdmin", "principal", "teacherAdmin"}) {
    SCOPED_TRACE(role);
    restartContainer();
    // The super administrator has no school either, which shows that the note depends on the role
    // and not on the missing school.
    signInWith(role, QString(role) == "ngoAdmin" || QString(role) == "superAdmin" ? "" : "s1");
    auto hub = std::make_unique<CertificatesTemplatesHubPage>(*container);
    EXPECT_EQ(hub->showsNgoNote(), QString(role) == "ngoAdmin");
  }
}

// A path must be in the role's menu and also pass isShown(), since a listed entry may still be
// hidden. A path that is in no group gives false.
bool drawerOffers(UserRole role, const QString& path) {
  const DrawerMenu menu = AppNavigationDrawer::menuFor(role);
  for (const DrawerGroup& group : menu.groups)
    for (const DrawerLeaf& leaf : group.leaves)
      if (leaf.path == path) return AppNavigationDrawer::isShown(role, path);
  return false;
}

TEST_F(BrandingPageTest, TheDrawerOffersBothPagesToTheSchoolOffice) {
  struct Case {
    UserRole role;
    bool shown;
  };
  for (const Case c : {Case{UserRole::principal, true}, Case{UserRole::teacherAdmin, true},
                       Case{UserRole::teacher, false}, Case{UserRole::parent, false}, Case{UserRole::student, false}}) {
    // Both pages have to be offered to the same roles, so one expected value serves for the two
    // paths.
    for (const char* path : {"/branding", "/certificates_templates"})
      EXPECT_EQ(drawerOffers(c.role, path), c.shown) << UserRoleX::name(c.role).toStdString() << " " << path;
  }
}

TEST_F(BrandingPageTest, TheSuperAdministratorsSettingsTileOpensTheBrandingPage) {
  EXPECT_TRUE(ScreenEntries::shows("/branding"_screen));
  EXPECT_TRUE(ScreenEntries::shows("/certificates_templates"_screen));
  signInWith("superAdmin", "");
  // Built outside the router first, so that a missing tile is noticed before any navigation
  // starts.
  auto settings = std::make_unique<SuperAdminSettingsPage>(*container);
  auto* tile = settings->findChild<AppListTile*>("tileBranding");
  ASSERT_TRUE(tile);
  std::vector<AppScreen> screens = brandingScreens();
  screens.push_back({.path = "/settings_host", .build = [&settings](kit::ProviderContainer&, const kit::RouterState&) {
                       // Gives the page away to the router, so this route can be built only once;
                       // a second build would get a null pointer.
                       return static_cast<QWidget*>(settings.release());
                     }});
  auto router = screensRouter(screens, container);
  window = showInWindow(router->view(), 1280, 720);
  router->push("/settings_host");
  drainEvents();
  // The tile is looked up again from the page that the router now shows, and the click has to lead
  // on through that router.
  router->currentPage()->findChild<AppListTile*>("tileBranding")->click();
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/branding");
  EXPECT_TRUE(qobject_cast<BrandingEntryPage*>(router->currentPage()));
}

// --- pictures ---

TEST_F(BrandingPageTest, PicturesOfTheBrandingPageWithOneSlotUploadingAndOneUploaded) {
  signInWith("principal", "s1");
  // Uploaded through the real function, so this has to come before the handler is replaced below.
  await(read(brandingServiceProvider).uploadAsset(brandingPng(160, 90), "image/png", "logo", "schools/s1"));
  // The signature's upload waits at the server while the pictures are taken.
  auto gate = std::make_shared<kit::Future<bool>>();
  // Takes the place of the real function from here on. The handler shares the gate with the test
  // and answers only when the test completes it.
  cloudApp->functions().registerHandler(
      "uploadBrandingAsset", [gate](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        co_await *gate;
        // The empty answer stores nothing, so the signature slot is still empty for the next
        // picture.
        co_return cloud::Map{};
      });
  const QString signature = file("sign.jpg", brandingPng());
  forEachScreenShot([&](const ScreenShot& shot) {
    BrandingAssetsPage* page = showAssets("schools/s1", shot.windowSize());
    ASSERT_TRUE(spinUntil([page] { return page->tile("logo")->showsImage(); }, 5000));
    page->messageEditor()->setText("Education is the light of life. / शिक्षा जीवन का प्रकाश है।");
    // Started without waiting, because the upload cannot end before the gate is opened further
    // down; awaiting it here would block the test.
    kit::detached(BrandingAssetsPage::uploadFile(page, "signature", signature), "BrandingShots");
    // The pictures must show the slot at work, so they wait until the upload has really begun.
    ASSERT_TRUE(spinUntil([page] { return page->isUploading("signature"); }, 5000));
    takeScreenShot(*routed.window(), "branding_assets", shot);
    scrollToEnd(page);
    takeScreenShot(*routed.window(), "branding_assets_end", shot);
    // Only the slot that is uploading is locked; the others stay usable meanwhile.
    EXPECT_FALSE(page->tile("signature")->pickButton()->isEnabled());
    EXPECT_TRUE(page->tile("logo")->pickButton()->isEnabled());
    gate->complete(true);
    // The upload has to be over before the page closes. After that the gate gets a new,
    // uncompleted future, because a completed one would let the next round's upload straight
    // through.
    ASSERT_TRUE(spinUntil([page] { return !page->isUploading("signature"); }, 5000));
    *gate = kit::Future<bool>();
    routed.close();
  });
}

// Takes two pictures per language and size, one from the top and one scrolled to the end, where
// the closing note for NGO administrators has to be readable.
TEST_F(BrandingPageTest, PicturesOfTheHubForAnNgoAdministrator) {
  signInWith("ngoAdmin", "", QString("n1"));
  forEachScreenShot([&](const ScreenShot& shot) {
    routed.open("/certificates_templates",
                [this](const kit::RouterState&) { return new CertificatesTemplatesHubPage(*container); },
                shot.windowSize());
    drainEvents();
    takeScreenShot(*routed.window(), "certificates_templates_hub", shot);
    // The window is passed here, as the search for page columns also reaches those inside the hub
    // page it shows.
    scrollToEnd(routed.window());
    takeScreenShot(*routed.window(), "certificates_templates_hub_end", shot);
    routed.close();
  });
}

}  // namespace
