/*
 * Checks the two dialogs filled from a chapter's pack, the summary and the exam revision, together
 * with the readers that feed them. The reader tests write JSON into a new folder and compare the
 * whole parsed content, including what is kept when a file is faulty. The dialog tests open the
 * dialogs over a window, find their parts by object name and check texts, sizes and ways of
 * closing. The summary also shows a score line from the day log, so some tests fill that box
 * before they open the dialog.
 */
#include "features/ai_teaching/data/chapter_summary_content.h"
#include "features/ai_teaching/data/exam_revision_content.h"
#include "features/ai_teaching/presentation/chapter_summary_dialog.h"
#include "features/ai_teaching/presentation/exam_revision_dialog.h"

#include "core/l10n/app_locale.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "kit/box_store.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_message.h"

#include "dialog_window_fixture.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QUuid>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using lumora::test::drainEvents;

// A pack folder holding the given files (name -> content).
QString packOf(const std::map<QString, QByteArray>& files) {
  // Each call makes a new folder, so packOf({}) gives one that exists but holds no files.
  const QString folder = lumora::test::freshDir("pack-" + QUuid::createUuid().toString(QUuid::Id128));
  for (const auto& [name, content] : files) {
    QFile f(QDir(folder).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  return folder;
}

// Collects the texts of all labels with this object name below root. A missing label shows as a
// shorter list, and a label without text as an empty string.
QStringList textsOf(QWidget* root, const QString& name) {
  QStringList texts;
  for (AppText* t : root->findChildren<AppText*>(name)) texts << t->text();
  return texts;
}

// A value that isn't text is read by its text: 3 becomes "3", 12.5 becomes "12.5" and null becomes
// an empty outcome that keeps its place. Outcomes that aren't a list leave the overview as it was
// read, while a fault in the file as a whole leaves everything empty.
TEST(ChapterSummaryContentTest, ReadsTheOverviewAndOutcomesAndKeepsWhatCameBeforeAFault) {
  struct Case {
    const char* why;
    QByteArray file;
    ChapterSummaryContent expected;
  };
  const Case cases[] = {
      {"both",
       R"({"overview":"Plants make food.","learning_outcomes":["Explain photosynthesis",3,null]})",
       {"Plants make food.", {"Explain photosynthesis", "3", ""}}},
      {"outcomes an object",
       R"({"overview":"Plants make food.","learning_outcomes":{"a":"b"}})",
       {"Plants make food.", {}}},
      {"outcomes null", R"({"overview":"O","learning_outcomes":null})", {"O", {}}},
      {"overview not a text", R"({"overview":12.5,"learning_outcomes":["L"]})", {"12.5", {"L"}}},
      {"top level a list", R"(["Plants make food."])", {}},
      {"not JSON", R"({"overview":"Plants)", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChapterSummaryContent::read(packOf({{"chapter_summary.json", c.file}})), c.expected) << c.why;
  }
  EXPECT_EQ(ChapterSummaryContent::read(packOf({})), ChapterSummaryContent{}) << "no file";
}

// The points are read first, and a fault there ends the reading, so the items in the second file
// are lost too. A missing revision file or one with a list at its top level is no such fault: the
// items are still read.
TEST(ExamRevisionContentTest, ReadsPointsThenItemsAndStopsAtTheFirstFault) {
  // Two items come out of these four: the first is trimmed, 7 becomes "7", and the blank and empty
  // ones are dropped.
  const QByteArray items = R"({"very_important":["  Define photosynthesis  ","   ",7,""]})";
  struct Case {
    const char* why;
    std::map<QString, QByteArray> files;
    ExamRevisionContent expected;
  };
  const Case cases[] = {
      {"both files",
       {{"revision_engine.json",
         R"({"points":[{"concept":"Light","point":"Travels straight"},"x",{"point":"No label"}]})"},
        {"exam_priority.json", items}},
       {{{"Light", "Travels straight"}, {"", "No label"}}, {"Define photosynthesis", "7"}}},
      {"points not a list: the items stay unread",
       {{"revision_engine.json", R"({"points":"Light travels"})"}, {"exam_priority.json", items}},
       {}},
      {"a malformed revision file: the items stay unread",
       {{"revision_engine.json", "{"}, {"exam_priority.json", items}},
       {}},
      {"revision top level a list: no points, items read",
       {{"revision_engine.json", R"([{"concept":"A","point":"B"}])"}, {"exam_priority.json", items}},
       {{}, {"Define photosynthesis", "7"}}},
      {"items of another type",
       {{"exam_priority.json", R"({"very_important":"Define photosynthesis"})"}},
       {}},
      {"items only", {{"exam_priority.json", items}}, {{}, {"Define photosynthesis", "7"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExamRevisionContent::read(packOf(c.files)), c.expected) << c.why;
  }
}

class PackDialogsTest : public ai_teaching_test::DialogWindowTest {
 protected:
  kit::Box& box() { return kit::BoxStore::instance().box("quiz_results"); }
  // Works only on a summary dialog, as the revision has no such line. It reads the label anew on
  // each call, so a change of language shows.
  QString scoreOf(AppDialog* d) { return d->findChild<Notice*>("summaryScore")->text(); }
  // Finds a dialog opened through the show functions, which return a task and not the dialog
  // itself.
  static AppDialog* shown() { return shownDialog<AppDialog>(); }
};

// A missing summary file doesn't keep the dialog from opening: it only leaves out the scrolling
// part.
TEST_F(PackDialogsTest, WithoutASummaryFileTheSummaryShowsTitlesScoreAndDone) {
  AppLocale::setHindi(false);
  box().put("stars_total", 12);
  QPointer<AppDialog> d = chapter_summary::open(window.get(), "Light and Shadows", packOf({}));
  ASSERT_TRUE(d);
  drainEvents();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->titleText()->text(), "🎉 What we learnt today");
  EXPECT_EQ(d->bodyText()->text(), "Light and Shadows");
  EXPECT_EQ(d->findChild<QWidget*>("summaryScroll"), nullptr);
  EXPECT_EQ(scoreOf(d), "⭐ 12 total stars");
  EXPECT_EQ(d->button(0)->text(), "Done");
  QTest::mouseClick(d->button(0), Qt::LeftButton);
  drainEvents();
  // A closed dialog may be deleted or only hidden, and the QPointer is null in the first case, so
  // both are accepted.
  EXPECT_TRUE(!d || !d->isVisible());
}

TEST_F(PackDialogsTest, TheScoreLineReadsTheDayLogWhenTheDialogOpens) {
  TeachingDayLog::addQuizResult(2, 3);
  // Replaces the 2 stars that addQuizResult has just added, so the stars in the line differ from
  // the right answers.
  box().put("stars_total", 5);
  const QString pack =
      packOf({{"chapter_summary.json",
               R"({"overview":"<b>Plants</b> make food.","learning_outcomes":["Name the parts"]})"}});
  AppLocale::setHindi(false);
  QPointer<AppDialog> d = chapter_summary::open(window.get(), "Plants", pack);
  ASSERT_TRUE(d);
  EXPECT_EQ(scoreOf(d), "Today: 2/3 quiz answers right · ⭐ 5 total stars");
  // The dialog is still open here: its score, title and button have to follow a change of language
  // without being opened again.
  AppLocale::setHindi(true);
  EXPECT_EQ(scoreOf(d), "आज: क्विज़ में 2/3 सही · ⭐ कुल 5 सितारे");
  EXPECT_EQ(d->titleText()->text(), "🎉 आज हमने क्या सीखा");
  EXPECT_EQ(d->button(0)->text(), "ठीक है");
  // Pack texts are never markup.
  AppText* overview = d->findChild<AppText*>("summaryOverview");
  ASSERT_TRUE(overview);
  // As plain text, the tags in the overview appear as typed instead of making the word bold.
  EXPECT_EQ(overview->textFormat(), Qt::PlainText);
  EXPECT_EQ(overview->text(), "<b>Plants</b> make food.");
  EXPECT_EQ(textsOf(d, "summaryOutcome"), QStringList{"Name the parts"});
  // The dialog has to stay within 680 by 620, although the window has room for more.
  EXPECT_LE(d->width(), 680);
  EXPECT_LE(d->height(), 620);
  d->close();
}

TEST_F(PackDialogsTest, ScoreLineWithNoQuizTodayInHindi) {
  // With a total of 0 the quiz part is left out. What counts is the number of questions and not of
  // right answers, so 0 out of 4 below is still shown.
  EXPECT_EQ(chapter_summary::scoreText({.stars = 12}).text(), "⭐ कुल 12 सितारे");
  AppLocale::setHindi(false);
  EXPECT_EQ(chapter_summary::scoreText({.right = 0, .stars = 0, .total = 4}).text(),
            "Today: 0/4 quiz answers right · ⭐ 0 total stars");
}

// The button under the dialog counts the clicks that get through. Both dialogs go through the same
// steps in turn, and the count has to stay 0 until they are gone.
TEST_F(PackDialogsTest, ATapOutsideClosesEitherDialogAndGoesNoFurther) {
  auto* below = new QPushButton("below", window.get());
  below->setGeometry(0, 0, 200, 60);
  below->show();
  int clicks = 0;
  QObject::connect(below, &QPushButton::clicked, [&clicks] { ++clicks; });
  for (int which = 0; which < 2; ++which) {
    auto task = which == 0 ? showChapterSummary(window.get(), "Plants", packOf({}))
                           : showExamRevision(window.get(), "Plants", packOf({}));
    drainEvents();
    ASSERT_TRUE(shown()) << which;
    // Shrinks the window from 1280 by 720 while the first dialog is open. The point (990, 690)
    // below lies just inside the new corner, and (20, 20) lies over the button.
    window->resize(1000, 700);  // the barrier follows its window
    drainEvents();
    // What a tap anywhere on the window reaches: the barrier over all of it, not the button.
    for (const QPoint at : {QPoint(990, 690), QPoint(20, 20)}) {
      ASSERT_TRUE(window->childAt(at)) << which;
      EXPECT_EQ(window->childAt(at)->objectName(), "packDialogBarrier") << which;
    }
    QWidget* barrier = window->childAt(QPoint(20, 20));
    // mouseClick takes a position in the widget's own coordinates, so the window's point is mapped
    // to the barrier first.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(window.get(), QPoint(20, 20)));
    // The task ends only once the dialog has closed, so getting past this line shows that the tap
    // closed it.
    lumora::test::await(std::move(task));
    drainEvents();
    EXPECT_EQ(shown(), nullptr) << which;
    // The barrier may be gone or just hidden. If it stayed visible, it would go on catching the
    // taps meant for the window.
    QWidget* left = window->findChild<QWidget*>("packDialogBarrier");
    EXPECT_TRUE(!left || !left->isVisible()) << which;
  }
  EXPECT_EQ(clicks, 0);
  // With the dialogs gone, the window takes taps again.
  EXPECT_EQ(window->childAt(QPoint(20, 20)), below);
  QTest::mouseClick(below, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

// Each task is awaited before the next dialog opens, so shown() can't pick up the earlier one.
TEST_F(PackDialogsTest, EscapeAndDoneCloseTheDialogs) {
  auto summary = showChapterSummary(window.get(), "Plants", packOf({}));
  drainEvents();
  ASSERT_TRUE(shown());
  QTest::keyClick(shown(), Qt::Key_Escape);
  lumora::test::await(std::move(summary));
  auto revision = showExamRevision(window.get(), "Plants", packOf({}));
  drainEvents();
  ASSERT_TRUE(shown());
  QTest::mouseClick(shown()->button(0), Qt::LeftButton);
  lumora::test::await(std::move(revision));
  drainEvents();
  EXPECT_EQ(shown(), nullptr);
}

// The second point has no concept, yet its card keeps an empty label, so the two lists of texts
// stay in step. The blank item gets no row.
TEST_F(PackDialogsTest, TheRevisionShowsPointCardsThenTheVeryImportantItems) {
  AppLocale::setHindi(false);
  const QString pack = packOf(
      {{"revision_engine.json",
        R"({"points":[{"concept":"Light","point":"Light travels in straight lines."},{"point":"Shadows form behind opaque objects."}]})"},
       {"exam_priority.json", R"({"very_important":["Define a shadow","  "]})"}});
  QPointer<AppDialog> d = exam_revision::open(window.get(), "Light and Shadows", pack);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->titleText()->text(), "📝 Board Exam Revision");
  EXPECT_EQ(d->bodyText()->text(), "Light and Shadows");
  EXPECT_EQ(textsOf(d, "revisionConcept"), (QStringList{"Light", ""}));
  EXPECT_EQ(textsOf(d, "revisionText"),
            (QStringList{"Light travels in straight lines.", "Shadows form behind opaque objects."}));
  auto* heading = d->findChild<BrandText*>("revisionPriorityHeading");
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->text(), "⭐ Very important for the board exam");
  EXPECT_EQ(textsOf(d, "revisionPriorityText"), QStringList{"Define a shadow"});
  EXPECT_EQ(d->findChild<PageMessage*>("revisionEmpty"), nullptr);
  EXPECT_LE(d->width(), 720);
  EXPECT_LE(d->height(), 640);
  d->close();
}

// Points given as an object are a fault, which also leaves the item in the second file unread. The
// dialog therefore shows its empty message and no item, although the pack has one.
TEST_F(PackDialogsTest, PointsThatAreNotAListLeaveTheRevisionEmptyEvenWithItems) {
  const QString pack = packOf({{"revision_engine.json", R"({"points":{"concept":"Light"}})"},
                               {"exam_priority.json", R"({"very_important":["Define a shadow"]})"}});
  QPointer<AppDialog> d = exam_revision::open(window.get(), "Light", pack);
  ASSERT_TRUE(d);
  auto* empty = d->findChild<PageMessage*>("revisionEmpty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->text(), "इस अध्याय की रिवीज़न सामग्री अभी नहीं बनी है।");
  AppLocale::setHindi(false);
  // The message follows the language while the dialog is open.
  EXPECT_EQ(empty->text(), "Revision content not generated yet.");
  EXPECT_TRUE(textsOf(d, "revisionPriorityText").isEmpty());
  d->close();
}

// With no widget to open over, the open functions return null, and the tasks of the show functions
// still end, so a caller that awaits them doesn't hang.
TEST_F(PackDialogsTest, WithoutAViewNothingOpens) {
  EXPECT_EQ(chapter_summary::open(nullptr, "Plants", packOf({})), nullptr);
  EXPECT_EQ(exam_revision::open(nullptr, "Plants", packOf({})), nullptr);
  lumora::test::await(showChapterSummary(nullptr, "Plants", QString()));
  lumora::test::await(showExamRevision(nullptr, "Plants", QString()));
}

}  // namespace
