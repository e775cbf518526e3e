#include "core/classroom_snapshot/capture/auto_save_engine.h"
#include "core/classroom_snapshot/resume/resume_gate.h"
#include "core/classroom_snapshot/services/snapshot_history_service.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_router.h"
#include "core/ui/ui_scale.h"
#include "features/classroom_resume/presentation/classroom_resume_page.h"
#include "kit/json.h"
#include "kit/router.h"
#include "shared/widgets/app_bottom_sheet.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"

#include "app/core/classroom_snapshot/resume_fixture.h"
#include "app/core/classroom_snapshot/snapshot_fixtures.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QTest>

#include <nlohmann/json.hpp>

using namespace resume_test;
using lumora::test::drainEvents;
using lumora::test::LogCapture;

namespace {

// A page standing in for a route's own screen: it keeps the argument it was opened with.
class RoutedStandIn : public QWidget {
 public:
  // The parameter hides the member of the same name inside the initializer, so this moves the
  // parameter into the member.
  explicit RoutedStandIn(const QString& name, QVariant extra) : extra(std::move(extra)) { setObjectName(name); }
  QVariant extra;
};

// The builder captures the name by copy because the router runs it long after this call has
// returned. The argument is taken from the router state at that moment, so a test sees what the
// page passed on leaving.
kit::Route standIn(const QString& path, const QString& name) {
  return slidePage(path, name, [name](const kit::RouterState& s) -> QWidget* { return new RoutedStandIn(name, s.extra); });
}

// A class of the given teacher, with class name and start time coming from plainSnapshot. An empty
// pkgPath makes a session that has no chapter package to reopen.
ClassroomSnapshot snapshotOf(const QString& teacherId, const QString& pkgPath, const QString& sessionId = "sess_9") {
  ClassroomSnapshot s = snapshot_test::plainSnapshot(sessionId, QStringLiteral("2026-12-15T10:00:00"));
  s.teacherId = teacherId;
  s.teacherName = QStringLiteral("Ravi Kumar");
  s.subject = QStringLiteral("Science");
  s.chapter = QStringLiteral("Light_and_Shadow");
  s.pkgPath = pkgPath;
  // Without a package there is no PDF either, so the session holds nothing for the player to open.
  s.pdfPath = pkgPath.isEmpty() ? QString() : QStringLiteral("/c/light.pdf");
  // These two values are what the runtime later receives as "speed 1.5" and "play".
  s.voice = {.speed = 1.5, .playbackStatus = QStringLiteral("playing")};
  return s;
}

}  // namespace

// Adds a router and its window to the resume fixture. Seed before open(): a snapshot saved
// afterwards comes too late for the page's loading. After a tap, exactly one of page() and
// standInShown() is expected to find something, which tells whether the resume page was left.
class ClassroomResumePageTest : public ResumeFixture {
 protected:
  // The window goes before the router whose view it shows. Events are drained next, so that
  // deferred deletions and queued callbacks run while the base fixture's state still exists.
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    ResumeFixture::TearDown();
  }

  // The assertion sits in a void helper, so a failed save is reported but ends only this helper,
  // not the calling test.
  void seed(const ClassroomSnapshot& s) { ASSERT_TRUE(await(read(snapshotStorageServiceProvider).save(s))); }

  // The router over the resume page and stand-ins for the routes it leaves for, at the resume page.
  ClassroomResumePage* open() {
    // The builder dereferences the container when the route is built, not here, so the container
    // must live as long as the router.
    std::vector<kit::Route> routes{
        fadePage("/classroom_resume", "classroomResume",
                 [this](const kit::RouterState&) { return new ClassroomResumePage(*container); }),
        standIn("/smart_board", "smartBoardStandIn"), standIn("/principal", "principalStandIn"),
        standIn("/chapter_player", "chapterPlayerStandIn"), standIn("/whiteboard", "whiteboardStandIn")};
    // Looping tests call open() again. The new router and window replace the former ones, and a
    // new page loads whatever is stored by then.
    router = createAppRouter(*container, std::move(routes));
    // Without transitions the destination is in place after a few rounds of events, with no real
    // time to wait for.
    router->setAnimationsEnabled(false);
    window = lumora::test::showInWindow(router->view(), 1280, 720);
    router->go(QStringLiteral("/classroom_resume"));
    drainEvents(5);
    // EXPECT instead of ASSERT, because ASSERT needs a function returning void. The page may
    // therefore come back null or still loading after a failure here.
    EXPECT_TRUE(lumora::test::spinUntil([this] { return page() && !page()->isLoading(); }));
    return page();
  }
  // Null before the router exists and while another screen is current. findChild looks at
  // descendants only, so the resume page is sought inside the widget the router holds for the
  // route.
  ClassroomResumePage* page() const {
    QWidget* current = router ? router->currentPage() : nullptr;
    return current ? current->findChild<ClassroomResumePage*>() : nullptr;
  }
  // Needs a router, so call it after open(). Null while the resume page is still the current one.
  RoutedStandIn* standInShown() const {
    QWidget* current = router->currentPage();
    return current ? current->findChild<RoutedStandIn*>() : nullptr;
  }

  // The sheet slides in on the real clock.
  static void waitForTheSheet() {
    // The extra 100 ms leaves room for a late last step of the slide before the picture is taken.
    QTest::qWait(AppBottomSheet::kSlideMs + 100);
    drainEvents(5);
  }

  // Declared before the window, so that the window is also destroyed first when the fixture itself
  // goes.
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

// The card needs both a stored snapshot and a match with the signed-in teacher, while starting a
// class and looking at the history stay possible in each case.
TEST_F(ClassroomResumePageTest, OffersTheLastClassOnlyFromTheTeachersOwnNewestSnapshot) {
  const QString uid = signInTeacher();
  struct Case {
    const char* name;
    std::optional<QString> teacher;  // whose snapshot is the newest; none: no snapshot at all
    bool offered;
  };
  // The order matters, as saved snapshots remain from one case to the next: the empty case must
  // run before the first seed, and the teacher's own snapshot must be saved last to count as the
  // newest.
  for (const Case& c : {Case{"no snapshot", std::nullopt, false}, Case{"another teacher's", QStringLiteral("t_other"), false},
                        Case{"the teacher's own", uid, true}}) {
    SCOPED_TRACE(c.name);
    if (c.teacher) seed(snapshotOf(*c.teacher, "/c/light.chapterpkg"));
    // Capturing starts before open(), because the search for a snapshot is logged while the page
    // loads.
    LogCapture log(AppLogger::instance());
    ClassroomResumePage* shown = open();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->lastClassCard()->isVisible(), c.offered);
    EXPECT_EQ(shown->resumeButton()->isVisible(), c.offered);
    EXPECT_TRUE(shown->startButton()->isVisible());
    EXPECT_TRUE(shown->historyButton()->isVisible());
    EXPECT_EQ(AppPageScaffold::of(shown->startButton())->title(), QStringLiteral("वापस स्वागत है"));
    if (c.offered) {
      // The stored chapter "Light_and_Shadow" is shown with spaces for its underscores.
      EXPECT_EQ(shown->lastClassLine()->text(), QStringLiteral("Class 8 • Science • Light and Shadow"));
    }
    // The line belongs to finding no snapshot at all. For another teacher's snapshot the test
    // makes no claim about the log.
    if (!c.teacher) {
      EXPECT_TRUE(log.contains("No recoverable snapshot found anywhere — starting fresh"));
    }
  }
}

// Opening the page is not taken as proof that the gate was seen; the flag is checked after a
// forced paint.
TEST_F(ClassroomResumePageTest, TheGateIsSeenOnceThePageHasDrawnItsFirstFrame) {
  signInTeacher();
  EXPECT_FALSE(read(resumeGateSeenProvider).state());
  open();
  // repaint() paints at once instead of waiting for the event loop, and the drain after it runs
  // what that frame queued.
  window->repaint();
  drainEvents(5);
  EXPECT_TRUE(read(resumeGateSeenProvider).state());
}

// With an empty package path there is no player to open, so resuming leads to the home screen, yet
// the session is still recorded in the history and taken up by the auto-save engine.
TEST_F(ClassroomResumePageTest, ResumingAClassWithoutAPackageGoesHomeRecordsItAndSavesIt) {
  const QString uid = signInTeacher();
  seed(snapshotOf(uid, QString()));
  ClassroomResumePage* shown = open();
  shown->resumeButton()->button()->click();
  drainEvents(5);

  ASSERT_NE(standInShown(), nullptr);
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/smart_board"));
  const QList<SessionRecord> history = read(snapshotHistoryServiceProvider).list();
  ASSERT_EQ(history.size(), 1);
  EXPECT_EQ(history[0].sessionId, QStringLiteral("sess_9"));
  EXPECT_EQ(history[0].startedAtIso, QStringLiteral("2026-12-15T10:00:00"));
  EXPECT_EQ(history[0].chapter, QStringLiteral("Light_and_Shadow"));
  // The engine goes on under the saved id instead of making a new one, so the resumed class stays
  // one session.
  EXPECT_EQ(read(autoSaveEngineProvider).sessionId(), QStringLiteral("sess_9"));
  // Both pointers are JSON objects leading to the session id. One is keyed by teacher, the other
  // by teacher, class and subject: for a teacher t1 they read {"t1":"sess_9"} and {"t1|Class
  // 8|Science":"sess_9"}.
  EXPECT_EQ(stored("classroom_snapshot_teacher_pointers"), QStringLiteral("{\"%1\":\"sess_9\"}").arg(uid));
  EXPECT_EQ(stored("classroom_snapshot_class_pointers"), QStringLiteral("{\"%1|Class 8|Science\":\"sess_9\"}").arg(uid));
}

// Follows the whole chain of a resume: player route, voice settings after a delay, then a snack
// bar whose action opens the whiteboard with the saved strokes.
TEST_F(ClassroomResumePageTest, ResumingAPackageReopensThePlayerThenTheVoiceAndOffersTheWhiteboard) {
  const QString uid = signInTeacher();
  ClassroomSnapshot saved = snapshotOf(uid, "/c/light.chapterpkg");
  WhiteboardSnapshotData board{.tool = QStringLiteral("highlighter")};
  // The values make the final comparison strict. 30.5 is lost if points are rounded, and the
  // colour is above 2147483647, so it would not survive a signed 32-bit integer.
  board.strokes.append(StrokeSnapshot{.points = {10, 20, 30.5, 40}, .color = 4294198070});
  saved.whiteboard = board;
  seed(saved);
  attachRecordingRuntime();
  link().setState(ChapterRuntimeReading{.package = packageOf("Class 8", "Science", "Light")});

  ClassroomResumePage* shown = open();
  // Two quick taps: the second finds the first under way, or the page already left.
  shown->resumeButton()->button()->click();
  shown->resumeButton()->button()->click();
  drainEvents(5);

  ASSERT_NE(standInShown(), nullptr);
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/chapter_player"));
  // The whole map is compared, so an additional or absent key fails as well.
  EXPECT_EQ(standInShown()->extra.toMap(),
            (QVariantMap{{"pkg", QStringLiteral("/c/light.chapterpkg")}, {"pdf", QStringLiteral("/c/light.pdf")}}));
  // One entry after two taps: the second tap did not resume the session again.
  EXPECT_EQ(read(snapshotHistoryServiceProvider).list().size(), 1);

  // The voice settings follow 700 ms later, once.
  advance(699ms);
  // One millisecond short of the delay nothing may have reached the runtime; the next step brings
  // the clock to exactly 700 ms.
  EXPECT_TRUE(runtimeCalls.isEmpty());
  advance(1ms);
  drainEvents(5);
  // Comparing the whole list checks the order, speed before play, and that the second tap did not
  // schedule another pair.
  EXPECT_EQ(runtimeCalls, (QStringList{"speed 1.5", "play"}));

  // Looked up from the router's view, because the resume page has been left by now and the bar
  // must outlast it.
  AppSnackBar* offer = AppSnackBar::current(router->view());
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->text(), QStringLiteral("व्हाइटबोर्ड की ड्राइंग भी सुरक्षित थी।"));
  EXPECT_EQ(offer->durationMs(), 8000);
  ASSERT_TRUE(offer->hasAction());
  offer->triggerAction();
  drainEvents(5);
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/whiteboard"));
  ASSERT_NE(standInShown(), nullptr);
  // The route argument is turned into JSON and parsed back, so the comparison covers the tool, the
  // points and the colour together.
  EXPECT_EQ(WhiteboardSnapshotData::fromJson(kit::toOrderedJson(standInShown()->extra)), board);
}

TEST_F(ClassroomResumePageTest, StartNewClassBeginsASessionOfTheTeachersClassAndGoesHome) {
  const QString uid = signInTeacher();
  ClassroomResumePage* shown = open();
  // The session id ends in the clock's milliseconds. Reading them before the tap works because the
  // test does not advance the clock in between.
  const qint64 nowMs = clock.clock.nowMicros() / 1000;
  shown->startButton()->button()->click();
  drainEvents(5);

  // The two underscores enclose an empty subject. For teacher t1 at 5000 ms the id is "t1_Class
  // 8__5000".
  const QString id = uid + QStringLiteral("_Class 8__") + QString::number(nowMs);
  EXPECT_EQ(read(autoSaveEngineProvider).sessionId(), id);
  // The empty subject leaves a trailing bar in the key, as in "t1|Class 8|".
  EXPECT_EQ(stored("classroom_snapshot_class_pointers"), QStringLiteral("{\"%1|Class 8|\":\"%2\"}").arg(uid, id));
  EXPECT_EQ(stored("classroom_snapshot_teacher_pointers"), QStringLiteral("{\"%1\":\"%2\"}").arg(uid, id));
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/smart_board"));
  // A new class is not a resumed one: the history stays empty.
  EXPECT_TRUE(read(snapshotHistoryServiceProvider).list().isEmpty());
}

TEST_F(ClassroomResumePageTest, TheHistoryOfATeacherWhoNeverResumedIsEmpty) {
  signInTeacher();
  ClassroomResumePage* shown = open();
  shown->startButton()->button()->click();  // a new session, which is never listed
  drainEvents(5);
  router->go(QStringLiteral("/classroom_resume"));
  drainEvents(5);
  // The page was left and routed to again, so the earlier pointer may refer to a widget that is
  // gone.
  shown = page();
  ASSERT_NE(shown, nullptr);
  shown->historyButton()->button()->click();
  // The sheet exists right after the tap and can be inspected while it slides in; only the picture
  // below needs the slide to be over.
  ASSERT_NE(shown->historySheet(), nullptr);
  auto* empty = shown->historySheet()->findChild<QWidget*>(QStringLiteral("historyEmpty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_TRUE(shown->historySheet()->findChildren<AppListTile*>().isEmpty());
  waitForTheSheet();
  EXPECT_TRUE(lumora::test::savePicture(*window, "classroom_resume_history_empty_hi").size() > 0);
}

// History entries hold just a session's description; reopening one needs its snapshot. Only sess_a
// has a snapshot seeded here, so the two tiles lead to different outcomes.
TEST_F(ClassroomResumePageTest, AHistoryEntryReopensItsSessionAndAPrunedOneOnlyLogs) {
  const QString uid = signInTeacher();
  seed(snapshotOf(uid, "/c/light.chapterpkg", "sess_a"));
  // Recorded first, so it is the older entry. The list shows the newest first, which puts sess_a
  // in tiles[0] and sess_gone in tiles[1].
  read(snapshotHistoryServiceProvider).recordSave(snapshot_test::sessionRecord("sess_gone"));
  read(snapshotHistoryServiceProvider).recordSave(snapshot_test::sessionRecord("sess_a"));
  ClassroomResumePage* shown = open();

  shown->historyButton()->button()->click();
  ASSERT_NE(shown->historySheet(), nullptr);
  const QList<AppListTile*> tiles = shown->historySheet()->findChildren<AppListTile*>();
  ASSERT_EQ(tiles.size(), 2);
  EXPECT_EQ(tiles[0]->titleText(), QStringLiteral("Class 8 • Science • Light"));
  EXPECT_EQ(tiles[0]->lineText(0), QStringLiteral("Ravi Kumar — 2026-12-15T10:05:00"));

  // The older entry's record is gone: the teacher stays on the page, which is free again.
  LogCapture log(AppLogger::instance());
  tiles[1]->click();
  drainEvents(5);
  EXPECT_TRUE(log.has(kit::LogLevel::Warning,
                      "[ResumeManagerService] History session sess_gone could not be reopened (pruned/corrupted)"));
  // The same widget as before, so the failed attempt neither left the page nor rebuilt it.
  EXPECT_EQ(page(), shown);
  EXPECT_FALSE(shown->isBusy());
  // A closed sheet may be deleted already or merely hidden; both count as closed.
  EXPECT_TRUE(!shown->historySheet() || !shown->historySheet()->isVisible());

  shown->historyButton()->button()->click();
  // The tiles are fetched again, because those found earlier belong to the first opening of the
  // sheet.
  shown->historySheet()->findChildren<AppListTile*>()[0]->click();
  drainEvents(5);
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/chapter_player"));
  EXPECT_EQ(standInShown()->extra.toMap().value("pkg"), QStringLiteral("/c/light.chapterpkg"));
  EXPECT_EQ(read(autoSaveEngineProvider).sessionId(), QStringLiteral("sess_a"));
}

TEST_F(ClassroomResumePageTest, Screens) {
  const QString uid = signInTeacher();
  ClassroomSnapshot saved = snapshotOf(uid, "/c/light.chapterpkg");
  seed(saved);
  read(snapshotHistoryServiceProvider).recordSave(snapshot_test::sessionRecord("sess_9"));
  read(snapshotHistoryServiceProvider).recordSave(snapshot_test::sessionRecord("sess_8"));
  struct Shot {
    const char* name;
    bool hindi;
    bool board;
    QSize size;
    bool history;
  };
  // The rows pair both languages with the standard and the smart board scale, and two of them open
  // the history as well.
  for (const Shot& s : {Shot{"classroom_resume_hi", true, false, {1280, 720}, false},
                        Shot{"classroom_resume_en", false, false, {1280, 720}, false},
                        Shot{"classroom_resume_smart_board_hi", true, true, {1920, 1080}, false},
                        Shot{"classroom_resume_smart_board_en", false, true, {1920, 1080}, false},
                        Shot{"classroom_resume_history_hi", true, false, {1280, 720}, true},
                        Shot{"classroom_resume_history_smart_board_en", false, true, {1920, 1080}, true}}) {
    // Language and scale are set before open(), so the page is built with them rather than changed
    // afterwards.
    AppLocale::setHindi(s.hindi);
    await(UiScale::setMode(s.board ? UiDisplayMode::smartBoard : UiDisplayMode::standard));
    ClassroomResumePage* shown = open();
    window->resize(s.size);
    if (s.history) shown->historyButton()->button()->click();
    // Two clocks are involved: this moves the test clock, and the wait after it lets real time
    // pass for the sheet.
    advance(250ms);
    waitForTheSheet();
    EXPECT_FALSE(lumora::test::savePicture(*window, QString::fromLatin1(s.name)).isEmpty());
  }
  // The display mode is set through a static call and would otherwise carry over from the last
  // shot.
  await(UiScale::setMode(UiDisplayMode::standard));
}
