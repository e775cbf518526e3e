// The teaching area on the board: what it shows, the chapter-complete wiring and its share, the mode
// switch and the no-content screen, with pictures in both languages and display modes.
#include "board_fixture.h"

#include "core/lesson_sync/unified_lesson_notifier.h"
#include "core/network/network_info.h"
#include "core/platform/app_plugins.h"
#include "core/ui/ui_scale.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/file_selector.h"
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_widget.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/online_class/data/online_class_link_service.h"
#include "features/online_class/presentation/online_youtube_player.h"
#include "features/smart_board/presentation/pages/smart_board/chapter_header.h"
#include "features/smart_board/presentation/pages/smart_board/no_content_screen.h"
#include "features/smart_board/presentation/pages/smart_board/teaching_area.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "features/timetable/data/auto_period_engine.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "shared/widgets/app_snack_bar.h"
#include "support/fake_media_engine.h"
#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace board_test;
using namespace std::chrono_literals;

namespace {

// Answers each dialog request synchronously, by calling done before the call returns, so no real
// dialog opens. Only selectDirectory has an answer a test can set; the two file requests report
// that nothing was chosen.
class AreaFolderPicker : public engine::FileSelector {
 public:
  // Must be set before the code under test asks for a directory, because the answer is given
  // inside that call. Left unset, it is handed on as nullopt, the same answer openFile gives for
  // no choice.
  std::optional<QString> folder;
  void openFile(const engine::OpenFileOptions&, std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
  void openFiles(const engine::OpenFileOptions&, std::function<void(QStringList)> done) override { done({}); }
  void selectDirectory(const QString&, const QString&,
                       std::function<void(std::optional<QString>)> done) override {
    done(folder);
  }
};

class TeachingAreaTest : public BoardFixture {
 protected:
  // Can run more than once in one test: the no-content test calls it again to build a second
  // container. The m_picker check keeps the plugin registered once, so the raw pointer still
  // refers to the picker that the registry owns.
  std::vector<kit::Override> extraOverrides() override {
    if (!m_picker) {
      auto picker = std::make_unique<AreaFolderPicker>();
      m_picker = picker.get();
      m_registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
    }
    // AppPlugins gets the address of the fixture's own registry, so plugins added to m_registry
    // are the ones the app code finds. The connectivity notifier is a plain one that gets no value
    // here, which keeps the tests off the machine's real network state.
    return {platformScreenProvider.overrideWithValue(screen),
            appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry)),
            connectivityStreamProvider.overrideWithValue(std::make_shared<kit::AsyncNotifier<bool>>())};
  }
  // The area was built on *container, so it is destroyed first, while what the base fixture set up
  // is still there.
  void TearDown() override {
    m_area.reset();
    BoardFixture::TearDown();
  }

  // showInWindow returns a host widget, which m_area owns; the TeachingArea is looked up inside it
  // and returned as a plain pointer. That pointer is valid until m_area is reset or area() is
  // called again. Provider state set before the call is what the area is first built from.
  TeachingArea* area(QSize size = {1000, 700}) {
    m_area = showInWindow(new TeachingArea(*container), size.width(), size.height());
    drainEvents();
    return m_area->findChild<TeachingArea*>();
  }

  // A PDF-only chapter whose notes exist on disk.
  ChapterContent bookChapter(const QString& name) {
    // The name is copied first because replace changes a string in place. "Ch 1" gives the
    // directory name "book_Ch_1".
    const QString folder = lumora::test::freshDir("book_" + QString(name).replace(' ', '_'));
    QDir().mkpath(folder);
    QFile pdf(folder + "/notes.pdf");
    EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    // The empty last braces leave the chapter without video parts, so only the pdf path set below
    // gives it something to teach.
    ChapterContent c{"Class_8", "Science", name, folder, {}};
    c.pdf = folder + "/notes.pdf";
    return c;
  }

  // Owns the plugins added to it. The subclass for video adds its fake media plugins to this same
  // registry.
  engine::PluginRegistry m_registry;
  // Not owned. It also serves as the mark that the picker is already registered.
  AreaFolderPicker* m_picker = nullptr;
  // The host window around the area, not the TeachingArea itself.
  std::unique_ptr<QWidget> m_area;
};

// One area is kept through the whole test and only provider state changes, so each expectation
// also shows that the area follows its providers without being built again.
TEST_F(TeachingAreaTest, WhileAScanRunsTheVideoCaseWaitsWithoutAChapter) {
  read(sbContentKindProvider).setState(ContentKind::video);
  read(contentScanProvider).setState(ScanState{ScanStatus::scanning, {}});
  TeachingArea* a = area();
  EXPECT_EQ(a->teachingCase(), TeachingCase::offlineVideo);
  ASSERT_TRUE(a->header());
  EXPECT_EQ(a->header()->badges(), QStringList{"SCANNING..."});
  EXPECT_EQ(a->header()->title(), QString::fromUtf8("Select a Chapter"));
  EXPECT_TRUE(a->header()->shareText().isEmpty());
  EXPECT_FALSE(a->canMarkChapterDone());
  ASSERT_TRUE(a->playerSlot());
  EXPECT_EQ(a->playerSlot()->objectName(), "offlineVideoSlot");

  // The scan ending with nothing found turns it into the no-content screen with the error text.
  read(contentScanProvider)
      .setState(ScanState{ScanStatus::done, {}, QStringLiteral("No chapters found in TESSARO_CONTENT")});
  // Read straight after setState with no drainEvents between, so the new case has to be in place
  // by the time setState returns.
  EXPECT_EQ(a->teachingCase(), TeachingCase::noContent);
  ASSERT_TRUE(a->noContentScreen());
  EXPECT_EQ(a->noContentScreen()->errorText(), "No chapters found in TESSARO_CONTENT");

  // Online with a saved link teaches the links even without scanned chapters.
  read(onlineClassLinkServiceProvider)
      .setLink("Class 6/Maths/Ch 1", 1, "https://www.youtube.com/watch?v=abc");
  // The scan state is still done with an empty chapter list, so the saved link alone is what can
  // turn the no-content case into the online one.
  read(sbContentKindProvider).setState(ContentKind::online);
  EXPECT_EQ(a->teachingCase(), TeachingCase::online);
  EXPECT_EQ(a->playerSlot()->objectName(), "onlinePlayerSlot");
}

// Links are stored under the chapter id, which joins class, subject and chapter name with slashes.
// "Class 6", "Maths" and "Ch 1" therefore find the link saved under "Class 6/Maths/Ch 1".
TEST_F(TeachingAreaTest, TheOnlineSlotPlaysTheChapterAndItsEndsMoveToTheNeighbouringOnlineChapter) {
  OnlineClassLinkService& links = read(onlineClassLinkServiceProvider);
  links.setLink("Class 6/Maths/Ch 1", 1, "https://youtu.be/aaaaaaaaaaa");
  links.setLink("Class 6/Maths/Ch 2", 1, "https://youtu.be/bbbbbbbbbbb");
  read(sbContentKindProvider).setState(ContentKind::online);
  read(selectedChapterProvider).select(ChapterContent{.className = "Class 6", .subject = "Maths", .chapterName = "Ch 1"});
  TeachingArea* a = area();
  ASSERT_EQ(a->teachingCase(), TeachingCase::online);
  auto* player = a->playerSlot()->findChild<OnlineYoutubePlayer*>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->links(), QStringList{"https://youtu.be/aaaaaaaaaaa"});
  // The chapter has a single link, so next() runs past its end and the area selects Ch 2 instead
  // of another video.
  player->next();
  drainEvents();
  ASSERT_TRUE(read(selectedChapterProvider).state());
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), "Class 6/Maths/Ch 2");
  // Looked up again because the chapter change may have replaced the player, which would leave the
  // old pointer dangling.
  player = a->playerSlot()->findChild<OnlineYoutubePlayer*>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->videoId(), "bbbbbbbbbbb");
}

TEST_F(TeachingAreaTest, LearningFlowPhasesTakeTheWholeArea) {
  const ChapterContent ch = folderChapter("Chapter_3_Light");
  setScanned({ch});
  read(selectedChapterProvider).select(ch);
  TeachingArea* a = area();
  // skipToQuiz goes to the quiz without the notebook step. The reset further down clears that
  // phase, so the second route, from video end to notebook to quiz, starts afresh.
  read(learningFlowProvider).skipToQuiz(ch);
  EXPECT_EQ(a->teachingCase(), TeachingCase::quiz);
  EXPECT_FALSE(a->header());
  read(learningFlowProvider).reset();
  read(learningFlowProvider).videoCompleted(ch);
  EXPECT_EQ(a->teachingCase(), TeachingCase::notebook);
  read(learningFlowProvider).confirmNotebook();
  drainEvents();
  EXPECT_EQ(a->teachingCase(), TeachingCase::quiz);
}

// A lesson on the board must not restart because something it does not show changed: a taught mark,
// the same scan once more, a whole reload of the settings box.
TEST_F(TeachingAreaTest, APlayingVideoStaysThroughChangesThatLeaveItsChapterAsItWas) {
  const QList<ChapterContent> book{folderChapter("Chapter_1"), folderChapter("Chapter_2")};
  setScanned(book);
  read(selectedChapterProvider).select(book[0]);
  TeachingArea* a = area();
  ASSERT_EQ(a->teachingCase(), TeachingCase::offlineVideo);
  // A QPointer becomes null when its widget is destroyed, so checking it again after the changes
  // proves that this very player survived, not merely that some player is there.
  const QPointer<OfflineVideoPlayer> player = a->playerSlot()->findChild<OfflineVideoPlayer*>();
  ASSERT_TRUE(player);
  EXPECT_EQ(a->header()->shareText(), "0%");

  settings().put("chapter_done_" + book[1].id(), true);
  setScanned(book);
  emit kit::BoxStore::instance().box(QStringLiteral("settings")).changed(QString());
  drainEvents();
  ASSERT_TRUE(player);
  EXPECT_TRUE(a->playerSlot()->isAncestorOf(player));
  // One of two chapters is now done. The header moving from 0% to 50% shows that the area did
  // react to the changes while leaving the player alone.
  EXPECT_EQ(a->header()->shareText(), "50%");

  // Another chapter is another lesson.
  read(selectedChapterProvider).select(book[1]);
  drainEvents();
  auto* next = a->playerSlot()->findChild<OfflineVideoPlayer*>();
  ASSERT_TRUE(next);
  // If the old player is already destroyed, data() is null and still differs from next. A plain
  // pointer could compare equal by chance if the new player were given the same address.
  EXPECT_NE(next, player.data());
}

// The share counts only chapters of the selected chapter's class. One of the four is done at
// first, giving 25%, and marking the second gives 50%. The done chapter of Class_9 changes neither
// the count nor the total.
TEST_F(TeachingAreaTest, DoneMarksTheChapterTaughtAndMovesTheHeadersShare) {
  const QList<ChapterContent> book{folderChapter("Chapter_1"), folderChapter("Chapter_2"),
                                   folderChapter("Chapter_3"), folderChapter("Chapter_4"),
                                   ChapterContent{"Class_9", "Science", "Other", "/c/o", {"/c/o/1.mp4"}}};
  setScanned(book);
  settings().put("chapter_done_" + book[0].id(), true);
  settings().put("chapter_done_" + book[4].id(), true);  // another class
  read(selectedChapterProvider).select(book[1]);
  // A saved position is put in place so that the test can see it removed once the chapter is
  // marked done.
  settings().put("playback_pos_" + book[1].id(), 300);
  TeachingArea* a = area();
  ASSERT_TRUE(a->header());
  EXPECT_EQ(a->header()->shareText(), "25%");

  // The snack bar text is compared in English below, so the language is fixed before the message
  // is made.
  AppLocale::setHindi(false);
  ASSERT_TRUE(a->canMarkChapterDone());
  a->markChapterDone();
  drainEvents();
  EXPECT_EQ(a->header()->shareText(), "50%");
  EXPECT_FALSE(settings().contains("playback_pos_" + book[1].id()));
  AppSnackBar* bar = AppSnackBar::current(a);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(), "Chapter 2 marked complete ✓");
  EXPECT_EQ(bar->background(), AppColors::color(AppColors::success));
}

TEST_F(TeachingAreaTest, EbookChaptersOfferTheirNeighboursInTheBook) {
  const QList<ChapterContent> book{bookChapter("Ch 1"), bookChapter("Ch 2"), bookChapter("Ch 3")};
  setScanned(book);
  read(sbContentKindProvider).setState(ContentKind::ebook);
  read(selectedChapterProvider).select(book[0]);
  TeachingArea* a = area();
  EXPECT_EQ(a->teachingCase(), TeachingCase::ebook);
  EXPECT_FALSE(a->ebookNeighbours().hasPrevious);
  EXPECT_TRUE(a->ebookNeighbours().hasNext);
  // The argument is an offset in the book: two steps of 1 lead from Ch 1 to Ch 3. A third step
  // finds no neighbour and leaves the selection as it is.
  a->selectEbookNeighbour(1);
  a->selectEbookNeighbour(1);
  EXPECT_EQ(read(selectedChapterProvider).state()->chapterName, "Ch 3");
  EXPECT_FALSE(a->ebookNeighbours().hasNext);
  a->selectEbookNeighbour(1);
  EXPECT_EQ(read(selectedChapterProvider).state()->chapterName, "Ch 3");

  // In kiosk mode the view has the area to itself.
  await(read(kioskModeProvider).enableKiosk());
  EXPECT_FALSE(a->header());
  EXPECT_EQ(a->playerSlot()->objectName(), "ebookViewSlot");
  await(read(kioskModeProvider).disableKiosk());
}

TEST_F(TeachingAreaTest, TheEbookCaseTeachesEachChapterFolderInOneViewOfItsOwn) {
  const QList<ChapterContent> book{bookChapter("Chapter_1"), bookChapter("Chapter_2")};
  setScanned(book);
  read(sbContentKindProvider).setState(ContentKind::ebook);
  read(selectedChapterProvider).select(book[0]);
  TeachingArea* a = area();
  // Held in a QPointer so that the test can tell a view that was kept from one that was destroyed
  // and replaced.
  QPointer<EbookAiTeachWidget> first = a->ebookView();
  ASSERT_TRUE(first);
  EXPECT_TRUE(a->playerSlot()->isAncestorOf(first));
  EXPECT_EQ(first->title(), "Chapter 1");
  EXPECT_EQ(first->pdfPath(), *book[0].pdf);
  EXPECT_EQ(first->options().className, "Class_8");
  EXPECT_EQ(first->options().subject, "Science");
  // The callbacks are set only where a neighbour exists. The first chapter of the book has a next
  // action and an empty previous one; for the last chapter it is the other way round.
  EXPECT_TRUE(first->options().onNextChapter);
  EXPECT_FALSE(first->options().onPreviousChapter);

  // Other changes of the area keep the lesson where it is, also into kiosk mode and back.
  settings().put("chapter_done_" + book[1].id(), true);
  drainEvents();
  EXPECT_EQ(a->ebookView(), first);
  await(read(kioskModeProvider).enableKiosk());
  drainEvents();
  EXPECT_EQ(a->ebookView(), first);
  // Kiosk mode changes the layout around the view, so besides being the same object it must also
  // sit inside the slot now in use.
  EXPECT_TRUE(a->playerSlot()->isAncestorOf(first));
  await(read(kioskModeProvider).disableKiosk());
  drainEvents();
  EXPECT_EQ(a->ebookView(), first);
  EXPECT_TRUE(first->isVisible());

  // Its next-chapter action moves to the next chapter of the book, which gets a view of its own.
  first->options().onNextChapter();
  drainEvents();
  // Widgets released with deleteLater are destroyed only when their DeferredDelete event is
  // delivered, which ordinary event processing may put off. Sending those events here, for any
  // receiver, makes the null check on the old view reliable.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(read(selectedChapterProvider).state()->chapterName, "Chapter_2");
  EXPECT_EQ(first, nullptr);
  ASSERT_TRUE(a->ebookView());
  EXPECT_EQ(a->ebookView()->title(), "Chapter 2");
  EXPECT_TRUE(a->ebookView()->options().onPreviousChapter);
  EXPECT_FALSE(a->ebookView()->options().onNextChapter);
  a->ebookView()->options().onPreviousChapter();
  EXPECT_EQ(read(selectedChapterProvider).state()->chapterName, "Chapter_1");
}

// The two chapters share class and subject but not kind: one has only videos, the other only a
// PDF. Each switch of mode therefore looks in a list that does not hold the selected chapter.
TEST_F(TeachingAreaTest, TheModeSwitchMovesToTheMatchingLessonOrRecordsTheMode) {
  const ChapterContent video3 = folderChapter("Chapter_3_Light");
  const ChapterContent book5 = bookChapter("Chapter 5");
  setScanned({video3, book5});
  read(selectedChapterProvider).select(video3);
  read(sbContentKindProvider).setState(ContentKind::video);
  TeachingArea* a = area();
  UnifiedLessonNotifier& lesson = read(unifiedLessonProvider);

  // The e-book list holds another chapter of the same class and subject: it is selected and the
  // switch records nothing (the control panel's chapter listener does).
  a->switchMode(ContentKind::ebook);
  EXPECT_EQ(read(sbContentKindProvider).state(), ContentKind::ebook);
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), book5.id());
  EXPECT_FALSE(lesson.state());

  // No online chapter matches: the kind changes, the selection stays, the lesson records the mode.
  a->switchMode(ContentKind::online);
  EXPECT_EQ(read(sbContentKindProvider).state(), ContentKind::online);
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), book5.id());
  ASSERT_TRUE(lesson.state());
  EXPECT_EQ(lesson.state()->mode, "online");
  // The number comes from the chapter name, here "Chapter 5" of the book that stayed selected.
  EXPECT_EQ(lesson.state()->chapterNo, 5);
  EXPECT_EQ(lesson.state()->classLabel, "Class_8");

  // With no chapter selected the first chapter of the target list is taken.
  read(selectedChapterProvider).select(std::nullopt);
  // Only the chapter with video parts is in the video list, so it is the first one there and gets
  // selected.
  a->switchMode(ContentKind::video);
  EXPECT_EQ(read(selectedChapterProvider).state()->id(), video3.id());
}

TEST_F(TeachingAreaTest, TheNoContentScreenOpensThePortalAndTakesAFolder) {
  // Changed before the new container is started, so that the providers built in it see this
  // address.
  deployment.publicWebsite = "https://portal.example.org/";
  // Assigning the new container destroys the old one. Clearing the current pointer first means
  // that it never refers to a destroyed container in between.
  kit::ProviderContainer::setCurrent(nullptr);
  container = start(extraOverrides());
  kit::ProviderContainer::setCurrent(container.get());
  read(contentScanProvider).setState(ScanState{ScanStatus::done, {}});
  TeachingArea* a = area();
  ASSERT_TRUE(a->noContentScreen());
  NoContentScreen* screen = a->noContentScreen();
  // The query goes before the fragment: "?app=1" is put between the site address and "#/guruji",
  // since anything after the # would belong to the fragment.
  EXPECT_EQ(screen->portalAddress("#/guruji"), "https://portal.example.org/?app=1#/guruji");
  EXPECT_EQ(screen->portalAddress("#/learn"), "https://portal.example.org/?app=1#/learn");
  EXPECT_EQ(screen->portalAddress("#/ebooks"), "https://portal.example.org/?app=1#/ebooks");

  const QString folder = lumora::test::freshDir("picked");
  // The tree runs class, subject, chapter, then the numbered video part. The file can stay empty,
  // as the scan here only has to find it.
  QDir().mkpath(folder + "/Class 8/Science/Ch 1");
  QFile part(folder + "/Class 8/Science/Ch 1/1.mp4");
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.close();
  m_picker->folder = folder;
  AppLocale::setHindi(false);
  // The wait below runs the event loop while polling the area, and a QPointer turns null rather
  // than dangling should the area go away meanwhile.
  QPointer<TeachingArea> shown(a);
  screen->chooseFolder();
  // The picker answers at once, but the outcome is not taken as ready when chooseFolder returns.
  // The snack bar marks the end of the work, and only then is the case checked.
  ASSERT_TRUE(spinUntil([&] { return AppSnackBar::current(shown) != nullptr; }, 10000));
  EXPECT_EQ(AppSnackBar::current(shown)->text(), "Content folder set ✓");
  EXPECT_EQ(a->teachingCase(), TeachingCase::offlineVideo);
}

// The area's chapter video on the fake media engine, to follow what the player's own buttons and its
// end lead to in the area.
class TeachingAreaVideoTest : public TeachingAreaTest {
 protected:
  // Registers the fakes once, guarded by media just as the base guards its picker, and then adds
  // the base overrides. The registry owns the engine; media is a plain pointer for setting
  // durations.
  std::vector<kit::Override> extraOverrides() override {
    if (!media) {
      auto fake = std::make_unique<lumora::test::FakeMediaEngine>();
      media = fake.get();
      m_registry.registrarForPlugin("media_engine").addPlugin(std::move(fake));
      m_registry.registrarForPlugin("media_video").addPlugin(std::make_unique<lumora::test::FakeMediaVideo>());
    }
    return TeachingAreaTest::extraOverrides();
  }

  // A one-part chapter whose video file exists (the fake engine reads none of it).
  ChapterContent videoChapter(const QString& name) {
    const QString folder = lumora::test::freshDir("content/Class_8/Science/" + name);
    QFile f(folder + "/1.mp4");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    return ChapterContent{"Class_8", "Science", name, folder, {folder + "/1.mp4"}};
  }

  // Searches the slot on each call, so it gives the player now on show, or null if the slot has
  // none.
  OfflineVideoPlayer* player(TeachingArea* a) { return a->playerSlot()->findChild<OfflineVideoPlayer*>(); }

  // Being a member, it is in force before SetUp runs and until the fixture is destroyed. Time seen
  // through this clock moves only when a test advances it.
  kit::ScopedFakeClock clock;
  lumora::test::FakeMediaEngine* media = nullptr;
};

TEST_F(TeachingAreaVideoTest, TheVideosEndLeadsToTheNotebookAndItsDoneButtonMarksTheChapter) {
  AppLocale::setHindi(false);
  const QList<ChapterContent> book{videoChapter("Chapter_1"), videoChapter("Chapter_2")};
  // Keyed by the path of the video part and set before the area is built, so the player finds the
  // length when it opens the file.
  media->durations.insert(book[0].videoParts[0], 3);
  setScanned(book);
  read(sbContentKindProvider).setState(ContentKind::video);
  read(selectedChapterProvider).select(book[0]);
  TeachingArea* a = area();
  ASSERT_EQ(a->teachingCase(), TeachingCase::offlineVideo);
  OfflineVideoPlayer* p = player(a);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->isReady());

  // Done, on the player's own control bar, marks the chapter through the area.
  auto* done = p->findChild<QAbstractButton*>("videoDone");
  ASSERT_NE(done, nullptr);
  // The click travels from the player's button to the area, which marks the chapter. Both ends are
  // checked: the completion record and the message on the area.
  done->click();
  drainEvents();
  EXPECT_TRUE(read(autoPeriodEngineProvider).isCompleted(book[0].id()));
  ASSERT_TRUE(AppSnackBar::current(a));
  EXPECT_EQ(AppSnackBar::current(a)->text(), "Chapter 1 marked complete ✓");

  // The video playing to its end moves the lesson on to the notebook.
  p->startFromVeil();
  // Just over the 3 seconds given as the length, so the video is past its end without any real
  // waiting.
  clock.clock.advance(3100ms);
  drainEvents();
  EXPECT_EQ(a->teachingCase(), TeachingCase::notebook);
}

// One picture: name goes into the file name, board picks the smart-board display mode and the
// larger size, and noContent picks the empty scan result in place of a selected chapter.
struct AreaShot {
  const char* name;
  bool board;
  bool noContent;
};

// The parameter is the language: true for Hindi, false for English.
class TeachingAreaScreensTest : public TeachingAreaTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TeachingAreaScreensTest, TheAreaInEachCase) {
  const bool hindi = GetParam();
  AppLocale::setHindi(hindi);
  const QList<ChapterContent> book{folderChapter("Chapter_1_Food"), folderChapter("Chapter_3_Light")};
  const AreaShot shots[] = {{"chapter", false, false},
                            {"chapter_board", true, false},
                            {"no_content", false, true},
                            {"no_content_board", true, true}};
  // The shots share one container, so the selection and the done mark from the chapter shots are
  // still there when the no-content shots run. Those replace the scan result with an empty list.
  for (const AreaShot& shot : shots) {
    SCOPED_TRACE(shot.name);
    // Set before the area is built, so that it is laid out at the right scale from the start.
    if (shot.board) await(UiScale::setMode(UiDisplayMode::smartBoard));
    if (shot.noContent) {
      read(contentScanProvider)
          .setState(ScanState{ScanStatus::done, {}, QStringLiteral("No chapters found in TESSARO_CONTENT")});
    } else {
      setScanned(book);
      settings().put("chapter_done_" + book[0].id(), true);
      read(selectedChapterProvider).select(book[1]);
    }
    const QSize size = shot.board ? QSize(1344, 1000) : QSize(896, 640);
    area(size);
    // Lets running animations finish, so the picture shows the settled state and not a frame on
    // the way.
    waitForEasing();
    // Checks only that a picture was saved; how it looks is left to a person. The second shot in
    // Hindi is named "teaching_area_chapter_board_hi".
    EXPECT_FALSE(savePicture(*m_area, QStringLiteral("teaching_area_%1_%2")
                                          .arg(QString::fromLatin1(shot.name), hindi ? "hi" : "en"))
                     .isEmpty());
    m_area.reset();
    // A shot that is not for the board does not set the mode itself, so it relies on the standard
    // mode being restored here. The area is destroyed first and does not have to follow the
    // change.
    await(UiScale::setMode(UiDisplayMode::standard));
  }
}

// The lambda names the two runs "hi" and "en" instead of by index, so a failing language can be
// read from the test name.
INSTANTIATE_TEST_SUITE_P(Languages, TeachingAreaScreensTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("hi") : std::string("en"); });

}  // namespace
