// The lesson flow of the e-book view on the real lesson player, the fake media engine and the fake clock:
// concept quizzes and their banner, praise, the read ticker, the start and the end of a lesson.
#include "ebook_view_fixture.h"

#include "core/ui/teaching_focus_mode.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/smart_ebook/presentation/book_reader_page.h"
#include "features/smart_ebook/presentation/chapter_list_sheet.h"
#include "kit/box_store.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"

#include "../smart_ebook/book_pdf_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ebook_test;

// Drives lessons end to end and checks what the class would see and what gets stored. A lesson
// test writes a pack, opens the view on it, starts it with play() and lets runUntil() move the
// fake clock until a quiz, a beat or the summary turns up. Quizzes and summaries are found among
// the application's top-level widgets, not through the view, so a dialog left open would be taken
// for the next one. Results are read from the player, the view, the providers and the stored
// boxes. The textbook test leaves the fake clock alone and waits with spinUntil().
class EbookAiTeachFlowTest : public EbookViewFixture {
 protected:
  // Reads the stored total for the current day straight from the box, so the ticker test sees what
  // was really written and not a counter inside the view. The key is built anew at each call.
  static int todaysSeconds() {
    return kit::BoxStore::instance().box("quiz_results").get("day_secs_" + TeachingDayLog::dayText()).toInt();
  }
};

TEST_F(EbookAiTeachFlowTest, MovingOnOneConceptWhilePlayingOffersTheQuizOfTheConceptLeft) {
  // The clips last one second each, the default of conceptsPack(), so the first concept ends well
  // within the 20 s limit of runUntil().
  EbookAiTeachWidget* view = open(conceptsPack({"Light", "Shadow", "Mirror"}));
  LessonPlayer* player = view->player();
  ASSERT_TRUE(player);
  ASSERT_TRUE(view->hasQuizBank());
  play(view);
  ASSERT_TRUE(runUntil([&] { return quiz() != nullptr; }));
  // The player has already stepped to Shadow when the dialog opens, yet the question below is
  // about Light: the quiz belongs to the concept left, not to the current index.
  EXPECT_EQ(player->index(), 1);
  EXPECT_FALSE(player->playing()) << "the lesson waits while the class answers";
  EXPECT_TRUE(view->isQuizOpen());
  EXPECT_EQ(quiz()->questionText()->text(), "What is Light?");

  answer(quiz(), {true});
  EXPECT_FALSE(view->isQuizOpen());
  EXPECT_EQ(view->pendingQuizConcept(), std::nullopt);
  EXPECT_TRUE(player->playing()) << "the lesson goes on after the quiz";
  AppSnackBar* praise = AppSnackBar::current(view);
  ASSERT_TRUE(praise);
  // The count passed is that of the praises before this one. The first praise is therefore chosen
  // with 0, and only afterwards does praiseCount() read 1.
  EXPECT_EQ(praise->text(), EbookAiTeachWidget::praiseFor(1, 1, 0));
  EXPECT_EQ(praise->durationMs(), 3000);
  EXPECT_EQ(view->praiseCount(), 1);
}

TEST_F(EbookAiTeachFlowTest, JumpsSeeksAndPausedStepsOfferNoQuiz) {
  const QString practice = R"({"sets": [{"concept": "A", "easy": [{"q": "a?", "a": "a"}]},
                                        {"concept": "C", "easy": [{"q": "c?", "a": "c"}]}]})";
  // B has a name but no beat: the lesson goes from concept 0 straight to concept 2.
  EbookAiTeachWidget* jump =
      open(writePack({R"({"concept": "A", "say": "about a"})", R"({"concept": "B"})", R"({"concept": "C", "say": "about c"})"},
                     {"concept_01.mp3", "concept_03.mp3"}, practice));
  // Beats are numbered without the silent concept: A is beat 0 and C is beat 1, although C is
  // concept 2 and its audio file is concept_03.mp3. Waiting for index 1 thus means waiting for C.
  play(jump);
  ASSERT_TRUE(runUntil([&] { return jump->player()->index() == 1; }));
  run(1s);
  EXPECT_EQ(quiz(), nullptr) << "0 -> 2 offers nothing";
  // The first lesson must be gone before the second opens, since quiz() searches all windows and
  // would also find a dialog of the old view.
  window.reset();

  EbookAiTeachWidget* view = open(conceptsPack({"A", "B", "C"}, 1.0));
  LessonPlayer* player = view->player();
  play(view);
  run(300ms);
  // A seek, then the next concept within 2.5 s: no quiz for the concept left.
  player->seekTo(0);
  // The limit is just under the 2.5 s that follow a seek. With clips of one second the step comes
  // in time; if it came late, the assertion would fail here and the check below would not pass for
  // the wrong reason.
  ASSERT_TRUE(runUntil([&] { return player->index() == 1; }, 2400ms));
  run(50ms);
  EXPECT_EQ(quiz(), nullptr) << "a step soon after a seek";
  // A step while paused.
  player->pause();
  // Three seconds carry the clock past the 2.5 s after the seek, so the earlier seek can no longer
  // be what holds the quiz back at the next step.
  run(3s);
  player->next();
  run(500ms);
  EXPECT_EQ(player->index(), 2);
  EXPECT_EQ(quiz(), nullptr) << "a step while paused";
  // Concept A was never offered, so it stays open to a later offer; B was not offered either.
  EXPECT_EQ(view->pendingQuizConcept(), std::nullopt);
}

TEST_F(EbookAiTeachFlowTest, ASkippedQuizWaitsInTheBannerUntilPlayedOrClosed) {
  EbookAiTeachWidget* view = open(conceptsPack({"Light", "Shadow", "Mirror"}, 1.0));
  play(view);
  ASSERT_TRUE(runUntil([&] { return quiz() != nullptr; }));
  skip(quiz());
  // Concepts count from zero, so 0 is Light. The optional must hold a value here; an empty one
  // would compare unequal to 0.
  EXPECT_EQ(view->pendingQuizConcept(), 0);
  EXPECT_TRUE(view->body()->quizBanner()->isVisible());
  EXPECT_EQ(AppSnackBar::current(view), nullptr) << "no praise for a skipped quiz";
  EXPECT_TRUE(view->player()->playing());

  // Played from the banner: no praise, and the banner goes.
  QTest::mouseClick(view->body()->quizBanner(), Qt::LeftButton, {}, QPoint(20, 10));
  drainEvents();
  ASSERT_TRUE(quiz());
  EXPECT_FALSE(view->player()->playing());
  // The answer is marked wrong, which in a quiz taken during the lesson would still earn a
  // comforting line. The missing snack bar therefore comes from the banner route, not from the
  // score.
  answer(quiz(), {false});
  EXPECT_EQ(view->pendingQuizConcept(), std::nullopt);
  EXPECT_FALSE(view->body()->quizBanner()->isVisible());
  EXPECT_EQ(AppSnackBar::current(view), nullptr);
  EXPECT_EQ(view->praiseCount(), 0);
  EXPECT_TRUE(view->player()->playing());

  // The next skipped quiz, closed from the banner: gone without a quiz.
  ASSERT_TRUE(runUntil([&] { return quiz() != nullptr; }));
  skip(quiz());
  EXPECT_EQ(view->pendingQuizConcept(), 1);
  QTest::mouseClick(view->body()->quizBannerClose(), Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(view->pendingQuizConcept(), std::nullopt);
  EXPECT_FALSE(view->body()->quizBanner()->isVisible());
  EXPECT_EQ(quiz(), nullptr);
}

// The score picks the kind of line (all right, some right, none right) and the count picks the
// line within that kind. More right than asked, as in 4 of 3, counts as all right. With none
// right, counts 0 and 2 give the same line.
TEST_F(EbookAiTeachFlowTest, ThePraiseFollowsTheScoreAndTheCountOfEarlierPraises) {
  AppLocale::setHindi(false);
  const struct {
    int right, total, count;
    const char* text;
  } cases[] = {
      {3, 3, 0, "Well done! The whole class thought really well 🌟"},
      {1, 3, 0, "Good try! What you missed is exactly what we learn next 💪"},
      {0, 3, 0, "No problem — we learn from mistakes. Let's try again 💪"},
      // After two earlier praises, whatever lists they came from.
      {3, 3, 2, "Very good! Keep thinking like this 💫"},
      {0, 3, 2, "No problem — we learn from mistakes. Let's try again 💪"},
      {2, 3, 3, "Nice! A little more revision and it will all be solid 📚"},
      {4, 3, 4, "Excellent! Every answer right — the hard work shows 👏"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EbookAiTeachWidget::praiseFor(c.right, c.total, c.count), QString::fromUtf8(c.text))
        << c.right << "/" << c.total << " after " << c.count;
  }
  // The same arguments as in the first case now give the Hindi line, so the language is looked up
  // at each call.
  AppLocale::setHindi(true);
  EXPECT_EQ(EbookAiTeachWidget::praiseFor(3, 3, 0), "शाबाश! पूरी कक्षा ने कमाल की सोच दिखाई 🌟");
}

TEST_F(EbookAiTeachFlowTest, OnlyPlayingTicksCountAndFortyOfThemAddEighteenSecondsOnce) {
  // One clip of 120 s keeps a single beat playing through all 79 ticks below, so no step or quiz
  // interrupts the count.
  EbookAiTeachWidget* view = open(conceptsPack({"Light"}, 120.0));
  // Ten ticks pass before the lesson is started. They must leave the count, the highlight and the
  // stored time alone; the pair (-1, -1) stands for no sentence lit.
  run(10 * EbookAiTeachWidget::kReadTick, 50ms);
  EXPECT_EQ(view->playingTicks(), 0);
  EXPECT_EQ(view->highlight(), std::make_pair(-1, -1));
  EXPECT_EQ(todaysSeconds(), 0);

  play(view);
  // Stops one tick short of forty to show that time is stored in blocks: 39 ticks add nothing, the
  // 40th adds 18 seconds, which is 0.45 s a tick.
  run(39 * EbookAiTeachWidget::kReadTick, 50ms);
  EXPECT_EQ(view->playingTicks(), 39);
  EXPECT_EQ(todaysSeconds(), 0);
  run(EbookAiTeachWidget::kReadTick, 50ms);
  EXPECT_EQ(view->playingTicks(), 40);
  EXPECT_EQ(todaysSeconds(), 18);
  // Brings the count to 79, one short of the second block at 80, so the total has to stay at 18.
  run(39 * EbookAiTeachWidget::kReadTick, 50ms);
  EXPECT_EQ(todaysSeconds(), 18);
  // The voiced beat's sentence is lit while it plays.
  EXPECT_EQ(view->highlight(), std::make_pair(0, static_cast<int>(QString("Light is taught here।").size())));
  EXPECT_TRUE(read(teachingFocusModeProvider).state());
  view->player()->pause();
  // No events are run between the pause and this check, so focus mode must go off within the pause
  // itself.
  EXPECT_FALSE(read(teachingFocusModeProvider).state());
}

TEST_F(EbookAiTeachFlowTest, AutoStartPlaysFromTheResumeBeatOnceAndClearsTheFlag) {
  const QString pdf = conceptsPack({"A", "B", "C"}, 30.0);
  // The resume beat and the flag have to be in place before open(), because the view has already
  // acted on both when open() returns. Index 2 is the third beat.
  kit::BoxStore::instance().box("ai_content").put(LessonPlayer::resumeKeyOf(pdf), 2);
  read(autoStartLessonProvider).setState(true);
  EbookAiTeachWidget* view = open(pdf);
  EXPECT_TRUE(view->player()->playing());
  EXPECT_EQ(view->player()->index(), 2);
  EXPECT_FALSE(read(autoStartLessonProvider).state());
  window.reset();

  // Without the flag the lesson waits for the teacher.
  EbookAiTeachWidget* waiting = open(pdf);
  EXPECT_FALSE(waiting->player()->playing());
  // The stored beat is used without the flag too; the flag decides only whether the lesson starts
  // by itself.
  EXPECT_EQ(waiting->player()->index(), 2);
}

TEST_F(EbookAiTeachFlowTest, TheEndOffersTheLastQuizThenTheSummaryOnceAndLogsTheChapterOnce) {
  EbookAiTeachWidget* view = open(conceptsPack({"Light", "Shadow"}, 2.0),
                                  {.className = "Class_8", .subject = "Science"});
  play(view);
  // The fake viewer reports a document of 3 pages. Together with the turn to 2 further down it
  // leads to the 2 pages read in the record.
  pdfViewer->last()->finishLoading(3);
  ASSERT_TRUE(runUntil([&] { return quiz() != nullptr; }));
  pdfViewer->last()->turnTo(2);  // the class reads on while the lesson runs
  answer(quiz(), {true});
  // Shadow is the last concept, so no step to another one can bring up its quiz; the end of the
  // lesson does.
  ASSERT_TRUE(runUntil([&] { return quiz() != nullptr; }));
  EXPECT_EQ(quiz()->questionText()->text(), "What is Shadow?");
  answer(quiz(), {false});
  ASSERT_TRUE(runUntil([&] { return summary() != nullptr; }));
  EXPECT_EQ(summariesShown(), 1);
  const QList<ChapterTeachingLog> log = AiTeachingAnalyticsService().records();
  ASSERT_EQ(log.size(), 1);
  EXPECT_EQ(log[0].className, "Class_8");
  EXPECT_EQ(log[0].subject, "Science");
  EXPECT_EQ(log[0].chapterTitle, "Light and Shadow");
  // One answer was marked right and one wrong, which makes 1 of 2 over both quizzes.
  EXPECT_EQ(log[0].quizCorrect, 1);
  EXPECT_EQ(log[0].quizTotal, 2);
  EXPECT_EQ(log[0].pagesRead, 2);
  // Two clips of 2 s and two quizzes of 10 s make about 24 s on the fake clock, which is no full
  // minute.
  EXPECT_EQ(log[0].minutesSpent, 0);
  // The first summary has to go, or the check for a second one would find it still on screen.
  closeDialogs();

  // Started over and ended again: no second summary, no second record.
  view->player()->restart();
  play(view);
  ASSERT_TRUE(runUntil([&] { return !view->player()->playing(); }, 30s));
  // Gives a second summary time to appear before its absence is checked.
  run(1s);
  EXPECT_EQ(summary(), nullptr);
  EXPECT_EQ(AiTeachingAnalyticsService().records().size(), 1);
}

TEST_F(EbookAiTeachFlowTest, ClosingTheViewDuringAQuizTouchesNothingWhenTheQuizEnds) {
  EbookAiTeachWidget* view = open(conceptsPack({"Light", "Shadow"}, 1.0));
  play(view);
  ASSERT_TRUE(runUntil([&] { return quiz() != nullptr; }));
  // The guarded pointer turns null if the dialog is destroyed along with the view, so the answer
  // below is given only to a dialog that still exists.
  QPointer<QuizDialog> open = quiz();
  const int opened = media->last()->opened.size();
  // The view goes; the quiz stays over the window until the class is done with it.
  delete view;
  drainEvents();
  if (open) answer(open, {true});
  closeDialogs();
  // Lets whatever waited for the quiz resume after the view is gone. Anything that then reached
  // for the view or opened another media player would show up here or in the checks below.
  run(2s);
  EXPECT_EQ(media->players.size(), 1);
  EXPECT_EQ(media->last(), nullptr) << "the view's media player was released";
  // Shows that a clip had been opened before the view went, so the null player above means
  // released and not never used.
  EXPECT_GE(opened, 1);
  EXPECT_FALSE(read(teachingFocusModeProvider).state());
}

TEST_F(EbookAiTeachFlowTest, AChapterWithoutAPackShowsTheNoLessonMessageAndStillCountsAsTouched) {
  // The folder is new and has neither an ai_pack nor a PDF; only the path is handed to the view.
  const QString chapter = lumora::test::freshDir("books/" + QUuid::createUuid().toString(QUuid::Id128));
  AppLocale::setHindi(false);
  EbookAiTeachWidget* view = open(chapter + "/chapter.pdf", {}, {1280, 720}, "Plants");
  EXPECT_FALSE(view->isLoading());
  EXPECT_EQ(view->player(), nullptr);
  EXPECT_EQ(view->body(), nullptr);
  auto* text = view->findChild<AppText*>("ebookNoLessonText");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "No offline lesson for this chapter yet — ask Ondrako to generate it.");
  EXPECT_EQ(TeachingDayLog::today().chapters, QStringList{"Plants"});
  run(2s);  // its ticks do nothing
  EXPECT_EQ(view->playingTicks(), 0);
}

// A chapter with only its textbook offers the program's e-book reader; it opens there at its first
// chapter, and a file that is no PDF says so.
TEST_F(EbookAiTeachFlowTest, AChapterWithOnlyItsTextbookOpensItInTheEbookReader) {
  ebook_test::loadBookFonts();
  const QString chapter = lumora::test::freshDir("books/" + QUuid::createUuid().toString(QUuid::Id128));
  ebook_test::writeBook(chapter + "/chapter.pdf", ebook_test::BookSpec{.pages = 3});
  AppLocale::setHindi(false);
  EbookAiTeachWidget* view =
      open(chapter + "/chapter.pdf", {.className = "Class_8", .subject = "Science"}, {1280, 720}, "Plants");
  auto* offer = view->findChild<AppButton*>("ebookOpenTextbook");
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->button()->label(), "Open the textbook in the e-book reader");
  offer->button()->click();
  BookReaderPage* reader = nullptr;
  // The condition stores the page it finds in reader, and the assertion ends the test before a
  // null reader could be used.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return (reader = view->window()->findChild<BookReaderPage*>()) != nullptr; },
                                      10000));
  EXPECT_EQ(reader->bookIndex().pdfPath, chapter + "/chapter.pdf");
  EXPECT_EQ(reader->bookIndex().className, "Class_8");
  EXPECT_EQ(reader->chapterNo(), 1);
  reader->leave();
  drainEvents();

  // Overwrites the very file the view was opened on, so the same view now meets an unreadable
  // textbook. Closing the file flushes the bytes before openTextbook() reads them.
  QFile broken(chapter + "/chapter.pdf");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("not a pdf");
  broken.close();
  view->openTextbook();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return AppSnackBar::current(view) != nullptr; }, 10000));
  // Only the start of the message is fixed; the reason that follows comes from the failed opening
  // and is printed if the check fails.
  EXPECT_TRUE(AppSnackBar::current(view)->text().startsWith("The textbook could not be opened: "))
      << AppSnackBar::current(view)->text().toStdString();
  // The reader left earlier may still be a child of the window, so the pages are checked for being
  // hidden rather than for being absent.
  for (BookReaderPage* shown : view->window()->findChildren<BookReaderPage*>())
    EXPECT_FALSE(shown->isVisible()) << "no reader opens on an unreadable file";
}

}  // namespace
