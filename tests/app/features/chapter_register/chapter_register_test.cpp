// The class register and its player page in a router: the grids and their tiles, the class and subject
// pickers, the folder change, which view a tile opens, the steps between chapters and the mark "taught".
#include "core/routing/presentation/app_router.h"
#include "features/chapter_register/presentation/chapter_register_page.h"
#include "features/chapter_register/presentation/register_video_play_page.h"
#include "features/chapter_register/presentation/video_register_tab.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_widget.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_parts.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "features/smart_board/session/video_position_providers.h"
#include "features/timetable/data/auto_period_engine.h"
#include "kit/box_store.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/app_snack_bar.h"
#include "support/content_pages_device.h"
#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::drainEvents;
using lumora::test::spinUntil;

namespace {

// Makes a router state by hand, so that RegisterVideoPlayPage::fromRoute can be tried without a
// router; only the extra value differs between cases.
kit::RouterState playState(const QVariant& extra) {
  kit::RouterState state;
  state.uri = state.path = "/register_video_play";
  state.extra = extra;
  return state;
}

class ChapterRegisterTest : public lumora::test::ContentPagesDevice {
 protected:
  // Starts a router on the register with just the two routes these tests need; a tile then opens
  // the player on top. The builders capture the fixture and read its container when a page is
  // built, so the container must be in place by then.
  void openRegister(QSize size = {1280, 720}) {
    std::vector<kit::Route> routes;
    routes.push_back(kit::Route{.path = "/chapter_register", .builder = [this](const kit::RouterState&) {
                                  return new ChapterRegisterPage(*container);
                                }});
    routes.push_back(kit::Route{.path = "/register_video_play", .builder = [this](const kit::RouterState& s) -> QWidget* {
                                  return RegisterVideoPlayPage::fromRoute(*container, s);
                                }});
    openRouter(std::move(routes), {}, "/chapter_register", size);
  }
  // Null whenever the register is not the current page, for instance while the player is above it,
  // so tests pop the player before they ask for the tab again.
  VideoRegisterTab* tab() const {
    auto* page = qobject_cast<ChapterRegisterPage*>(router->currentPage());
    return page ? page->tab() : nullptr;
  }
  // Tries the current page itself before its descendants, because findChild never returns the
  // object it is called on. This covers a player that is the page and one wrapped in another
  // widget.
  RegisterVideoPlayPage* player() const {
    QWidget* current = router->currentPage();
    if (auto* own = qobject_cast<RegisterVideoPlayPage*>(current)) return own;
    return current ? current->findChild<RegisterVideoPlayPage*>() : nullptr;
  }
  // The player page once its body is made (one turn after each chapter change).
  RegisterVideoPlayPage* playerShown() {
    // An empty body name means the body is still to be made. EXPECT is used because gtest's ASSERT
    // macros cannot stand in a function that returns a value; after a timeout the failure is
    // recorded and the pointer, possibly null, is still returned.
    EXPECT_TRUE(spinUntil([this] { return player() && player()->shownBody() != ""; }, 5000));
    drainEvents();
    return player();
  }
  static QStringList labels(ChapterRegisterGrid* grid) {
    QStringList list;
    for (const ChapterRegisterEntry& e : grid->entries()) list << e.label;
    return list;
  }
  static QStringList chipLabels(const QList<ChoiceChip*>& chips) {
    QStringList list;
    for (ChoiceChip* chip : chips) list << chip->label();
    return list;
  }
  // Looks for QAbstractButton by default so the result can be clicked; name another type, such as
  // QWidget, for anything else. Null means either that the child is missing or that there was no
  // parent to search.
  template <class W = QAbstractButton>
  static W* named(QWidget* in, const char* name) {
    return in ? in->findChild<W*>(QString::fromLatin1(name)) : nullptr;
  }

  // A chapter of Class 8 Science with `parts` videos and, when asked, a PDF, all on disk.
  ChapterContent chapterOnDisk(const QString& name, int parts, bool withPdf, const QString& subject = "Science",
                               const QString& className = "Class 8") {
    // Class and subject are part of the path, so several chapters called Ch_1 in one test get
    // folders of their own.
    const QString folder = lumora::test::freshDir("content/" + className + "/" + subject + "/" + name);
    ChapterContent chapter{className, subject, name, folder, {}};
    // Parts count from 1, so 0 writes no video and leaves a chapter with a PDF at most.
    for (int i = 1; i <= parts; ++i) chapter.videoParts << writeFile(folder + QStringLiteral("/part %1.mp4").arg(i));
    // Without this the pdf optional stays empty. The file holds just the PDF header, so it exists
    // on disk but has no pages.
    if (withPdf) chapter.pdf = writeFile(folder + "/notes.pdf", "%PDF-1.4");
    return chapter;
  }
};


TEST_F(ChapterRegisterTest, TilesAreNumberedTitledAndInTeachingOrder) {
  const ChapterContent light = chapterOnDisk("Chapter_03_Light", 1, false);
  const ChapterContent food = chapterOnDisk("1 Food_Sources", 1, false);
  const ChapterContent extra = chapterOnDisk("Appendix_Notes", 1, false);
  // Scanned out of order on purpose: 3, unnumbered, 1 must come out as 1, 3, and the bullet last.
  // "Chapter_03_Light" also shows that the leading zero is dropped from the label but kept in the
  // title.
  setScanned({light, extra, food});
  kit::BoxStore::instance().box("settings").put("chapter_done_" + light.id(), true);
  openRegister();
  ASSERT_NE(tab(), nullptr);
  EXPECT_EQ(labels(tab()->videoGrid()), QStringList({"1", "3", "•"}));
  QStringList titles;
  QList<bool> taught;
  for (const ChapterRegisterEntry& e : tab()->videoGrid()->entries()) {
    titles << e.title;
    taught << e.taught;
    EXPECT_FALSE(e.icon.has_value());
  }
  EXPECT_EQ(titles, QStringList({"1 Food Sources", "Chapter 03 Light", "Appendix Notes"}));
  // Only Light carries the stored mark, and sorting puts it second, hence the true in the middle.
  EXPECT_EQ(taught, QList<bool>({false, true, false}));
  EXPECT_TRUE(tab()->ebookGrid()->isEmptyState());
}

TEST_F(ChapterRegisterTest, AChapterWithBothIsInBothGridsAndEachOpensItsView) {
  const ChapterContent both = chapterOnDisk("Chapter_1_Motion", 2, true);
  setScanned({both});
  // Cleared first, so that the last check of this test can tell whether opening a chapter selected
  // it.
  read(selectedChapterProvider).select(std::nullopt);
  openRegister();
  ASSERT_EQ(tab()->ebookGrid()->entries().size(), 1);
  ASSERT_EQ(tab()->videoGrid()->entries().size(), 1);
  EXPECT_EQ(tab()->ebookGrid()->entries().first().icon, AppIcons::videoLibrary);
  EXPECT_EQ(tab()->videoGrid()->entries().first().icon, AppIcons::videoLibrary);

  tab()->ebookGrid()->tiles().first()->click();
  ASSERT_EQ(location(), "/register_video_play");
  // The ebook tile asks for the PDF explicitly. The chapter also has two videos, and without this
  // flag the player would show those.
  EXPECT_EQ(router->currentState().extra.toMap().value("preferPdf"), QVariant(true));
  RegisterVideoPlayPage* page = playerShown();
  EXPECT_EQ(page->shownBody(), "ebook");
  auto* ebook = qobject_cast<EbookAiTeachWidget*>(page->body());
  ASSERT_NE(ebook, nullptr);
  EXPECT_EQ(ebook->pdfPath(), *both.pdf);
  EXPECT_EQ(ebook->title(), "Chapter 1 Motion");
  EXPECT_EQ(page->title(), "Science · Chapter 1 Motion");
  // The class is shared through its provider, unlike the chapter, whose selection must stay empty.
  EXPECT_EQ(read(selectedClassProvider).state(), std::optional<QString>("Class 8"));

  // Back to the register, since tab() is null while the player is on top. The old page pointer
  // must not be used after this; it is set again from playerShown().
  router->pop();
  drainEvents();
  tab()->videoGrid()->tiles().first()->click();
  page = playerShown();
  EXPECT_EQ(page->shownBody(), "video");
  auto* video = qobject_cast<OfflineVideoPlayer*>(page->body());
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->chapter()->id(), both.id());
  EXPECT_FALSE(video->isStarted());  // no autoplay
  // The register leaves the chapter being taught and the lesson flow alone.
  EXPECT_EQ(read(selectedChapterProvider).state(), std::nullopt);
}

TEST_F(ChapterRegisterTest, ThePdfDecidesWhenNotPreferredAndMustStillBeThere) {
  const ChapterContent pdfOnly = chapterOnDisk("Chapter_2_Air", 0, true);
  const ChapterContent both = chapterOnDisk("Chapter_3_Water", 1, true);
  struct Case {
    const char* name;
    ChapterContent chapter;
    QVariant preferPdf;  // invalid: absent
    bool removePdf;
    QString body;
  };
  // The last case deletes the PDF it shares with the two before it, so it has to stay last: those
  // two mean something only while the chapter still has both kinds.
  const QList<Case> cases{
      {"pdf only, no preference", pdfOnly, {}, false, "ebook"},
      {"both, no preference", both, {}, false, "video"},
      {"both, video preferred", both, false, false, "video"},
      {"pdf preferred but gone", both, true, true, "video"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removePdf) QFile::remove(*c.chapter.pdf);
    // No startIndex is given, so the player starts at the first and only sibling.
    QVariantMap extra{{"siblings", QVariant::fromValue(QList<ChapterContent>{c.chapter})}};
    // An invalid QVariant leaves the key out altogether, while false is a valid value and is
    // passed on as a real choice.
    if (c.preferPdf.isValid()) extra.insert("preferPdf", c.preferPdf);
    // Built outside any router, so the test owns the page and must wait for its body itself.
    std::unique_ptr<RegisterVideoPlayPage> page(
        RegisterVideoPlayPage::fromRoute(*container, playState(extra)));
    EXPECT_TRUE(spinUntil([&] { return page->shownBody() != ""; }, 5000));
    EXPECT_EQ(page->shownBody(), c.body);
  }
}

TEST_F(ChapterRegisterTest, ThePlayerStepsThroughItsGridAtEachChaptersPosition) {
  const ChapterContent one = chapterOnDisk("Chapter_1", 1, false);
  const ChapterContent two = chapterOnDisk("Chapter_2", 1, false);
  const ChapterContent three = chapterOnDisk("Chapter_3", 1, false);
  setScanned({one, two, three});
  // Only the second chapter has a stored position, so a seek to 30 can come from nowhere but the
  // step to it.
  kit::BoxStore::instance().box("settings").put("playback_pos_" + two.id(), 30);
  openRegister();
  tab()->videoGrid()->tiles().first()->click();
  RegisterVideoPlayPage* page = playerShown();
  // The first of three chapters has no way back, only forward.
  EXPECT_EQ(named(page->body(), "videoPrevious"), nullptr);
  ASSERT_NE(named(page->body(), "videoNext"), nullptr);
  EXPECT_NE(named(page->body(), "videoDone"), nullptr);

  named(page->body(), "videoNext")->click();
  // The step makes a new body, so buttons found in the old one must not be reused; wait and look
  // them up again.
  page = playerShown();
  EXPECT_EQ(page->currentIndex(), 1);
  auto* video = qobject_cast<OfflineVideoPlayer*>(page->body());
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->chapter()->id(), two.id());
  ASSERT_NE(media->last(), nullptr);
  // Comparing the whole list proves there was exactly one seek, not just that one of them went to
  // 30.
  EXPECT_EQ(media->last()->seeks, QList<double>{30});
  // Taken up by the player, not left to the next video opened anywhere.
  EXPECT_EQ(read(videoInitialPositionProvider).state(), 0);
  EXPECT_EQ(page->title(), "Science · Chapter 2");

  // go() takes a step, not an index: from 1 this reaches 2, the last of three, where the next
  // button disappears. The same step again would give 3, so the index stays 2.
  page->go(1);
  page = playerShown();
  EXPECT_NE(named(page->body(), "videoPrevious"), nullptr);
  EXPECT_EQ(named(page->body(), "videoNext"), nullptr);
  page->go(1);  // past the end: nothing happens
  drainEvents();
  EXPECT_EQ(page->currentIndex(), 2);
}

TEST_F(ChapterRegisterTest, DoneMarksTheChapterTaughtAndTheRegisterTurnsGreen) {
  const ChapterContent one = chapterOnDisk("Chapter_1", 1, false);
  setScanned({one});
  // Stored so that the test can see it removed: marking a chapter taught also forgets where its
  // video stopped.
  kit::BoxStore::instance().box("settings").put("playback_pos_" + one.id(), 12);
  openRegister();
  tab()->videoGrid()->tiles().first()->click();
  RegisterVideoPlayPage* page = playerShown();
  named(page->body(), "videoDone")->click();
  // The message does not have to be there as soon as the click returns, so it is waited for; the
  // stored results are checked after it.
  ASSERT_TRUE(spinUntil([&] { return AppSnackBar::current(page) != nullptr; }, 5000));
  EXPECT_EQ(AppSnackBar::current(page)->text(), "पढ़ाया हुआ चिह्नित ✓");
  EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::success));
  EXPECT_TRUE(read(autoPeriodEngineProvider).isCompleted(one.id()));
  EXPECT_FALSE(kit::BoxStore::instance().box("settings").contains("playback_pos_" + one.id()));

  // The register is not opened again by the test: going back must be enough for the tile to take
  // the taught colour.
  router->pop();
  drainEvents();
  ASSERT_EQ(tab()->videoGrid()->tiles().size(), 1);
  EXPECT_EQ(tab()->videoGrid()->tiles().first()->fillColor().rgba(), ChapterRegisterGrid::kTaughtColor);
}

TEST_F(ChapterRegisterTest, AnotherClassStartsAtItsFirstSubject) {
  // Hindi is listed before English to show that subjects are sorted, and Class_7 has an underscore
  // to show that the chip's label is tidied while the choice keeps the raw name.
  setScanned({chapterOnDisk("Ch_1", 1, false, "Maths", "Class 6"), chapterOnDisk("Ch_1", 1, false, "Science", "Class 6"),
              chapterOnDisk("Ch_1", 1, false, "Hindi", "Class_7"), chapterOnDisk("Ch_1", 1, false, "English", "Class_7")});
  openRegister();
  EXPECT_EQ(chipLabels(tab()->classChips()), QStringList({"Class 6", "Class 7"}));
  EXPECT_EQ(chipLabels(tab()->subjectChips()), QStringList({"Maths", "Science"}));
  // The second subject is picked before the class changes. If that position were carried over,
  // Class_7 would open at Hindi; it must open at English, its first.
  tab()->subjectChips().at(1)->click();
  drainEvents();
  EXPECT_EQ(tab()->subjectChoice(), std::optional<QString>("Science"));
  tab()->classChips().at(1)->click();
  drainEvents();
  EXPECT_EQ(tab()->classChoice(), std::optional<QString>("Class_7"));
  EXPECT_EQ(tab()->subjectChoice(), std::optional<QString>("English"));
  EXPECT_EQ(chipLabels(tab()->subjectChips()), QStringList({"English", "Hindi"}));
}

TEST_F(ChapterRegisterTest, WithoutContentOnlyTheMessageAndTheFolderButtonShow) {
  setScanned({});
  openRegister();
  ASSERT_TRUE(tab()->showsNoContent());
  EXPECT_EQ(named<QWidget>(tab(), "registerFolderBar"), nullptr);
  // With no content at all the grid does not exist, whereas a grid that merely lacks chapters is
  // there and reports its empty state.
  EXPECT_EQ(tab()->videoGrid(), nullptr);
  EXPECT_NE(named(tab(), "registerChooseFolder"), nullptr);
  EXPECT_FALSE(lumora::test::savePicture(*window, "chapter_register/no_content_hi").isEmpty());

  // A cancelled pick changes nothing; a picked folder becomes the content and is said to be set.
  named(tab(), "registerChooseFolder")->click();
  drainEvents();
  EXPECT_TRUE(tab()->showsNoContent());
  const QString root = lumora::test::freshDir("pendrive");
  // The levels under the picked root are class, subject, chapter and then the video, so the first
  // one supplies the "Class 9" expected below.
  writeFile(root + "/Class 9/Maths/Ch_1 Numbers/1.mp4");
  files->folder = root;
  named(tab(), "registerChooseFolder")->click();
  // Waits for both the content and the message, as neither alone shows that the change is
  // complete. tab() is asked afresh on each turn.
  ASSERT_TRUE(spinUntil([&] { return !tab()->showsNoContent() && AppSnackBar::current(tab()); }, 10000));
  EXPECT_EQ(AppSnackBar::current(tab())->text(), "कंटेंट फ़ोल्डर सेट ✓");
  EXPECT_EQ(tab()->classChoice(), std::optional<QString>("Class 9"));
  EXPECT_EQ(tab()->pathText(), root);
}

TEST_F(ChapterRegisterTest, AnEmptyOrOutOfRangeListPlaysNothing) {
  // Two ways to have nothing to play: no extra value at all, and a start index of 3 in a list
  // whose only valid index is 0.
  for (const QVariant& extra : {QVariant(), QVariant(QVariantMap{{"startIndex", 3}, {"siblings", QVariant::fromValue(QList<ChapterContent>{chapterOnDisk("Ch_1", 1, false)})}})}) {
    std::unique_ptr<RegisterVideoPlayPage> page(
        RegisterVideoPlayPage::fromRoute(*container, playState(extra)));
    drainEvents();
    EXPECT_EQ(page->shownBody(), "empty");
    EXPECT_EQ(page->findChild<OfflineVideoPlayer*>(), nullptr);
    // The media fake is shared by both rounds, so zero here means that neither of them created a
    // player.
    EXPECT_EQ(media->players.size(), 0);
  }
}

TEST_F(ChapterRegisterTest, PicturesOfTheRegister) {
  ChapterContent taught = chapterOnDisk("Chapter_1_Food", 2, true);
  setScanned({taught, chapterOnDisk("Chapter_2_Materials", 1, true), chapterOnDisk("Chapter_03_Light", 1, false),
              chapterOnDisk("Revision_Notes", 0, true), chapterOnDisk("Ch_1", 1, false, "Maths", "Class 9")},
             qEnvironmentVariable("LUMORA_HOME") + "/content");
  kit::BoxStore::instance().box("settings").put("chapter_done_" + taught.id(), true);
  lumora::test::forEachScreenShot([&](const lumora::test::ScreenShot& shot) {
    openRegister(shot.windowSize());
    // A failed ASSERT returns from this lambda only, not from the whole test.
    ASSERT_NE(tab(), nullptr);
    // Class 8 Science has four chapters, and three of them have a PDF: Food, Materials and
    // Revision Notes. Light has just a video, and the Maths chapter belongs to Class 9, which is
    // not the class shown first.
    EXPECT_EQ(tab()->ebookGrid()->entries().size(), 3);
    EXPECT_FALSE(lumora::test::savePicture(*window, "chapter_register/register_" + shot.suffix()).isEmpty());
  });
}

TEST_F(ChapterRegisterTest, TheRouteTableOpensTheRegisterAndItsPlayer) {
  setScanned({chapterOnDisk("Chapter_1", 1, false)});
  signInAs("teacher");
  // Uses the application's own route table instead of the two routes from openRegister(), which
  // carry no names; the route names can therefore be checked only here.
  router = createAppRouter(*container, buildAppRoutes(*container));
  router->setAnimationsEnabled(false);
  window = lumora::test::showInWindow(router->view(), 1280, 720);
  router->go("/chapter_register");
  drainEvents(10);
  // Searches the whole view, because tab() expects the register to be the current page itself, not
  // a child of it.
  ASSERT_NE(router->view()->findChild<ChapterRegisterPage*>(), nullptr);
  EXPECT_EQ(router->currentState().name, "chapterRegister");
  router->push("/register_video_play");  // no extra map: nothing to play
  drainEvents(10);
  ASSERT_NE(player(), nullptr);
  EXPECT_EQ(router->currentState().name, "registerVideoPlay");
  EXPECT_EQ(player()->shownBody(), "empty");
  EXPECT_FALSE(lumora::test::savePicture(*window, "chapter_register/register_play_empty_hi").isEmpty());
}

}  // namespace
