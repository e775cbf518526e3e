// The school gallery: the live list of a school's photos, the managers' add, edit and delete through
// the server's gallery functions, what other roles may not do, the embedded functions' refusals, and
// pictures of the page.
#include "core/auth/session/auth_session_notifier.h"
#include "core/functions/cloud_functions_service.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "features/gallery/data/gallery_photo.h"
#include "features/gallery/presentation/school_gallery_page.h"
#include "kit/clock.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/text_field.h"

#include "cloud/cloud_app.h"
#include "cloud/cloud_exception.h"

#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/open_dialogs.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace lumora::test;

// Seeds and checks the gallery on the server's side, and acts through the page or the gallery
// functions as the signed-in role. Files are picked from a fake selector, whose answer a test sets
// before it calls addPhoto().
class SchoolGalleryTest : public AppTestDevice {
 protected:
  // The fake is registered before the base is set up, so the registry is already filled when the
  // plugins are first asked for. The plain pointer is taken before the move, as the unique_ptr is
  // empty afterwards.
  void SetUp() override {
    auto selector = std::make_unique<FakeFileSelector>();
    picker = selector.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(selector));
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    await(cloudApp->serverFirestore().doc("schools/s1").set({{"name", "Govt Inter College Rampur"}}));
    await(cloudApp->serverFirestore().doc("schools/s2").set({{"name", "Other School"}}));
    folder = freshDir("gallery-pictures");
  }
  // Dialogs and the window go before the base's teardown, with a drain between, so no event of the
  // page is left for a fixture already taken down.
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  // AppPlugins gets a pointer to the fixture's own registry, which is how the page's file picking
  // ends up at the fake selector.
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }
  // Role and school make up the account's name, so signing in twice in one test with different
  // roles uses two accounts.
  void signIn(const QString& role, const QString& school = "s1") {
    signInAccount(role + "." + school + "@school.in", role, school);
  }
  // A photo document as the server writes it, `minutes` after a fixed moment.
  void putPhoto(const QString& id, const QString& caption, const QString& album, int minutes,
                const QString& url = "http://127.0.0.1:1/none.jpg") {
    // The base moment is the start of 1 January 2026 in UTC, in microseconds, and a minute adds
    // 60,000,000. The LL is needed: from 36 minutes on the product, 2,160,000,000, no longer fits
    // a 32-bit int, and the full gallery goes up to 49.
    cloud::Map doc{
        {"caption", caption},
        {"album", album},
        {"createdAt", cloud::Timestamp::fromMicros(1'767'225'600'000'000LL + minutes * 60'000'000LL)}};
    // An empty url leaves the field out altogether instead of storing an empty text.
    if (!url.isEmpty()) doc.insert("url", url);
    await(cloudApp->serverFirestore().doc("schools/s1/gallery/" + id).set(doc));
  }
  // Writes a plain one-colour JPEG into the test's folder. A second call with the same name
  // overwrites the first file, so a picture must be used before the next is made.
  QString jpegFile(int width, int height, const char* name = "pic.jpg") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x7d, 0x32));
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path, "JPG", 72));
    return path;
  }
  // The same kind of picture made in memory, as the upload function takes it: JPEG bytes in
  // Base64, without a file.
  static QString base64Jpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 72);
    return QString::fromLatin1(bytes.toBase64());
  }
  // The window replaces an earlier one, so a page returned by a previous call must not be used any
  // more.
  SchoolGalleryPage* showGallery(QSize size = {1280, 720}) {
    auto* page = new SchoolGalleryPage(*container);
    window = showInWindow(page, size.width(), size.height());
    drainEvents();
    return page;
  }
  // The callable's refusal message, or "" when it was answered.
  QString refusal(const QString& name, const cloud::Map& request) {
    // Only the server's own refusals are turned into text; any other exception goes on and fails
    // the test.
    try {
      await(cloudApp->functions().call(name, cloud::Value(request)));
      return {};
    } catch (const cloud::CloudException& e) {
      return e.message();
    }
  }
  // Counts documents on the server, so photos that the page leaves out for want of a url are
  // included.
  int storedPhotos() {
    return await(cloudApp->serverFirestore().collection("schools/s1/gallery").get()).size();
  }
  static QString stripOf(SchoolGalleryPage* page) {
    auto* strip = page->findChild<AppText*>("galleryStripText");
    return strip ? strip->text() : QString();
  }

  engine::PluginRegistry registry;
  // Borrowed: the registry owns the fake once SetUp has moved it in. Tests set its answer and read
  // how often it was asked.
  FakeFileSelector* picker = nullptr;
  QString folder;
  std::unique_ptr<QWidget> window;
};

TEST_F(SchoolGalleryTest, PhotosWithoutAUrlAreNeitherShownNorCounted) {
  putPhoto("a", "Sports day", "Sports", 1);
  putPhoto("b", "No picture", "Sports", 2, "");
  putPhoto("c", "", "", 3);
  signIn("parent");
  AppLocale::setHindi(false);
  SchoolGalleryPage* page = showGallery();
  ASSERT_EQ(page->photos().size(), 2);
  // Photo c is from minute 3 and a from minute 1; b, between them, has no url and drops out of
  // both the list and the count.
  EXPECT_EQ(page->photos()[0].id, "c");  // newest first
  EXPECT_EQ(page->photos()[1].dateText(), "01/01/2026");
  EXPECT_EQ(stripOf(page), "2 / 50 photos");
  drainEvents();
  int tiles = 0;
  // findChildren also returns hidden tiles, so only those not hidden and under a visible parent
  // are counted.
  for (QWidget* tile : page->findChildren<QWidget*>("galleryTile"))
    tiles += tile->isHidden() || !tile->parentWidget()->isVisible() ? 0 : 1;
  EXPECT_EQ(tiles, 2);
}

TEST_F(SchoolGalleryTest, AFullGalleryRefusesAddingBeforeAnyPickerOpens) {
  // Each photo is a minute newer than the last, so the 50 have a definite order.
  for (int i = 0; i < 50; ++i) putPhoto("p" + QString::number(i), "", "", i);
  signIn("principal");
  AppLocale::setHindi(false);
  SchoolGalleryPage* page = showGallery();
  EXPECT_EQ(stripOf(page), "50 / 50 photos  •  full");
  page->addPhoto();
  drainEvents();
  // The page must know from its own list that the gallery is full; no file is asked for and then
  // turned down.
  EXPECT_EQ(picker->requests, 0);
  EXPECT_EQ(snackText(window.get()), "Gallery is full (50 max). Delete a photo to add a new one.");
  // The server takes no 51st either.
  EXPECT_EQ(refusal("uploadGalleryPhoto",
                    {{"schoolId", "s1"}, {"base64", base64Jpeg(20, 20)}, {"contentType", "image/jpeg"}}),
            "Gallery is full (50 max). Delete a photo to add a new one.");
  EXPECT_EQ(storedPhotos(), 50);
}

TEST_F(SchoolGalleryTest, TheSelectedAlbumFillsTheDetailsDialogAndThePhotoAppearsWithCaptionAndDate) {
  putPhoto("a", "Race", "Sports Day", 1);
  putPhoto("b", "Dance", "Annual Day", 2);
  signIn("principal");
  AppLocale::setHindi(false);
  SchoolGalleryPage* page = showGallery();
  QList<ChoiceChip*> chips = page->findChildren<ChoiceChip*>("galleryAlbumChip");
  ASSERT_EQ(chips.size(), 2);
  EXPECT_EQ(chips[0]->label(), "Annual Day");
  // The second chip is Sports Day. Choosing it leaves one of the two photos on show and also sets
  // the album that the dialog will offer.
  chips[1]->click();
  drainEvents();
  ASSERT_EQ(page->selectedAlbum(), QString("Sports Day"));
  EXPECT_EQ(page->findChildren<QWidget*>("galleryTile").size(), 1);

  // Set before addPhoto() asks for a file. At 4000 by 1000 the picture is wider than the gallery
  // keeps, so it has to be scaled.
  picker->answer = jpegFile(4000, 1000);
  page->addPhoto();
  drainEvents();
  AppDialog* dialog = openDialog("galleryMeta");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QLineEdit*>("galleryAlbumField")->text(), "Sports Day");
  // The spaces around the caption must be gone in the stored photo.
  dialog->findChild<QLineEdit*>("galleryCaptionField")->setText("  Relay winners  ");
  dialog->button(1)->click();
  ASSERT_TRUE(spinUntil([page] { return page->photos().size() == 3; }, 10000));
  // The live list can show the new photo before the page's own upload run is over, so the end of
  // the run is awaited before the message is read.
  ASSERT_TRUE(spinUntil([page] { return !page->isBusy(); }, 5000));
  EXPECT_EQ(snackText(window.get()), "Photo added ✓");
  // First because the newest comes first, and the two seeded photos carry the fixed early moment.
  const GalleryPhoto added = page->photos().first();
  EXPECT_EQ(added.caption, "Relay winners");
  EXPECT_EQ(added.album, "Sports Day");
  EXPECT_TRUE(added.url.startsWith("http://127.0.0.1:"));
  EXPECT_EQ(added.dateText(), kit::formatDate(kit::LocalDateTime::now(), u"dd/MM/yyyy"));
  // The stored picture was scaled to 1,280 pixels wide.
  const QByteArray stored = await(cloudApp->storage().getBytes("schools/s1/gallery/" + added.id + ".jpg"));
  EXPECT_EQ(QImage::fromData(stored, "JPG").width(), 1280);
  drainEvents();
  int tiles = 0;
  for (QWidget* tile : page->findChildren<QWidget*>("galleryTile"))
    tiles += tile->isHidden() || !tile->parentWidget()->isVisible() ? 0 : 1;
  // Three photos exist, but the Sports Day choice still holds: the old and the new one of that
  // album are shown, the Annual Day one is not.
  EXPECT_EQ(tiles, 2);
}

TEST_F(SchoolGalleryTest, PicturesAreScaledDownToTheGalleryWidthNeverUp) {
  struct Case {
    int width, height, expectedWidth;
  };
  for (const Case c : {Case{4000, 3000, 1280}, Case{800, 600, 800}}) {
    const QString base64 = SchoolGalleryPage::encodePicture(jpegFile(c.width, c.height));
    const QImage decoded = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "JPG");
    EXPECT_EQ(decoded.width(), c.expectedWidth) << c.width;
    // The sides keep their ratio: 4000 by 3000 becomes 1280 by 1280 * 3000 / 4000 = 960, while 800
    // by 600 stays as it is.
    EXPECT_EQ(decoded.height(), c.expectedWidth * c.height / c.width) << c.width;
  }
  // Named like a JPEG but filled with text, so the refusal must come from the content and not from
  // the file's name.
  QFile text(QDir(folder).filePath("notes.jpg"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no picture here");
  text.close();
  EXPECT_THROW(
      {
        try {
          SchoolGalleryPage::encodePicture(text.fileName());
        } catch (const std::runtime_error& e) {
          // The message is checked inside and the exception thrown on, because EXPECT_THROW looks
          // only at the type.
          EXPECT_STREQ(e.what(), "Bad image");
          throw;
        }
      },
      std::runtime_error);
}

TEST_F(SchoolGalleryTest, APickedFileThatIsNoPictureShowsBadImageAndUploadsNothing) {
  signIn("teacher");
  SchoolGalleryPage* page = showGallery();
  QFile text(QDir(folder).filePath("notes.jpg"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no picture here");
  text.close();
  picker->answer = text.fileName();
  page->addPhoto();
  drainEvents();
  // The dialog opens although the file is no picture; it is decoded only after the details are
  // confirmed, so the error comes then.
  AppDialog* dialog = openDialog("galleryMeta");
  ASSERT_TRUE(dialog);
  dialog->button(1)->click();
  ASSERT_TRUE(spinUntil([this] { return !snackText(window.get()).isEmpty(); }, 5000));
  EXPECT_EQ(snackText(window.get()), "त्रुटि: Bad image");
  // A failed run must clear the busy state as well, or the page would go on looking occupied.
  EXPECT_FALSE(page->isBusy());
  EXPECT_EQ(storedPhotos(), 0);
}

TEST_F(SchoolGalleryTest, AParentOnlyLooks) {
  putPhoto("a", "Race", "Sports Day", 1);
  signIn("parent");
  SchoolGalleryPage* page = showGallery();
  EXPECT_FALSE(page->canManage());
  EXPECT_EQ(page->findChild<QWidget*>("galleryAdd"), nullptr);
  auto* tile = page->findChild<QWidget*>("galleryTile");
  ASSERT_TRUE(tile);
  // A long press does nothing.
  QTest::mousePress(tile, Qt::LeftButton);
  QTest::qWait(700);
  QTest::mouseRelease(tile, Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(openDialog("galleryDelete"), nullptr);
  // The tap opened the full view, without edit or delete.
  AppDialog* full = openDialog("galleryFull");
  ASSERT_TRUE(full);
  // No first button means that the view has no buttons at all for this role.
  EXPECT_EQ(full->button(0), nullptr);
  EXPECT_EQ(full->findChild<AppText*>("galleryFullCaption")->text(), "Race");
  EXPECT_EQ(full->findChild<AppText*>("galleryFullAlbum")->text(), "📁 Sports Day");
  // Nor does the server let a parent change anything.
  EXPECT_EQ(refusal("uploadGalleryPhoto", {{"schoolId", "s1"}, {"base64", base64Jpeg(20, 20)}}),
            "Not allowed to change the gallery of school s1");
  EXPECT_EQ(refusal("deleteGalleryPhoto", {{"schoolId", "s1"}, {"photoId", "a"}}),
            "Not allowed to change the gallery of school s1");
  EXPECT_EQ(storedPhotos(), 1);
}

TEST_F(SchoolGalleryTest, AnEmptyGalleryReadsNoPhotosYet) {
  signIn("parent");
  SchoolGalleryPage* page = showGallery();
  EXPECT_EQ(page->findChild<AppText*>("galleryEmptyText")->text(), "अभी कोई फ़ोटो नहीं");
  // The first page is taken down before the language and the user change, so it doesn't react to
  // either.
  window.reset();
  drainEvents();
  AppLocale::setHindi(false);
  signIn("principal");
  page = showGallery();
  // Someone who may add photos gets a text that points to the button; the parent above is only
  // told that there are none.
  EXPECT_EQ(page->findChild<AppText*>("galleryEmptyText")->text(), "No photos yet — tap \"Add Photo\"");
}

TEST_F(SchoolGalleryTest, TheFunctionsRefuseOtherDataAndOtherSchoolsAndEditAndDeleteForManagers) {
  signIn("principal");
  // Has the signature of a GIF and is sent without a content type, so the server has to judge by
  // the bytes.
  const QString gif = QString::fromLatin1(QByteArray("GIF89a\x01\x00\x01\x00").toBase64());
  struct Refused {
    cloud::Map request;
    const char* message;
  };
  // The second case is the reverse of the first: real JPEG bytes declared as PNG. The others are
  // data that is not Base64, a school other than the principal's own, and a school id that would
  // step out of its path.
  const QList<Refused> refused{
      {{{"schoolId", "s1"}, {"base64", gif}}, "Only JPEG pictures are accepted"},
      {{{"schoolId", "s1"}, {"base64", base64Jpeg(10, 10)}, {"contentType", "image/png"}},
       "Only JPEG pictures are accepted"},
      {{{"schoolId", "s1"}, {"base64", "@@not base64@@"}}, "base64 is not Base64 data"},
      {{{"schoolId", "s2"}, {"base64", base64Jpeg(10, 10)}},
       "Not allowed to change the gallery of school s2"},
      {{{"schoolId", "../s1"}, {"base64", base64Jpeg(10, 10)}}, "schoolId must be one path segment"},
  };
  for (const Refused& r : refused) EXPECT_EQ(refusal("uploadGalleryPhoto", r.request), r.message);
  // Checked before the first proper upload, so no refused request can hide among the photos made
  // below.
  EXPECT_EQ(storedPhotos(), 0);

  // From here on the calls go through the service, which answers with true or false where the bare
  // call gave a refusal's text.
  CloudFunctionsService& functions = read(cloudFunctionsServiceProvider);
  ASSERT_TRUE(await(functions.uploadGalleryPhoto("s1", base64Jpeg(30, 20), "First", "Album")));
  ASSERT_EQ(storedPhotos(), 1);
  // The upload's result doesn't name the photo, so its id is read from the only document there is.
  const QString id = await(cloudApp->serverFirestore().collection("schools/s1/gallery").get()).docs()[0].id();
  EXPECT_TRUE(await(functions.updateGalleryPhotoCaption("s1", id, "Renamed", "Other")));
  const cloud::DocumentSnapshot doc =
      await(cloudApp->serverFirestore().doc("schools/s1/gallery/" + id).get());
  EXPECT_EQ(doc.data().value("caption").toString(), "Renamed");
  EXPECT_EQ(doc.data().value("album").toString(), "Other");
  // An unknown photo gives false and no exception.
  EXPECT_FALSE(await(functions.updateGalleryPhotoCaption("s1", "missing", "x", "y")));
  EXPECT_TRUE(await(functions.deleteGalleryPhoto("s1", id)));
  EXPECT_EQ(storedPhotos(), 0);
  // Deleting must remove the stored file along with the document, so fetching it now throws.
  EXPECT_THROW(await(cloudApp->storage().getBytes("schools/s1/gallery/" + id + ".jpg")),
               cloud::CloudException);
  // The client writes nothing to the collection itself.
  EXPECT_THROW(await(cloudApp->firestore().doc("schools/s1/gallery/x").set({{"url", "http://evil"}})),
               cloud::CloudException);
}

TEST_F(SchoolGalleryTest, PicturesOfTheEmptyAndFullGalleryAndTheFullView) {
  signIn("principal");
  const auto build = [this](const kit::RouterState&) { return new SchoolGalleryPage(*container); };
  // The empty gallery is pictured in every size first, as the photos uploaded afterwards stay.
  // Each round has its own window, which goes at the end of the round.
  forEachScreenShot([&](const ScreenShot& shot) {
    RoutedWindow routed;
    routed.open("/school_gallery", build, shot.windowSize());
    takeScreenShot(*routed.window(), "school_gallery_empty", shot);
  });
  // Real pictures through the server, so that the tiles load them.
  CloudFunctionsService& functions = read(cloudFunctionsServiceProvider);
  // Albums change in threes and captions in twos, so every mix appears: 0 has both, 1 only an
  // album, 2 only a caption, 5 neither. The widths run from 120 to 169, and 50 photos just reach
  // the limit.
  for (int i = 0; i < 50; ++i) {
    const QString album = i % 3 == 0 ? "Annual Day 2026" : i % 3 == 1 ? "Sports Day" : "";
    const QString caption =
        i % 2 == 0 ? "Photo number " + QString::number(i) + " with a rather long caption" : "";
    ASSERT_TRUE(await(functions.uploadGalleryPhoto("s1", base64Jpeg(120 + i, 90), caption, album)));
  }
  forEachScreenShot([&](const ScreenShot& shot) {
    RoutedWindow routed;
    auto* page = static_cast<SchoolGalleryPage*>(routed.open("/school_gallery", build, shot.windowSize()));
    // Gives the tiles time to load their pictures, which arrive after the page itself is built.
    QTest::qWait(300);
    drainEvents();
    takeScreenShot(*routed.window(), "school_gallery_full", shot);
    AppDialog* full = page->openFull(page->photos().first());
    QTest::qWait(300);
    drainEvents();
    // The opening animation has to be over, or the picture would catch the dialog halfway.
    waitForEasing();
    EXPECT_FALSE(savePicture(*full, "school_gallery_view_" + shot.suffix()).isEmpty());
    // The full view is deleted while its page still lives, since the window goes when this round
    // ends.
    deleteOpenDialogs();
  });
}

}  // namespace
