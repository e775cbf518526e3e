// The file library's page in a router: its two views and flags, what a tap opens (the smart board, or a
// chapter package in the chapter player), and pictures of both views for a person to look at.
#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/capture/auto_save_engine.h"
#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_router.h"
#include "features/chapter_player/presentation/chapter_player_page.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/content_library/presentation/content_library_page.h"
#include "features/content_library/presentation/providers/content_library_notifier.h"
#include "kit/clock.h"
#include "kit/router.h"
#include "shared/widgets/text_field.h"
#include "support/chapter_package_builder.h"
#include "support/content_pages_device.h"
#include "support/screen_shots.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::drainEvents;

namespace {

class ContentLibraryPageTest : public lumora::test::ContentPagesDevice {
 protected:
  // The library's state lives in the container and not in the page, so picked files, recent paths
  // and the view mode outlast a new openLibrary().
  ContentLibraryNotifier& library() { return read(contentLibraryProvider); }

  // The library at "/content_library" pushed over a plain home page, in a window of `size`.
  ContentLibraryPage* openLibrary(QSize size = {1280, 720}, ContentLibraryPage::Options options = {}) {
    std::vector<kit::Route> routes;
    // `options` is captured by copy because the builder is kept by the router and can run after
    // this function has returned.
    routes.push_back(kit::Route{.path = "/content_library", .builder = [this, options](const kit::RouterState&) {
                                  return new ContentLibraryPage(*container, options);
                                }});
    routes.push_back(kit::Route{.path = "/chapter_player", .builder = [this](const kit::RouterState& s) -> QWidget* {
                                  return ChapterPlayerPage::fromRoute(*container, s);
                                }});
    // "/smart_board" is passed as a bare path without a builder, so tests that end there check the
    // location and the selected chapter, not a page.
    openRouter(std::move(routes), {"/smart_board"}, "/content_library", size);
    return page();
  }
  // Null as soon as another page is current, for example after a tap opened the player. Call
  // openLibrary() again before using it or tapItem().
  ContentLibraryPage* page() const { return qobject_cast<ContentLibraryPage*>(router->currentPage()); }

  void tapItem(int index) {
    QWidget* view = page()->itemViews().at(index);
    // Clicks at half the width and 6 pixels above the lower edge: a 200 by 150 item is hit at
    // (100, 144). The index must be within itemViews().
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() - 6));
    // Lets the router finish the navigation, so that callers can check the location at once.
    drainEvents();
  }

  // The scanned chapter Chapter_1 (two parts and notes) and a second one with only a PDF, all on disk.
  void scanTwoChapters() {
    const QString one = lumora::test::freshDir("content/Class 8/Science/Chapter_1");
    ChapterContent first{"Class 8", "Science", "Chapter_1", one,
                         {writeFile(one + "/part 1.mp4"), writeFile(one + "/part 2.mp4")}};
    first.pdf = writeFile(one + "/notes.pdf");
    const QString two = lumora::test::freshDir("content/Class 8/Science/Motion");
    // The folder is "Motion" but the name is "Motion_and_Time": the item's label, "Motion and Time
    // — notes.pdf", follows the chapter's name with spaces for underscores, not the folder or the
    // file.
    ChapterContent second{"Class 8", "Science", "Motion_and_Time", two, {}};
    second.pdf = writeFile(two + "/Motion and Time.pdf");
    setScanned({first, second});
  }

};


TEST_F(ContentLibraryPageTest, ShowsItsItemsInGridAndListViewsAndPicturesThem) {
  scanTwoChapters();
  // Done before the pick, because picked files go to the front of the list and would shift the
  // index. It puts a favourite into the pictures.
  library().toggleFavorite(library().state().items.at(1));
  // A mix of kinds, among them an upper-case extension, so that the pictures show more than videos
  // and PDFs.
  files->files = {"/usb/Songs/Rhyme.mp3", "/usb/Light.chapterpkg", "/usb/Photos/photo.JPG", "/usb/plan.docx"};
  lumora::test::await(library().pickFiles());

  lumora::test::forEachScreenShot([&](const lumora::test::ScreenShot& shot) {
    // The mode outlasts the page and the previous round ended in the list view, so each round has
    // to go back to the grid.
    library().setViewMode(LibraryViewMode::grid);
    ContentLibraryPage* p = openLibrary(shot.windowSize());
    // Inside the lambda a failed assertion leaves this round alone; the rounds after it still run.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(AppPageScaffold::of(p->searchField())->title(), shot.hindi ? "कंटेंट लाइब्रेरी" : "Content Library");
    EXPECT_EQ(p->itemViews().size(), 7);
    // The toggle names the view it leads to, not the one on show: "List View" while the grid is
    // up.
    EXPECT_EQ(p->viewToggle()->toolTip(), shot.hindi ? "सूची दृश्य" : "List View");
    EXPECT_TRUE(p->pickFileButton()->isVisible());
    EXPECT_FALSE(p->loadingBar()->isVisible());
    EXPECT_FALSE(lumora::test::savePicture(*window, "content_library/grid_" + shot.suffix()).isEmpty());

    p->viewToggle()->click();
    drainEvents();
    EXPECT_EQ(library().state().viewMode, LibraryViewMode::list);
    EXPECT_EQ(p->viewToggle()->toolTip(), shot.hindi ? "ग्रिड दृश्य" : "Grid View");
    EXPECT_EQ(p->itemViews().size(), 7);
    EXPECT_FALSE(lumora::test::savePicture(*window, "content_library/list_" + shot.suffix()).isEmpty());
  });
}

TEST_F(ContentLibraryPageTest, SearchNarrowsTheItemsAndSaysWhenNoneIsLeft) {
  scanTwoChapters();
  ContentLibraryPage* p = openLibrary();
  p->searchField()->edit()->setText("motion");
  drainEvents();
  ASSERT_EQ(p->shownItems().size(), 1);
  // The search ignores case: "motion" finds "Motion and Time".
  EXPECT_EQ(p->shownItems().first().name, "Motion and Time — notes.pdf");
  p->searchField()->edit()->setText("zebra");
  drainEvents();
  EXPECT_TRUE(p->showsEmptyText());
  EXPECT_TRUE(p->itemViews().isEmpty());
  EXPECT_FALSE(lumora::test::savePicture(*window, "content_library/empty_hi").isEmpty());
}

TEST_F(ContentLibraryPageTest, TheConsoleFormHasNoToggleNorFilePicker) {
  scanTwoChapters();
  ContentLibraryPage* p = openLibrary({1280, 720}, {.embedded = true, .folderOnly = true});
  // Left out of the page, not just hidden, so callers have to expect null here. Both flags are set
  // together, so this test does not tell which one removes what.
  EXPECT_EQ(p->viewToggle(), nullptr);
  EXPECT_EQ(p->pickFileButton(), nullptr);
  EXPECT_TRUE(p->pickFolderButton()->isVisible());
  EXPECT_EQ(AppPageScaffold::of(p->searchField())->appBar(), nullptr);
  EXPECT_FALSE(lumora::test::savePicture(*window, "content_library/console_hi").isEmpty());
}

TEST_F(ContentLibraryPageTest, ATapOpensTheFileOnTheSmartBoardEvenWhenItIsGone) {
  scanTwoChapters();
  openLibrary();
  tapItem(0);
  EXPECT_EQ(location(), "/smart_board");
  ASSERT_TRUE(read(selectedChapterProvider).state());
  // The page wraps a single file as a chapter of class "Manual" and subject "Library", with the
  // item's label as its name.
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), "Manual/Library/Chapter 1 — video");

  // Cleared so that the check after the second tap can tell "nothing was selected" from a leftover
  // of the first.
  read(selectedChapterProvider).select(std::nullopt);
  files->files = {"/gone/Old.mp4"};
  openLibrary();
  // The page is already open when the file arrives, so this also proves that it follows the
  // library's state.
  lumora::test::await(library().pickFiles());
  drainEvents();
  ASSERT_EQ(page()->shownItems().first().name, "Old.mp4");
  tapItem(0);
  EXPECT_EQ(location(), "/smart_board");
  // The board opens although the file is missing, but no chapter is selected for it. The path
  // still counts as recent.
  EXPECT_EQ(read(selectedChapterProvider).state(), std::nullopt);
  EXPECT_EQ(library().state().recentPaths.first(), "/gone/Old.mp4");
}

TEST_F(ContentLibraryPageTest, AChapterPackageOpensInTheChapterPlayerWithItsPdf) {
  // One folder content and the PDF expected with "Light.chapterpkg". A PDF with the package's base
  // name wins, whatever its case: "LIGHT.pdf" beats "notes.pdf". Without such a name a lone PDF is
  // taken, while two leave the choice open and give none.
  struct Case {
    const char* name;
    QStringList pdfs;
    QString expectedPdf;  // empty: none
  };
  const QList<Case> cases{
      {"named", {"LIGHT.pdf", "notes.pdf"}, "LIGHT.pdf"},
      {"only", {"book.PDF"}, "book.PDF"},
      {"two", {"a.pdf", "b.pdf"}, ""},
      {"none", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder, as PDFs left by another case would change the count.
    const QString folder = lumora::test::freshDir(QString("packages/") + c.name);
    const QString pkg = lumora::test::writeChapterPackage(folder + "/Light.chapterpkg", "Class_8", "Science", "Light", "1");
    for (const QString& pdfName : c.pdfs) writeFile(folder + "/" + pdfName, "%PDF-1.4");
    const QString expected = c.expectedPdf.isEmpty() ? QString() : folder + "/" + c.expectedPdf;
    EXPECT_EQ(ContentLibraryPage::chapterPackagePdf(pkg), expected);

    files->files = {pkg};
    openLibrary();
    lumora::test::await(library().pickFiles());
    drainEvents();
    // Packages of earlier rounds may still be listed; index 0 is the one just picked, because new
    // picks go first.
    tapItem(0);
    ASSERT_EQ(location(), "/chapter_player");
    auto* player = qobject_cast<ChapterPlayerPage*>(router->currentPage());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->pkgPath(), pkg);
    EXPECT_EQ(player->pdfPath(), expected);
    // The player learns the package and its PDF through the route's extra value, so it must equal
    // what chapterPlayerExtra() builds.
    EXPECT_EQ(router->currentState().extra.toMap(), ContentLibraryPage::chapterPlayerExtra(pkg));
    // The package loads after the page is shown, so this waits up to 10 seconds and prints the
    // player's error text if it never gets there.
    EXPECT_TRUE(lumora::test::spinUntil([&] { return player->shownBody() == "player"; }, 10000)) << player->errorText().toStdString();
    EXPECT_EQ(library().state().recentPaths.first(), pkg);
    // A package goes to the player alone; the smart board's selection stays empty.
    EXPECT_EQ(read(selectedChapterProvider).state(), std::nullopt);
  }
}

// A class taught from the library can be resumed: opening a package begins the saved class session
// of a signed-in user once, and none for nobody signed in.
TEST_F(ContentLibraryPageTest, OpeningAPackageBeginsTheSavedClassSessionOfASignedInUserOnce) {
  // Installed before the auto-save engine is first read, so the test decides when its time passes.
  kit::ScopedFakeClock clock;
  const QString folder = lumora::test::freshDir("packages/session");
  const QString pkg = lumora::test::writeChapterPackage(folder + "/Light.chapterpkg", "Class_8", "Science", "Light", "1");
  files->files = {pkg};
  // Goes the whole way from a new library page to the player, so each call is a separate opening
  // of the same package.
  const auto openPackage = [&] {
    openLibrary();
    lumora::test::await(library().pickFiles());
    drainEvents();
    tapItem(0);
    EXPECT_EQ(location(), "/chapter_player");
  };
  openPackage();
  EXPECT_EQ(read(autoSaveEngineProvider).sessionId(), std::nullopt);

  const QString uid = signInAs("teacher");
  openPackage();
  // Kept as a copy, since the third opening below is compared with it.
  const std::optional<QString> session = read(autoSaveEngineProvider).sessionId();
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->startsWith(uid + "_")) << session->toStdString();
  // The player names the package; the next save of the session holds it.
  ASSERT_TRUE(lumora::test::spinUntil(
      [&] {
        const auto& paths = read(currentChapterRegistryProvider).state();
        return paths && paths->pkg == pkg;
      },
      10000));
  // Moves the fake time far enough for the pending save to fall due; without this step the stored
  // session need not hold the package yet.
  clock.clock.advance(std::chrono::seconds(2));
  drainEvents();
  // Read back from storage and not from the engine, which proves that the package's path was
  // really saved.
  const auto saved = await(read(snapshotStorageServiceProvider).loadSession(*session));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->pkgPath, pkg);

  openPackage();
  // Opening the package again continues the running session: the id is unchanged, so no second one
  // was begun.
  EXPECT_EQ(read(autoSaveEngineProvider).sessionId(), session);
}

TEST_F(ContentLibraryPageTest, AVanishedPackageOpensNothingAndAStudentGetsAPlainFile) {
  files->files = {"/gone/Light.chapterpkg"};
  openLibrary();
  lumora::test::await(library().pickFiles());
  drainEvents();
  tapItem(0);
  // Unlike a missing video, which still leads to the board, a missing package keeps the user in
  // the library. The tap is recorded as recent all the same.
  EXPECT_EQ(location(), "/content_library");
  EXPECT_EQ(library().state().recentPaths, QStringList{"/gone/Light.chapterpkg"});

  // The role decides where a package leads: the same tap that opens the player for a teacher gives
  // a student the smart board, with the package treated as a plain file named "Light".
  useRole(UserRole::student);
  const QString folder = lumora::test::freshDir("packages/student");
  const QString pkg = lumora::test::writeChapterPackage(folder + "/Light.chapterpkg", "Class_8", "Science", "Light", "1");
  files->files = {pkg};
  openLibrary();
  lumora::test::await(library().pickFiles());
  drainEvents();
  tapItem(0);
  EXPECT_EQ(location(), "/smart_board");
  ASSERT_TRUE(read(selectedChapterProvider).state());
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), "Manual/Library/Light");
}

TEST_F(ContentLibraryPageTest, TheRouteTableHasTheLibraryAndItsConsoleForm) {
  struct Case {
    const char* role;
    const char* location;
    // Expected value of both `embedded` and `folderOnly`, which go together in these two routes.
    bool flags;
  };
  for (const Case& c : {Case{"teacher", "/content_library", false}, Case{"superAdmin", "/admin/libraries/manage", true}}) {
    SCOPED_TRACE(c.location);
    // The window and router of the round before have to go before new ones take their place in the
    // fixture.
    closeWindow();
    signInAs(c.role, QString::fromLatin1(c.role) + "@school.in");
    // Uses the application's own route table in place of the short one from openLibrary(), so a
    // route missing there fails here.
    router = createAppRouter(*container, buildAppRoutes(*container));
    // Without animations the page is in place after the few events drained below.
    router->setAnimationsEnabled(false);
    window = lumora::test::showInWindow(router->view(), 1280, 720);
    router->go(c.location);
    drainEvents(10);
    // An equal path also shows that this role was not redirected elsewhere.
    EXPECT_EQ(router->currentState().path, c.location);
    // Searched for in the whole view, because the console form may sit inside another page and
    // then is not the router's current page.
    auto* library = router->view()->findChild<ContentLibraryPage*>();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->options().embedded, c.flags);
    EXPECT_EQ(library->options().folderOnly, c.flags);
    // Both rounds share one container, so the session has to end before the next role signs in.
    await(read(authSessionProvider).signOut());
  }
}

}  // namespace
