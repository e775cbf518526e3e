/*
 * Drives the whole board page in a window: its layout by width and role, the chips of its app bar,
 * kiosk mode, chapter selection, restoring and saving the session, and the group offer. The tests
 * prepare state in the providers of a shared container, open the page, mostly through a router,
 * then click or change a provider and read the result from the widgets, the router's stack or the
 * stored settings. Much of the page reacts through the event queue, so many steps are followed by
 * drainEvents, or by spinUntil where a condition has to be awaited.
 */
#include "core/routing/presentation/app_screens.h"
#include "board_fixture.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/lesson_sync/unified_lesson_notifier.h"
#include "features/smart_board/smart_board_screens.h"
#include "shared/widgets/current_lesson_card.h"

#include "core/remote/remote_controller.h"
#include "core/routing/presentation/app_router.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "core/tts/presentation/voice_picker_sheet.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/smart_board/presentation/pages/smart_board/app_bar_chip.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "features/smart_board/session/session_controller.h"
#include "features/smart_board/session/session_restore_service.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/icon_button.h"
#include "support/open_dialogs.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace board_test;
using namespace std::chrono_literals;

namespace {

class SmartBoardPageTest : public BoardFixture {
 protected:
  QWidget* body(SmartBoardPage* page) const { return page->findChild<QWidget*>("boardBody"); }
  ChoiceChip* chip(SmartBoardPage* page, const char* name) const {
    return page->appBar()->chip(QString::fromLatin1(name));
  }
  bool kioskOn() { return read(kioskModeProvider).state(); }
  // Releases the window before the router whose view it shows, then lets the queued events run.
  // Tests that loop over roles or sizes call it so that the next pass does not meet the old board.
  void closeBoard() {
    window.reset();
    router.reset();
    drainEvents();
  }
};

TEST_F(SmartBoardPageTest, SevenHundredTwentyWideIsSideBySideOneLessIsStacked) {
  setScanned({folderChapter("Light")});
  for (int width : {720, 719}) {
    SCOPED_TRACE(width);
    SmartBoardPage* page = openBoard({width, 800});
    ASSERT_TRUE(page);
    QWidget* area = body(page);
    ASSERT_EQ(area->width(), width);
    const int height = area->height();
    // So narrow, the bar's chips take more than one line.
    EXPECT_GT(page->appBar()->height(), SmartBoardAppBar::kHeight);
    // The body gets what the bar leaves of the 800, less one pixel between the two. The bar's
    // height is read, not fixed, because it grows with the lines of chips.
    EXPECT_EQ(height, 800 - page->appBar()->height() - 1);
    if (width == 720) {
      EXPECT_EQ(page->boardLayout(), SmartBoardPage::BoardLayout::sideBySide);
      // 70 : 30 of the width beside a one-pixel rule, both as high as the body.
      EXPECT_EQ(page->teachingArea()->geometry(), QRect(0, 0, 503, height));
      // Of 720 the rule takes 1; 70% of the other 719 is 503.3, so the teaching area is 503 wide,
      // the rule stands at 503 and the panel gets the remaining 216 from 504 on.
      EXPECT_EQ(page->findChild<QWidget*>("boardDivider")->geometry(), QRect(503, 0, 1, height));
      EXPECT_EQ(page->controlPanel()->geometry(), QRect(504, 0, 216, height));
      EXPECT_FALSE(page->findChild<QScrollArea*>("boardStack")->isVisible());
    } else {
      EXPECT_EQ(page->boardLayout(), SmartBoardPage::BoardLayout::stacked);
      auto* stack = page->findChild<QScrollArea*>("boardStack");
      ASSERT_TRUE(stack->isVisible());
      EXPECT_TRUE(stack->widget()->isAncestorOf(page->teachingArea()));
      EXPECT_TRUE(stack->widget()->isAncestorOf(page->controlPanel()));
      EXPECT_EQ(page->teachingArea()->height(), qRound(height * 0.58));
      // The column scrolls once the control panel is taller than the rest of the window.
      EXPECT_EQ(page->teachingArea()->width(), stack->viewport()->width());
      EXPECT_GT(page->controlPanel()->y(), page->teachingArea()->height());
    }
    closeBoard();
  }
}

TEST_F(SmartBoardPageTest, ResizingAcrossTheBreakMovesTheSlotsBackAndForth) {
  setScanned({folderChapter("Light")});
  SmartBoardPage* page = openBoard({1000, 700});
  EXPECT_EQ(page->boardLayout(), SmartBoardPage::BoardLayout::sideBySide);
  window->resize(600, 700);
  drainEvents();
  EXPECT_EQ(page->boardLayout(), SmartBoardPage::BoardLayout::stacked);
  window->resize(1000, 700);
  drainEvents();
  EXPECT_EQ(page->boardLayout(), SmartBoardPage::BoardLayout::sideBySide);
  // The slots were inside the scroll area while stacked; back side by side they have to be
  // children of the body again, or the hidden scroll area would hide them too.
  EXPECT_EQ(page->teachingArea()->parentWidget(), body(page));
  EXPECT_EQ(page->teachingArea()->height(), body(page)->height());
  // Same sum as at 720: 70% of 999 is 699.3, so 699 for the teaching area and 1 for the rule put
  // the panel at 700.
  EXPECT_EQ(page->controlPanel()->x(), 700);
}

TEST_F(SmartBoardPageTest, ASignedInStudentSeesOnlyTheTeachingArea) {
  useRole(UserRole::student);
  setScanned({folderChapter("Light")});
  SmartBoardPage* page = openBoard({1280, 720});
  EXPECT_TRUE(page->isTeachingOnly());
  EXPECT_EQ(page->boardLayout(), SmartBoardPage::BoardLayout::teachingOnly);
  EXPECT_FALSE(page->appBar()->isVisible());
  EXPECT_FALSE(page->controlPanel()->isVisible());
  // Here the role makes the page teaching only, not kiosk mode, so there is nothing for an exit
  // button to end.
  EXPECT_FALSE(page->kioskExitButton()->isVisible());
  EXPECT_EQ(page->teachingArea()->geometry(), QRect(QPoint(0, 0), window->size()));
}

TEST_F(SmartBoardPageTest, KioskModeShowsTheTeachingAreaWithItsExitAndBackEndsIt) {
  setScanned({folderChapter("Light")});
  SmartBoardPage* page = openBoard({1280, 720});
  ASSERT_EQ(router->stack().size(), 2);
  QTest::mouseClick(chip(page, "kioskChip"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return kioskOn() && screen->immersive; }));
  EXPECT_TRUE(page->isTeachingOnly());
  EXPECT_FALSE(page->appBar()->isVisible());
  EXPECT_FALSE(page->controlPanel()->isVisible());
  IconButton* exit = page->kioskExitButton();
  ASSERT_TRUE(exit->isVisible());
  EXPECT_EQ(exit->geometry(), QRect(1280 - 8 - 48, 8, 48, 48));
  EXPECT_EQ(exit->toolTip(), "कियोस्क से बाहर");

  // The remote's back ends kiosk mode and the board stays.
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::back));
  ASSERT_TRUE(spinUntil([&] { return !kioskOn(); }));
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/smart_board");
  EXPECT_EQ(router->stack().size(), 2);
  EXPECT_TRUE(page->appBar()->isVisible());
  EXPECT_FALSE(page->kioskExitButton()->isVisible());
  // With kiosk mode off the board no longer takes the remote's back, and dispatch answers false
  // because nothing handled it.
  EXPECT_FALSE(RemoteController::instance().dispatch(RemoteAction::back));

  // So does the mouse's back button, and the exit button.
  await(read(kioskModeProvider).enableKiosk());
  QTest::mousePress(page->teachingArea(), Qt::BackButton);
  ASSERT_TRUE(spinUntil([&] { return !kioskOn(); }));
  drainEvents();
  EXPECT_EQ(router->stack().size(), 2);
  await(read(kioskModeProvider).enableKiosk());
  QTest::mouseClick(page->kioskExitButton(), Qt::LeftButton);
  // Waits for the screen as well: leaving kiosk mode has to drop the hold that keeps it awake,
  // which may come later than the flag.
  ASSERT_TRUE(spinUntil([&] { return !kioskOn() && !screen->awake; }));

  // Out of kiosk mode back leaves the board as everywhere else.
  drainEvents();
  QTest::mousePress(page->teachingArea(), Qt::BackButton);
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/");
}

TEST_F(SmartBoardPageTest, TheDashboardChipGoesToTheRolesHome) {
  const struct {
    UserRole role;
    const char* home;
  } cases[] = {{UserRole::teacher, "/smart_board"},
               {UserRole::publicUser, "/student"},
               {UserRole::student, "/student"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(UserRoleX::name(c.role).toStdString());
    useRole(c.role);
    SmartBoardPage* page = openBoard({1280, 720});
    ChoiceChip* dashboard = chip(page, "dashboardChip");
    if (c.role == UserRole::student) {
      // A student has no app bar to tap.
      EXPECT_FALSE(page->appBar()->isVisible());
    } else {
      ASSERT_TRUE(dashboard->isVisibleTo(page));
      QTest::mouseClick(dashboard, Qt::LeftButton);
      drainEvents();
      EXPECT_EQ(router->currentLocation(), c.home);
      // A stack of one means that going home replaces the pages below instead of adding one. For a
      // teacher, whose home is the board itself, the size is what shows that the chip did
      // anything, as the location was the same before.
      EXPECT_EQ(router->stack().size(), 1);
    }
    closeBoard();
  }
}

TEST_F(SmartBoardPageTest, TheAdminChipIsOnlyForSuperAndNgoAdministrators) {
  for (UserRole role : UserRoleX::values()) {
    SCOPED_TRACE(UserRoleX::name(role).toStdString());
    useRole(role);
    SmartBoardPage* page = openBoard({1280, 720});
    const bool administers = role == UserRole::superAdmin || role == UserRole::ngoAdmin;
    EXPECT_EQ(chip(page, "adminChip")->isVisibleTo(page->appBar()), administers);
    EXPECT_EQ(page->appBar()->shownRole(), role);
    if (administers) {
      QTest::mouseClick(chip(page, "adminChip"), Qt::LeftButton);
      drainEvents();
      EXPECT_EQ(router->currentLocation(), "/admin");
      // Opened over the board: back returns to it.
      EXPECT_EQ(router->stack().size(), 3);
    }
    closeBoard();
  }
}

TEST_F(SmartBoardPageTest, ChipsOpenTheirPagesOverTheBoardAndHideWithoutThem) {
  setScanned({folderChapter("Light")});
  SmartBoardPage* page = openBoard({1920, 1080});
  for (const auto& [name, path] :
       std::initializer_list<std::pair<const char*, const char*>>{{"whiteboardChip", "/whiteboard"},
                                                                  {"libraryChip", "/content_library"},
                                                                  {"videoChip", "/manual_video"},
                                                                  {"youtubeChip", "/youtube"},
                                                                  {"attendanceChip", "/face_attendance"}}) {
    SCOPED_TRACE(name);
    ChoiceChip* c = chip(page, name);
    ASSERT_TRUE(c->isVisibleTo(page->appBar()));
    QTest::mouseClick(c, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(router->currentLocation(), path);
    router->pop();
    drainEvents();
  }
  closeBoard();

  // Against the program's own route table only the pages that exist keep their chips.
  ScreenEntries::setCheck({});
  // Built after the check is reset, so that the bar decides by the real routes. It is not shown on
  // a screen; isVisibleTo asks only whether the chip would be hidden inside the bar. The expected
  // values come from hasAppRoute, so the test holds with or without those pages in the table.
  SmartBoardAppBar bar(*container);
  EXPECT_EQ(bar.chip("whiteboardChip")->isVisibleTo(&bar), hasAppRoute("/whiteboard"));
  EXPECT_EQ(bar.chip("youtubeChip")->isVisibleTo(&bar), hasAppRoute("/youtube"));
  EXPECT_TRUE(bar.chip("dashboardChip")->isVisibleTo(&bar));
  EXPECT_TRUE(bar.chip("registerChip")->isVisibleTo(&bar));
  // The period chip always stands: between periods it says so.
  EXPECT_TRUE(bar.chip("periodChip")->isVisibleTo(&bar));
  EXPECT_TRUE(bar.chip("voiceChip")->isVisibleTo(&bar));
}

TEST_F(SmartBoardPageTest, TheVoiceChipStandsBeforeTheKioskChipAndOpensTheVoiceSheet) {
  setScanned({folderChapter("Light")});
  SmartBoardPage* page = openBoard({1920, 1080});
  ChoiceChip* voice = chip(page, "voiceChip");
  ASSERT_TRUE(voice && voice->isVisibleTo(page->appBar()));
  EXPECT_EQ(voice->label(), "आवाज़");
  EXPECT_EQ(appBarChipColor(voice), AppColors::success);
  // x tells the order only for chips on one line of the bar; in a narrow window, where they wrap,
  // the comparison would say nothing.
  EXPECT_GT(voice->x(), chip(page, "attendanceChip")->x());
  EXPECT_LT(voice->x(), chip(page, "kioskChip")->x());
  // The label has to follow the language while the board is open. Hindi is set again because the
  // language is shared by the whole program.
  AppLocale::setHindi(false);
  EXPECT_EQ(voice->label(), "Voice");
  AppLocale::setHindi(true);

  QTest::mouseClick(voice, Qt::LeftButton);
  drainEvents();
  auto* sheet = window->findChild<VoicePickerState*>();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(router->currentLocation(), "/smart_board");
}

TEST_F(SmartBoardPageTest, EveryChipOfTheBarIsInSightForEveryRoleSizeAndLanguage) {
  setScanned({folderChapter("Light")});
  for (UserRole role : {UserRole::superAdmin, UserRole::teacher}) {
    SCOPED_TRACE(UserRoleX::name(role).toStdString());
    useRole(role);
    forEachScreenShot([&](const ScreenShot& shot) {
      SmartBoardPage* page = openBoard(shot.windowSize());
      SmartBoardAppBar* bar = page->appBar();
      const QRect barArea = bar->rect();
      // Holds the places already used in the bar: first the title and the two buttons, then each
      // chip once it is checked. Comparing a chip with the earlier ones covers each pair of chips
      // once. mapTo brings all rectangles into the bar's coordinates, whatever widget lies
      // between.
      QList<QRect> taken;
      for (const char* name : {"appBarTitleBlock", "settingsButton", "logoutButton"}) {
        if (auto* w = bar->findChild<QWidget*>(name); w && w->isVisibleTo(bar))
          taken << QRect(w->mapTo(bar, QPoint(0, 0)), w->size());
      }
      int shown = 0;
      for (ChoiceChip* c : bar->findChildren<ChoiceChip*>()) {
        if (!c->isVisibleTo(bar)) continue;
        SCOPED_TRACE(c->objectName().toStdString());
        ++shown;
        const QRect box(c->mapTo(bar, QPoint(0, 0)), c->size());
        EXPECT_TRUE(barArea.contains(box)) << box.x() << "," << box.y() << " in " << barArea.width() << "x"
                                           << barArea.height();
        EXPECT_GE(c->width(), c->sizeHint().width());  // its whole label
        for (const QRect& other : taken) EXPECT_FALSE(box.intersects(other));
        taken << box;
      }
      // Keeps the loop from passing with few chips or none in sight, since hidden chips are
      // skipped without a complaint.
      EXPECT_GE(shown, 9);
      if (role == UserRole::superAdmin) {
        ASSERT_TRUE(chip(page, "adminChip")->isVisibleTo(bar));
        savePicture(*bar, QStringLiteral("smart_board_app_bar_super_admin_%1").arg(shot.suffix()));
      }
      // The teaching area starts under the bar, however many lines its chips take.
      EXPECT_EQ(body(page)->mapTo(page, QPoint(0, 0)).y(), bar->height() + 1);
      closeBoard();
    });
  }
}

TEST_F(SmartBoardPageTest, TheSubtitleNamesSchoolClassAndSubjectOrTheScan) {
  // No chapter, chosen as such: a later scan picks none either.
  setScanned({folderChapter("Light")});
  read(selectedChapterProvider).select(std::nullopt);
  // A school still loading could arrive later and replace the one set below, so the load has to be
  // finished first.
  ASSERT_TRUE(spinUntil([&] { return !read(selectedSchoolProvider).state().isLoading(); }));
  SmartBoardPage* page = openBoard({1280, 720});
  SmartBoardAppBar* bar = page->appBar();
  EXPECT_EQ(bar->subtitle(), "");

  read(contentScanProvider).update([](ScanState& s) { s.status = ScanStatus::scanning; });
  EXPECT_EQ(bar->subtitle(), "कंटेंट स्कैन हो रहा है...");
  EXPECT_FALSE(chip(page, "scanChip")->isVisibleTo(bar));
  EXPECT_TRUE(page->findChild<QWidget*>("scanSpinner")->isVisibleTo(bar));
  read(contentScanProvider).update([](ScanState& s) { s.status = ScanStatus::done; });
  EXPECT_TRUE(chip(page, "scanChip")->isVisibleTo(bar));

  School school;
  school.id = "s1";
  // A name with markup in it: the subtitle has to give the tags back letter for letter, neither
  // changed nor removed.
  school.name = "<b>Green Valley</b>";
  read(selectedSchoolProvider).setState(kit::AsyncValue<std::optional<School>>::data(school));
  read(selectedChapterProvider).select(folderChapter("Light"));
  EXPECT_EQ(bar->subtitle(), "<b>Green Valley</b> · Class 8 · Science");
}

TEST_F(SmartBoardPageTest, TheRegisterChipFlipsTheSwitchAndItsColour) {
  setScanned({folderChapter("Light")});
  SmartBoardPage* page = openBoard({1920, 1080});
  ChoiceChip* registerChip = chip(page, "registerChip");
  EXPECT_EQ(appBarChipColor(registerChip), SmartBoardLook::classRegister);
  QTest::mouseClick(registerChip, Qt::LeftButton);
  EXPECT_TRUE(read(sbRegisterShownProvider).state());
  EXPECT_EQ(appBarChipColor(registerChip), SmartBoardLook::classRegisterOpen);
  QTest::mouseClick(registerChip, Qt::LeftButton);
  EXPECT_FALSE(read(sbRegisterShownProvider).state());
  EXPECT_EQ(appBarChipColor(registerChip), SmartBoardLook::classRegister);
}

TEST_F(SmartBoardPageTest, TheKioskChipFollowsTheFlag) {
  setScanned({folderChapter("Light")});
  AppLocale::setHindi(false);
  SmartBoardPage* page = openBoard({1920, 1080});
  ChoiceChip* kiosk = chip(page, "kioskChip");
  EXPECT_EQ(kiosk->label(), "Kiosk");
  // Kiosk mode is switched through its provider and not by a click, so the chip has to follow
  // changes that come from elsewhere, such as the remote's back.
  await(read(kioskModeProvider).enableKiosk());
  EXPECT_EQ(kiosk->label(), "Exit");
  EXPECT_EQ(appBarChipIcon(kiosk), AppIcons::fullscreenExit);
  await(read(kioskModeProvider).disableKiosk());
  EXPECT_EQ(kiosk->label(), "Kiosk");
}

TEST_F(SmartBoardPageTest, SelectingAChapterBringsTheContentKindInLine) {
  setScanned({folderChapter("Light")});
  SmartBoardPage* page = openBoard({1280, 720});
  ASSERT_TRUE(page);
  auto& kind = read(sbContentKindProvider);
  EXPECT_EQ(kind.state(), ContentKind::ebook);
  for (ContentKind start : {ContentKind::video, ContentKind::ebook}) {
    // The second pass selects the same chapter again, so a repeated selection has to bring the
    // kind in line too, not just a change of chapter.
    kind.setState(start);
    read(selectedChapterProvider).select(linkOnlyChapter("Chapter 1"));
    EXPECT_EQ(kind.state(), ContentKind::online);
  }
  read(selectedChapterProvider).select(folderChapter("Light"));
  EXPECT_EQ(kind.state(), ContentKind::video);
  // Set back to online first, because that is the kind a folder chapter moves away from; at video
  // it would stay video for a folder chapter with or without one.
  kind.setState(ContentKind::online);
  read(selectedChapterProvider).select(folderChapter("Force", false));
  EXPECT_EQ(kind.state(), ContentKind::ebook);
  // No chapter leaves the kind alone.
  kind.setState(ContentKind::online);
  read(selectedChapterProvider).select(std::nullopt);
  EXPECT_EQ(kind.state(), ContentKind::online);
}

TEST_F(SmartBoardPageTest, AChapterChosenBeforeTheBoardOpensSetsTheKindToo) {
  setScanned({folderChapter("Light")});
  // The selection happens before the page exists to hear of it, so the board has to apply the rule
  // once on opening.
  read(selectedChapterProvider).select(linkOnlyChapter("Chapter 1"));
  openBoard({1280, 720});
  EXPECT_EQ(read(sbContentKindProvider).state(), ContentKind::online);
}

TEST_F(SmartBoardPageTest, WithChaptersKnownTheBoardDoesNotRescan) {
  setScanned({folderChapter("Light")});
  QList<ScanStatus> seen;
  QObject watcher;
  // Subscribed before the board opens, so that even a short scan would leave its statuses in the
  // list; an empty list shows that none ran.
  kit::subscribe(&watcher, &read(contentScanProvider),
                 [&] { seen << read(contentScanProvider).state().status; });
  SmartBoardPage* page = openBoard({1280, 720});
  ASSERT_TRUE(opened(page));
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_TRUE(read(sessionControllerProvider).isAutoSaving());
  EXPECT_EQ(AppSnackBar::current(page), nullptr);
}

TEST_F(SmartBoardPageTest, TheRestoreWaitsForTheScanAndTheAutoSaveStartsAfterIt) {
  // Today's session of the demo chapter the first scan writes and finds.
  SessionSnapshot saved = SessionSnapshot::empty();
  saved.chapterId = "Class 8/Science/Chapter3_Force_and_Pressure";
  saved.learningPhase = "notebookMode";
  saved.videoPositionSec = 64;
  settings().put(SessionRestoreService::kKey, saved.toJsonText());

  // Each entry records whether auto-save was already running at that moment. A save before the
  // restore would write to the same key and replace the stored session with the state of a board
  // just opened.
  QStringList events;
  QObject watcher;
  SessionController& session = read(sessionControllerProvider);
  kit::subscribe(&watcher, &read(contentScanProvider), [&] {
    if (read(contentScanProvider).state().status == ScanStatus::done)
      events << (session.isAutoSaving() ? "scanned while saving" : "scanned");
  });
  kit::subscribe(&watcher, &read(learningFlowProvider), [&] {
    if (read(learningFlowProvider).state().phase == LearningPhase::notebookMode)
      events << (session.isAutoSaving() ? "restored while saving" : "restored");
  });
  SmartBoardPage* page = openBoard({1280, 720});
  ASSERT_TRUE(opened(page));
  EXPECT_EQ(events, QStringList({"scanned", "restored"}));
  EXPECT_TRUE(session.isAutoSaving());
  ASSERT_TRUE(read(selectedChapterProvider).state());
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), *saved.chapterId);

  AppSnackBar* message = AppSnackBar::current(page);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(), "✅ पिछला सेशन restore हो गया");
  EXPECT_EQ(message->durationMs(), 2000);
  EXPECT_EQ(message->background(), AppColors::color(AppColors::success));
}

// The principal's "NOW TEACHING" card names a lesson: the board it opens shows that lesson in its
// mode from the start, not the notebook of an older session.
class LessonCardRoadTest : public SmartBoardPageTest {
 protected:
  // Chapter 2 on the board in its notebook, the board session saying so, and the e-book lesson of
  // chapter 2 recorded last.
  void SetUp() override {
    SmartBoardPageTest::SetUp();
    setScanned({folderChapter("Ch 1 Force"), light});
    read(selectedChapterProvider).select(light);
    read(learningFlowProvider).videoCompleted(light);
    SessionSnapshot saved = SessionSnapshot::empty();
    saved.chapterId = light.id();
    saved.learningPhase = "notebookMode";
    settings().put(SessionRestoreService::kKey, saved.toJsonText());
    // The lesson is named by class, subject and chapter number, not by an id, so opening it has to
    // find the chapter with number 2, whose folder is "Ch 2 Light".
    read(unifiedLessonProvider).setLesson("Class_8", "Science", 2, "ebook");
  }

  // The card on a page of its own, and the board as the program's route table builds it, after a tap.
  SmartBoardPage* openFromCard(QSize size) {
    kit::RouterConfig config;
    config.routes.push_back(kit::Route{.path = "/", .builder = [this](const kit::RouterState&) {
                                         return new CurrentLessonCard(*container);
                                       }});
    for (const AppScreen& screen : smartBoardScreens()) {
      if (screen.path != "/smart_board") continue;
      config.routes.push_back(
          kit::Route{.path = "/smart_board", .builder = [this, screen](const kit::RouterState& state) {
                       return screen.build(*container, state);
                     }});
    }
    router = std::make_shared<kit::AppRouter>(std::move(config));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), size.width(), size.height());
    drainEvents();
    auto* card = router->view()->findChild<CurrentLessonCard*>();
    // Answers null when the card or the board does not come up, so that the caller's ASSERT
    // reports it instead of a crash here.
    if (!card) return nullptr;
    card->open();
    drainEvents();
    SmartBoardPage* page = board();
    return page && opened(page) ? page : nullptr;
  }

  // A chapter folder on disk holding only its textbook, a one-page PDF.
  static ChapterContent textbookChapter(const QString& name) {
    const QString folder = lumora::test::freshDir("lesson-card") + "/Class_8/Science/" + name;
    // QFile does not create folders: without mkpath the open below would fail, and the chapter
    // would point to a book that is not there.
    QDir().mkpath(folder);
    QFile book(folder + "/book.pdf");
    if (book.open(QIODevice::WriteOnly)) {
      book.write("%PDF-1.1\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                 "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                 "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>endobj\n"
                 "trailer<</Root 1 0 R>>\n%%EOF\n");
    }
    ChapterContent chapter{"Class_8", "Science", name, folder, {}};
    chapter.pdf = folder + "/book.pdf";
    return chapter;
  }
  // Set while the fixture is constructed, so the folder and its PDF exist before SetUp uses them,
  // and SetUp and the tests compare the same id.
  const ChapterContent light = textbookChapter("Ch 2 Light");
};

TEST_F(LessonCardRoadTest, TheCurrentLessonCardOpensTheBoardOnTheLessonItNames) {
  SmartBoardPage* page = openFromCard({1280, 720});
  ASSERT_TRUE(page);
  // Gives a late restore the chance to act first; checked too early, the lines below could pass
  // before an old session took over.
  drainEvents(10);
  ASSERT_TRUE(read(selectedChapterProvider).state());
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), light.id());
  // SetUp left this same chapter in its notebook, both in the flow and in the stored session, so
  // the phase shows that opening the card starts the lesson anew.
  EXPECT_EQ(read(learningFlowProvider).state().phase, LearningPhase::videoPlaying);
  EXPECT_EQ(read(sbContentKindProvider).state(), ContentKind::ebook);
  EXPECT_EQ(AppSnackBar::current(page), nullptr) << "no old session was restored";
}

TEST_F(LessonCardRoadTest, Pictures) {
  forEachScreenShot([&](const ScreenShot& shot) {
    closeBoard();
    // Each pass puts the flow back into the notebook, since the board opened in the pass before
    // has moved it on.
    read(selectedChapterProvider).select(light);
    read(learningFlowProvider).videoCompleted(light);
    ASSERT_TRUE(openFromCard(shot.windowSize()));
    waitForEasing();
    EXPECT_EQ(read(sbContentKindProvider).state(), ContentKind::ebook);
    EXPECT_FALSE(savePicture(*window, "smart_board/from_lesson_card_" + shot.suffix()).isEmpty());
  });
}

class SmartBoardTimerTest : public SmartBoardPageTest {
 protected:
  void SetUp() override {
    SmartBoardPageTest::SetUp();
    // Counts just the changes to the session's key, so other settings do not disturb the number.
    // m_counter is the context object: when the fixture goes, the connection goes with it, and the
    // lambda is not called with a dead fixture.
    QObject::connect(&settings(), &kit::Box::changed, &m_counter, [this](const QString& key) {
      if (key == SessionRestoreService::kKey) ++writes;
    });
  }
  SmartBoardPage* openTeaching() {
    setScanned({folderChapter("Light")});
    read(selectedChapterProvider).select(folderChapter("Light"));
    SmartBoardPage* page = openBoard({1280, 720});
    EXPECT_TRUE(opened(page));
    return page;
  }

  // In place before SetUp runs and before the board starts its timer, so the save every 8 seconds
  // follows the hand-set clock and the tests need not wait.
  kit::ScopedFakeClock fake;
  QObject m_counter;
  int writes = 0;
};

TEST_F(SmartBoardTimerTest, LeavingTheBoardWhenATickIsDueSavesOnceAndNoTickFollows) {
  openTeaching();
  fake.clock.advance(8s);
  drainEvents();
  EXPECT_EQ(writes, 1);
  // 7999 ms brings the time to 15.999 s, one millisecond before the second tick at 16 s, so the
  // save that follows has to come from leaving the board.
  fake.clock.advance(7999ms);
  drainEvents();
  EXPECT_EQ(writes, 1);
  router->pop();
  drainEvents();
  // A page removed with deleteLater is destroyed only when its DeferredDelete event is delivered,
  // which processing events outside a running event loop does not do by itself; board() has to
  // find none.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(board(), nullptr);
  EXPECT_EQ(writes, 2);
  EXPECT_FALSE(read(sessionControllerProvider).isAutoSaving());
  // A timer still running would tick eight times in this minute, from 16 s to 72 s.
  fake.clock.advance(60s);
  drainEvents();
  EXPECT_EQ(writes, 2);
}

TEST_F(SmartBoardTimerTest, TheApplicationGoingToTheBackgroundSaves) {
  openTeaching();
  // The counts are running totals: losing focus saves, coming back does not, and being hidden and
  // being suspended each save once more.
  const struct {
    Qt::ApplicationState state;
    int writes;
  } steps[] = {{Qt::ApplicationInactive, 1},
               {Qt::ApplicationActive, 1},
               {Qt::ApplicationHidden, 2},
               {Qt::ApplicationSuspended, 3}};
  for (const auto& step : steps) {
    emit qGuiApp->applicationStateChanged(step.state);
    drainEvents();
    EXPECT_EQ(writes, step.writes) << step.state;
  }
}

TEST_F(SmartBoardTimerTest, ABoardKeepsSavingWhenAnotherBoardCloses) {
  SmartBoardPage* lower = openTeaching();
  // A board opened over the board (a launcher on it opening a chapter), then closed again.
  router->push("/smart_board");
  drainEvents();
  auto* upper = qobject_cast<SmartBoardPage*>(router->currentPage());
  ASSERT_TRUE(upper && upper != lower);
  ASSERT_TRUE(opened(upper));
  router->pop();
  drainEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(router->currentPage(), lower);
  // Opening and closing the upper board may have saved already; the count starts afresh so that it
  // shows the one tick. 0 would mean that the closing board stopped the saving of the lower one, 2
  // that it was running twice.
  writes = 0;
  fake.clock.advance(8s);
  drainEvents();
  EXPECT_EQ(writes, 1);

  // A board that closes after the next one opened (a stack replaced) leaves the newer one saving.
  auto newer = std::make_unique<SmartBoardPage>(*container);
  newer->resize(800, 600);
  newer->show();
  ASSERT_TRUE(opened(newer.get()));
  // The lower board goes with the window and the router while the newer one, which stands outside
  // them, stays open.
  window.reset();
  router.reset();
  drainEvents();
  writes = 0;
  fake.clock.advance(8s);
  drainEvents();
  EXPECT_EQ(writes, 1);
  // With the last board gone nobody is left to save for, so auto-save has to be off.
  newer.reset();
  EXPECT_FALSE(read(sessionControllerProvider).isAutoSaving());
}

}  // namespace

// The board offers the school's WhatsApp group to the teacher signed in, once, after it has drawn; the
// demo profile shown while nobody is signed in is never offered it.
TEST_F(SmartBoardPageTest, ASignedInTeacherIsOfferedTheSchoolsWhatsappGroupOnce) {
  cloud::Firestore& db = cloudApp->serverFirestore();
  await(db.doc("schools/s1").set({{"name", "Rampur"}}));
  // The link is stored for both schools, so that a missing offer for school_001 cannot be put down
  // to a missing link.
  for (const char* school : {"s1", "school_001"}) {
    await(db.doc(QStringLiteral("schools/%1/school_config/contact").arg(school))
              .set({{"whatsappGroupLink", "https://chat.whatsapp.com/Board"}}));
  }
  kit::Box& settings = kit::BoxStore::instance().box("settings");
  setScanned({folderChapter("Light")});
  ASSERT_TRUE(opened(openBoard({1280, 720})));
  drainEvents(5);
  EXPECT_FALSE(openDialog("whatsappGroupPrompt"));
  EXPECT_FALSE(settings.contains("wa_group_prompt_school_001"));
  closeBoard();

  addAccount("t@s1.in", "secret1", "teacher", "s1");
  ASSERT_EQ(await(read(authSessionProvider).signIn("t@s1.in", "secret1")), std::nullopt);
  ASSERT_TRUE(opened(openBoard({1280, 720})));
  ASSERT_TRUE(spinUntil([] { return openDialog("whatsappGroupPrompt") != nullptr; }));
  // The mark is set while the dialog is still open: the offer counts as made once it is shown,
  // whatever the answer. The key carries the school's id, so each school has its own mark.
  EXPECT_TRUE(settings.get("wa_group_prompt_s1").toBool());
  openDialog("whatsappGroupPrompt")->button(0)->click();
  drainEvents();
  closeBoard();
  ASSERT_TRUE(opened(openBoard({1280, 720})));
  drainEvents(5);
  EXPECT_FALSE(openDialog("whatsappGroupPrompt"));
}
