// The teaching analytics route, and pictures of the quiz, the summary, the revision and the analytics
// page for a person to look at (set LUMORA_SCREENS_DIR to keep them), in both languages and both display
// modes.
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "features/ai_teaching/presentation/ai_teaching_analytics_page.h"
#include "features/ai_teaching/presentation/chapter_summary_dialog.h"
#include "features/ai_teaching/presentation/concept_quiz_dialog.h"
#include "features/ai_teaching/presentation/exam_revision_dialog.h"

#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/router.h"
#include "shared/widgets/action_button.h"

#include "support/app_test_device.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using lumora::test::drainEvents;
using lumora::test::savePicture;

// Five finished lessons from 4 to 7 March 2025, in two classes, so that the page has several days,
// subjects and scores to draw. They cover a Hindi title, a very long title, a score of 0 out of 3
// and two entries without pagesRead. The text holds UTF-8 bytes and so has to be read with
// fromUtf8.
const char* const kScreensLog =
    R"([{"className":"Class_8","subject":"Science","chapterTitle":"Light and Shadows","completedAt":"2025-03-07T09:00:00","minutesSpent":38,"quizCorrect":2,"quizTotal":3,"pagesRead":12},)"
    R"({"className":"Class_8","subject":"Mathematics","chapterTitle":"Fractions","completedAt":"2025-03-06T11:00:00","minutesSpent":45,"quizCorrect":3,"quizTotal":3,"pagesRead":15},)"
    R"({"className":"Class_8","subject":"हिंदी","chapterTitle":"कविता: वसंत","completedAt":"2025-03-05T10:00:00","minutesSpent":30,"quizCorrect":1,"quizTotal":3},)"
    R"({"className":"Class_7","subject":"Science","chapterTitle":"Nutrition in Plants","completedAt":"2025-03-04T10:00:00","minutesSpent":25,"quizCorrect":0,"quizTotal":3,"pagesRead":8},)"
    R"({"className":"Class_7","subject":"English","chapterTitle":"A Very Long Chapter Title About The Travels Of A Little Seed Across The Hills","completedAt":"2025-03-07T08:00:00","minutesSpent":20,"quizCorrect":2,"quizTotal":2}])";

// Writes a pack with content for both the summary and the revision, and returns its folder. The
// random part of the folder name keeps one call's files apart from another's. Some texts are in
// Hindi whatever the display language, so the pictures show both scripts together.
QString screensPack() {
  const QString folder = lumora::test::freshDir("pack-" + QUuid::createUuid().toString(QUuid::Id128));
  // Each call has its own QFile, which closes and flushes when the lambda returns, so the files
  // are complete before a dialog reads them. A file that can't be opened fails the test but
  // doesn't stop it.
  const auto write = [&folder](const char* name, const char* text) {
    QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write(
      "chapter_summary.json",
      R"({"overview":"Light travels in straight lines. Opaque objects block it and form shadows; transparent objects let it pass.",)"
      R"("learning_outcomes":["Tell luminous objects from non-luminous ones","Explain how a shadow forms","प्रकाश के सीधी रेखा में चलने का उदाहरण दें"]})");
  write(
      "revision_engine.json",
      R"({"points":[{"concept":"Rectilinear propagation","point":"Light travels in straight lines in a uniform medium."},)"
      R"({"concept":"Shadows","point":"A shadow forms where an opaque object blocks the light."},)"
      R"({"concept":"छाया","point":"छाया हमेशा प्रकाश स्रोत की विपरीत दिशा में बनती है।"}]})");
  write(
      "exam_priority.json",
      R"({"very_important":["Define a luminous object with two examples","Draw a pinhole camera and label it"]})");
  return folder;
}

// Runs the app's real routes in a window under a fake clock. A test signs in first, then calls
// startRouter, and only then uses router or window, which are null until that call.
class AiTeachingScreensTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    // The log entries and the day log depend on the date, so "today" is fixed at 10:00 on 7 March
    // 2025, an hour after the newest entry in kScreensLog.
    fake.clock.setNowMicros(kit::LocalDateTime(2025, 3, 7, 10, 0).toUtcMicros());
  }
  // The window shows the router's view and the router was built from the container, so they go in
  // that order, and the base class is torn down last. Draining in between lets pending deletions
  // run while the app is still set up.
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  void startRouter(int width, int height) {
    router = createAppRouter(*container, buildAppRoutes(*container));
    // With animations off, a picture taken after the events are drained shows the finished page
    // and not a step of a transition.
    router->setAnimationsEnabled(false);
    window = lumora::test::showInWindow(router->view(), width, height);
    drainEvents();
  }
  // Finds the analytics page whether it is the router's current page itself or sits inside another
  // widget. Gives null when there is no current page or it holds no analytics page, which is how a
  // test sees that the route was refused.
  AiTeachingAnalyticsPage* analyticsPage() const {
    QWidget* page = router->currentPage();
    if (!page) return nullptr;
    if (auto* own = qobject_cast<AiTeachingAnalyticsPage*>(page)) return own;
    return page->findChild<AiTeachingAnalyticsPage*>();
  }
  kit::Box& quizBox() { return kit::BoxStore::instance().box("quiz_results"); }

  // Declared first, so it is destroyed after the router and the window, which may still use the
  // clock.
  kit::ScopedFakeClock fake;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

// The same router serves both users, so this also checks that the role is looked at on each
// navigation and not only when the routes are built.
TEST_F(AiTeachingScreensTest, PrincipalsOpenTheAnalyticsRouteAndTeachersDoNot) {
  signInAs("principal", "head@school.in");
  startRouter(1280, 720);
  router->go("/ai_teaching_analytics");
  drainEvents(10);
  ASSERT_TRUE(analyticsPage());
  EXPECT_EQ(router->currentState().path, "/ai_teaching_analytics");
  // Nothing has been written to the lesson log here, so the page shows its empty text.
  EXPECT_TRUE(analyticsPage()->emptyText());

  // The sign-out has to finish before the teacher signs in, or the two session changes could
  // overlap.
  lumora::test::await(read(authSessionProvider).signOut());
  drainEvents(10);
  signInAs("teacher", "teacher@school.in");
  router->go("/ai_teaching_analytics");
  drainEvents(10);
  EXPECT_NE(router->currentState().path, "/ai_teaching_analytics");
  EXPECT_EQ(analyticsPage(), nullptr);
}

// Two display modes times two languages give four rounds of six pictures, and one picture of the
// empty page follows, 25 in all. Only the analytics pictures are checked to have been made; the
// others are for looking at.
TEST_F(AiTeachingScreensTest, SavesPicturesOfTheDialogsAndThePage) {
  quizBox().put(AiTeachingAnalyticsService::kLogKey, QString::fromUtf8(kScreensLog));
  TeachingDayLog::addQuizResult(2, 3);
  // Comes after addQuizResult, which itself adds 2 stars, so that the total shown is exactly 14.
  quizBox().put("stars_total", 14);
  const QString pack = screensPack();
  signInAs("principal", "head@school.in");
  struct Mode {
    const char* name;
    int width;
    int height;
  };
  const Mode modes[] = {{"standard", 1280, 720}, {"smartBoard", 1920, 1080}};
  startRouter(1280, 720);
  router->go("/ai_teaching_analytics");
  drainEvents(10);
  ASSERT_TRUE(analyticsPage());
  for (const Mode& mode : modes) {
    settings().put("ui_display_mode", QString::fromLatin1(mode.name));
    // Both the stored mode and the window size change, so the pictures show the mode at the size
    // it goes with.
    window->resize(mode.width, mode.height);
    for (bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      // Names the round in the file names and in the route, for example "standard_hi" or
      // "smartBoard_en". As it differs in each round, the address does too.
      const QString suffix = QStringLiteral("%1_%2").arg(mode.name, hindi ? "hi" : "en");
      // The page is built anew on each visit.
      router->go("/ai_teaching_analytics?visit=" + suffix);
      drainEvents(10);
      EXPECT_FALSE(savePicture(*window, "ai_teaching/analytics_" + suffix).isEmpty());

      // The call returns a task while the quiz stays open; the task is awaited only after the
      // dialog has been rejected below. Awaiting it here would wait for a quiz that nobody
      // answers.
      auto quiz = showConceptQuiz(
          window.get(), "Shadows",
          {{"What forms behind an opaque object in light?", "A shadow", "easy"},
           {"Why can we not see around a corner?", "Light travels in straight lines", "medium"}});
      drainEvents(10);
      auto* dialog = qobject_cast<QuizDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      // Three of the ten thinking seconds pass, so the picture catches the countdown at 7.
      fake.clock.advance(3s);
      drainEvents(10);
      savePicture(*dialog, "ai_teaching/quiz_thinking_" + suffix);
      // 3 s and 7 s make up the full ten, and only then does the answer button take a click.
      fake.clock.advance(7s);
      QTest::mouseClick(dialog->showAnswerButton(), Qt::LeftButton);
      drainEvents(10);
      savePicture(*dialog, "ai_teaching/quiz_revealed_" + suffix);
      dialog->reject();
      lumora::test::await(std::move(quiz));

      // A QPointer turns null if the dialog is deleted, so the variable doesn't dangle after
      // close().
      QPointer<AppDialog> summary = chapter_summary::open(window.get(), "Light and Shadows", pack);
      drainEvents(10);
      savePicture(*summary, "ai_teaching/summary_" + suffix);
      summary->close();
      QPointer<AppDialog> revision = exam_revision::open(window.get(), "Light and Shadows", pack);
      drainEvents(10);
      savePicture(*revision, "ai_teaching/revision_" + suffix);
      revision->close();
      // With no pack folder there is nothing to read, which gives the picture of the revision
      // without content.
      QPointer<AppDialog> empty = exam_revision::open(window.get(), "Light and Shadows", QString());
      drainEvents(10);
      savePicture(*empty, "ai_teaching/revision_empty_" + suffix);
      empty->close();
      drainEvents(10);
    }
  }
  // The log is removed before the new visit, since the page already built was filled from the old
  // one.
  quizBox().remove(AiTeachingAnalyticsService::kLogKey);
  settings().put("ui_display_mode", QStringLiteral("standard"));
  window->resize(1280, 720);
  // The loop ends in English, so Hindi has to be set again for this picture.
  AppLocale::setHindi(true);
  router->go("/ai_teaching_analytics?visit=empty");
  drainEvents(10);
  EXPECT_FALSE(savePicture(*window, "ai_teaching/analytics_empty_standard_hi").isEmpty());
}

}  // namespace
