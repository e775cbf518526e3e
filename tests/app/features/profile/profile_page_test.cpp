/*
 * Checks the profile page's figures, its labels and the way a photo travels from the file picker
 * to the user's document and back. The fixture registers a fake picker and overrides the plugin
 * provider, so a test sets the picker's answer, starts a pick and then waits until the page is no
 * longer busy. Results are read both from the page and from the server's document, which shows
 * whether a refused or failed photo changed either. Some tests hand bytes straight to storePhoto()
 * and so pass by the picker and the image scaling.
 */
#include "features/profile/presentation/profile_page.h"

#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/file_selector.h"
#include "features/profile/presentation/profile_avatar.h"
#include "shared/widgets/app_snack_bar.h"

#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/window_util.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::spinUntil;

namespace {

using lumora::test::FakeFileSelector;

class ProfilePageTest : public lumora::test::AppTestDevice {
 protected:
  // The raw pointer is taken before the move, which leaves picker empty. Registering comes before
  // the base set-up, so whatever looks up plugins during it already finds the fake.
  void SetUp() override {
    auto picker = std::make_unique<FakeFileSelector>();
    selector = picker.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
    AppTestDevice::SetUp();
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  // The page is really shown, because the tests check isVisible() and send mouse clicks. It uses
  // the container, so the returned pointer must be gone before the container is; the tests hold it
  // in a local variable.
  std::unique_ptr<ProfilePage> open() {
    auto page = std::make_unique<ProfilePage>(*container);
    page->resize(1280, 720);
    page->show();
    lumora::test::drainEvents();
    return page;
  }
  // Reads the server's document and not the page's state. A missing field and an empty photo both
  // come back as an empty string.
  QString storedPhoto(const QString& uid) {
    const auto doc = await(cloudApp->serverFirestore().doc("users/" + uid).get());
    const auto value = doc.get("photoData");
    return value ? value->toString() : QString();
  }
  static QString text(const ProfilePage& page, const char* name) {
    return page.findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  // Random bytes are no valid image, so they also show that storePhoto() limits the size without
  // decoding. The array starts uninitialized and the loop fills every byte.
  static QByteArray randomBytes(qsizetype n) {
    QByteArray bytes(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) bytes[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
  }
  QAbstractButton* camera(const ProfilePage& page) const {
    return page.findChild<QAbstractButton*>("cameraButton");
  }

  engine::PluginRegistry registry;
  // Not owned: the registry holds the picker, and tests use this pointer to set answers and count
  // requests.
  FakeFileSelector* selector = nullptr;
};

}  // namespace

// The first figure is the watched time in minutes, rounded to the nearest: 90 seconds are 1.5 and
// show 2, while 89 show 1. A chapter counts only if its key starts with chapter_done_ and its
// value is the boolean true, which leaves ch1 and ch2. Both entries of the quiz box count,
// whatever their value.
TEST_F(ProfilePageTest, FiguresComeFromTheirBoxes) {
  auto page = open();
  EXPECT_EQ(page->shownFigures(), (QStringList{"0", "0", "0"}));

  settings().put("watch_sec_total", 90);
  settings().put("chapter_done_ch1", true);
  settings().put("chapter_done_ch2", true);
  settings().put("chapter_done_ch3", false);
  settings().put("chapter_done_ch4", "true");  // not the value true
  settings().put("other_chapter_done_ch5", true);
  auto& quizzes = kit::BoxStore::instance().box("quiz_results");
  quizzes.put("q1", QVariantMap{{"score", 4}});
  quizzes.put("teaching_day_2026-03-05", 3);
  // The page follows the boxes while it is open.
  EXPECT_EQ(page->shownFigures(), (QStringList{"2", "2", "2"}));
  settings().put("watch_sec_total", 89);
  EXPECT_EQ(page->shownFigures(), (QStringList{"1", "2", "2"}));
  EXPECT_EQ(ProfilePage::_localStats(), std::make_pair(2, 2));

  // With the boxes closed the counts fall back to zero instead of failing.
  kit::BoxStore::instance().closeAll();
  EXPECT_EQ(ProfilePage::_localStats(), std::make_pair(0, 0));
}

TEST_F(ProfilePageTest, ShowsWhoIsSignedInWithTheHindiRoleLabelInBothLanguages) {
  AppLocale::setHindi(false);
  {
    auto page = open();
    EXPECT_EQ(text(*page, "profileName"), "");
    EXPECT_FALSE(page->findChild<QLabel*>("roleChip")->isVisible());
    QTest::mouseClick(camera(*page), Qt::LeftButton);
    EXPECT_EQ(selector->requests, 0);  // nobody to store a photo for
  }
  signInAs("teacher");
  auto page = open();
  EXPECT_EQ(text(*page, "profileName"), "Ravi Kumar");
  EXPECT_EQ(text(*page, "profileEmail"), "ravi@school.in");
  // The role label stays Hindi although the language is English; the "minutes watched" label below
  // proves that the rest of the page did follow the language.
  EXPECT_EQ(text(*page, "roleChip"), UserRoleX::labelHindi(UserRole::teacher) + " • school_001");
  const auto labels = page->findChildren<QLabel*>();
  const bool english =
      std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "minutes watched"; });
  EXPECT_TRUE(english);
}

TEST_F(ProfilePageTest, PhotoOfExactlyTheLimitIsStoredAndOneByteMoreRefused) {
  AppLocale::setHindi(false);
  const QString uid = signInAs("student");
  auto page = open();

  const QByteArray limit = randomBytes(ProfilePage::kMaxPhotoBytes);
  page->storePhoto(limit);
  ASSERT_TRUE(spinUntil([&] { return !page->isBusy(); }));
  EXPECT_TRUE(camera(*page)->isEnabled());
  const QString stored = storedPhoto(uid);
  // Base64 writes 4 characters for every 3 bytes, so a limit of 307200 bytes becomes 409600
  // characters.
  EXPECT_EQ(stored.size(), 409600);
  EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()), limit);
  EXPECT_EQ(page->photoData(), stored);
  // The rest of the profile document is untouched.
  const auto doc = await(cloudApp->serverFirestore().doc("users/" + uid).get());
  EXPECT_EQ(doc.get("name")->toString(), "Ravi Kumar");

  // One byte over the limit must change neither the document nor the photo on the page, so both
  // are compared with the one stored before.
  page->storePhoto(randomBytes(ProfilePage::kMaxPhotoBytes + 1));
  ASSERT_TRUE(spinUntil([&] { return !page->isBusy(); }));
  ASSERT_NE(AppSnackBar::current(page.get()), nullptr);
  EXPECT_EQ(AppSnackBar::current(page.get())->text(), "Photo too large — pick a smaller one.");
  EXPECT_EQ(storedPhoto(uid), stored);
  EXPECT_EQ(page->photoData(), stored);
}

TEST_F(ProfilePageTest, PickedImageIsBroughtDownToSizeStoredAndShownAgainOnTheNextVisit) {
  const QString uid = signInAs("student");
  const QString path = QDir(lumora::test::freshDir("pictures")).filePath("big.png");
  QImage big(1600, 1200, QImage::Format_ARGB32);
  big.fill(QColor(0x33, 0x99, 0xCC, 128));
  ASSERT_TRUE(big.save(path));

  {
    auto page = open();
    // No answer stands for a cancelled dialog: the picker was asked once, but the page is not busy
    // and has no photo.
    selector->answer = std::nullopt;
    QTest::mouseClick(camera(*page), Qt::LeftButton);
    EXPECT_EQ(selector->requests, 1);
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(page->photoData(), std::nullopt);

    selector->answer = path;
    QTest::mouseClick(camera(*page), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return page->photoData().has_value() && !page->isBusy(); }));
  }
  const QImage stored = QImage::fromData(QByteArray::fromBase64(storedPhoto(uid).toLatin1()), "JPEG");
  ASSERT_FALSE(stored.isNull());
  // The longer side comes down to 512 and the ratio is kept: 1600 by 1200 times 0.32 is 512 by
  // 384. The half-transparent PNG is stored as JPEG, which has no transparency.
  EXPECT_EQ(stored.size(), QSize(512, 384));

  // A new page has no memory of the pick, so its photo can only come from what was stored. It
  // arrives after opening, hence the wait.
  auto again = open();
  ASSERT_TRUE(spinUntil([&] { return again->photoData().has_value(); }));
  EXPECT_TRUE(again->findChild<ProfileAvatar*>("avatar")->hasPhoto());
}

TEST_F(ProfilePageTest, UnreadableFileOrFailedWriteKeepsThePreviousPhoto) {
  AppLocale::setHindi(false);
  const QString uid = signInAs("student");
  auto page = open();
  // The name ends in .png but the content is text, so the pick succeeds and the failure comes from
  // reading the image.
  const QString notAnImage = QDir(lumora::test::freshDir("pictures")).filePath("notes.png");
  QFile f(notAnImage);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("plain text");
  f.close();
  selector->answer = notAnImage;
  page->_pickPhoto();
  ASSERT_TRUE(spinUntil([&] { return AppSnackBar::current(page.get()) != nullptr && !page->isBusy(); }));
  EXPECT_EQ(AppSnackBar::current(page.get())->text(), "Could not save photo — check internet.");

  cloudApp->faults().setOffline(true);
  page->storePhoto("tiny");
  // The wait is longer here to leave the offline write time to fail. The bytes are well under the
  // limit, so size is not the reason for the refusal.
  ASSERT_TRUE(spinUntil([&] { return !page->isBusy(); }, 20000));
  EXPECT_EQ(AppSnackBar::current(page.get())->text(), "Could not save photo — check internet.");
  EXPECT_EQ(page->photoData(), std::nullopt);
  cloudApp->faults().setOffline(false);
  EXPECT_EQ(storedPhoto(uid), "");
}

TEST_F(ProfilePageTest, Screenshot) {
  signInAs("teacher");
  settings().put("watch_sec_total", 5400);
  settings().put("chapter_done_ch1", true);
  kit::BoxStore::instance().box("quiz_results").put("q1", 1);
  QImage photo(400, 400, QImage::Format_RGB32);
  photo.fill(QColor(0xFF8F00));
  auto page = open();
  const QString path = QDir(lumora::test::freshDir("pictures")).filePath("me.png");
  photo.save(path);
  selector->answer = path;
  page->_pickPhoto();
  ASSERT_TRUE(spinUntil([&] { return page->photoData().has_value() && !page->isBusy(); }));
  // A laptop and a smart board (the width decides the mode while none is stored).
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    page->resize(size);
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      lumora::test::drainEvents();
      const QString name =
          QStringLiteral("profile_%1%2").arg(hindi ? "hi" : "en", size.width() > 1400 ? "_smart_board" : "");
      EXPECT_FALSE(lumora::test::savePicture(*page, name).isEmpty());
    }
  }
}
