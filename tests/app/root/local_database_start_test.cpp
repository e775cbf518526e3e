// A local database file that cannot be read, as the program finds it at start: the frame says so in
// the user's language, the file stays as it was, and the offline page moves it aside only when asked.
#include "core/database/local_database_status.h"
#include "core/database/presentation/damaged_database_card.h"
#include "core/database/presentation/local_database_banner.h"
#include "core/database/sqlite/app_database.h"
#include "features/offline_control/presentation/offline_control_page.h"
#include "kit/router.h"
#include "root/tessaro_app.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/notice.h"

#include "support/app_test_device.h"
#include "support/screen_shots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

// Puts a file of plain text where the local database belongs and gives the program a database
// object for that path. The tests compare the file with `original` to prove that not a byte was
// changed.
class LocalDatabaseStartTest : public AppTestDevice {
 protected:
  void SetUp() override {
    folder = freshDir("databases");
    path = folder + "/tessaro.db";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 47 characters repeated 200 times make 9400 bytes, so the file is neither empty nor cut
    // short, just no database.
    f.write(QByteArray("this is no database, only a teacher's lost file").repeated(200));
    f.close();
    original = bytes();
    // Made before the base class sets up, because extraOverrides() hands this pointer out and
    // would otherwise pass on an empty one.
    database = std::make_shared<AppDatabase>(path);
    AppTestDevice::SetUp();
  }
  void TearDown() override {
    // The window goes before the base class tears down, as its widgets were built on the container
    // that the base provides.
    window.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  // The program and the test share this one object, so database->isOpen() in a test tells the
  // state the program sees.
  std::vector<kit::Override> extraOverrides() override {
    return {appDatabaseProvider.overrideWithValue(database)};
  }

  QByteArray bytes() const {
    QFile f(path);
    // An unreadable or missing file gives an empty array, which never equals `original`, so the
    // comparison fails instead of passing by accident.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Finds a dialog by its name plus "Dialog": "moveDamagedDatabase" matches
  // "moveDamagedDatabaseDialog". It returns null while no such dialog is visible, so it can be
  // polled.
  static AppDialog* openDialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<AppDialog*>(w);
      if (d && d->isVisible() && d->objectName() == name + "Dialog") return d;
    }
    return nullptr;
  }

  QString folder;
  QString path;
  QByteArray original;
  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<QWidget> window;
};

}  // namespace

TEST_F(LocalDatabaseStartTest, TheFrameTellsOfTheUnreadableFileInBothLanguagesAndKeepsIt) {
  auto* app = new TessaroApp(*container);
  window = showInWindow(app, 1280, 720);
  auto* banner = app->findChild<LocalDatabaseBanner*>();
  ASSERT_NE(banner, nullptr);
  ASSERT_TRUE(spinUntil([&] { return banner->isVisible(); }, 10000));
  const QString shown = QDir::toNativeSeparators(folder);
  // The language is switched under the living banner, so the two text checks also show that it
  // rewrites itself without being built again.
  AppLocale::setHindi(false);
  EXPECT_EQ(banner->text(),
            "The local data file could not be read (folder: " + shown +
                "). Nothing was deleted. Restore a school backup, or ask your administrator.");
  AppLocale::setHindi(true);
  EXPECT_EQ(banner->text(), "लोकल डेटा फ़ाइल पढ़ी नहीं जा सकी (फ़ोल्डर: " + shown +
                                ")। कुछ भी मिटाया नहीं गया। स्कूल का बैकअप वापस लाएँ, या अपने एडमिन से पूछें।");
  EXPECT_TRUE(spinUntil([&] { return app->router().currentLocation() == "/login"; }, 15000))
      << "the program goes on";
  forEachScreenShot([&](const ScreenShot& shot) {
    window->resize(shot.windowSize());
    drainEvents(10);
    EXPECT_FALSE(savePicture(*window, "local_database_banner_" + shot.suffix()).isEmpty());
  });
  // Compared last, after the program has gone on to the login page, so anything start-up did to
  // the file would show.
  EXPECT_EQ(bytes(), original);
  EXPECT_FALSE(database->isOpen());
}

TEST_F(LocalDatabaseStartTest, TheOfflinePageMovesTheFileAsideOnlyAfterTheConfirmation) {
  // The page stands alone here, without the root application, so the test runs the check itself
  // and awaits it before building the page that shows the result.
  await(read(localDatabaseStatusProvider).check());
  AppLocale::setHindi(false);
  auto* page = new OfflineControlPage(*container);
  window = showInWindow(page, 1280, 720);
  drainEvents(10);
  auto* card = page->findChild<DamagedDatabaseCard*>();
  ASSERT_TRUE(card && card->isVisible());
  EXPECT_TRUE(card->notice()->text().contains("Nothing was deleted."))
      << card->notice()->text().toStdString();
  forEachScreenShot([&](const ScreenShot& shot) {
    window->resize(shot.windowSize());
    drainEvents(10);
    EXPECT_FALSE(savePicture(*window, "offline_control_damaged_database_" + shot.suffix()).isEmpty());
  });
  // The texts compared further down are English, so the language is set again after the picture
  // round.
  AppLocale::setHindi(false);

  // Cancelled: nothing moves.
  card->moveAside();
  ASSERT_TRUE(spinUntil([] { return openDialog("moveDamagedDatabase") != nullptr; }));
  // Closing with Rejected stands for cancelling. The move runs on asynchronously, so the file is
  // examined only once isMoving() has turned false.
  openDialog("moveDamagedDatabase")->done(QDialog::Rejected);
  ASSERT_TRUE(spinUntil([&] { return !card->isMoving(); }));
  EXPECT_EQ(bytes(), original);
  EXPECT_TRUE(QDir(folder).entryList({"*.damaged-*"}).isEmpty());

  card->moveAside();
  ASSERT_TRUE(spinUntil([] { return openDialog("moveDamagedDatabase") != nullptr; }));
  AppDialog* ask = openDialog("moveDamagedDatabase");
  // Button 1 is the confirming one: the move goes ahead after this click.
  QTest::mouseClick(ask->button(1), Qt::LeftButton);
  // Both conditions are needed: a finished move alone would not show that a new database was
  // opened in place of the old file.
  ASSERT_TRUE(spinUntil([&] { return !card->isMoving() && database->isOpen(); }, 10000));
  const QStringList aside = QDir(folder).entryList({"tessaro.db.damaged-*.db"});
  // Exactly one file may have been set aside; the cancelled attempt before must have left none.
  ASSERT_EQ(aside.size(), 1);
  QFile moved(folder + "/" + aside.front());
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  // The same 9400 bytes under the new name: the file was moved, not repaired or rewritten.
  EXPECT_EQ(moved.readAll(), original);
  EXPECT_EQ(card->notice()->text(), "The damaged file was renamed to " + aside.front() + " and is kept in " +
                                        QDir::toNativeSeparators(folder) +
                                        ". The program now uses a new, empty local database.");
  // With the damaged file out of the way, the card must not offer the move a second time.
  EXPECT_FALSE(card->moveButton()->isVisible());
  forEachScreenShot([&](const ScreenShot& shot) {
    window->resize(shot.windowSize());
    drainEvents(10);
    EXPECT_FALSE(savePicture(*window, "offline_control_moved_aside_" + shot.suffix()).isEmpty());
  });
}
