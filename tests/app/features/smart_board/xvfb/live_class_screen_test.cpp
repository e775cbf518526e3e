// The live class page in each of its views, in a router (for the app bar) on a fixed clock, with the
// real media engine drawing the chapter's video, for a person to look at.
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/smart_board/presentation/pages/live_class/live_class_page.h"
#include "features/smart_board/presentation/pages/live_class/period_test_view.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "shared/widgets/answer_choice.h"
#include "support/screen_shots.h"
#include "support/screen_video_device.h"

#include "../../timetable/timed_period.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using lumora::test::drainEvents;
using lumora::test::spinUntil;

namespace {

// Opens the page once for each view, in a freshly restarted program, so that nothing from the
// previous view carries over. The view shown follows from the stored week, the fixed time and the
// scan state, which show() sets before the page is built.
class LiveClassScreenTest : public lumora::test::ScreenVideoDevice {
 protected:
  // The inputs that select a view; name only labels the trace and the picture, apart from the
  // "teaching" prefix, which the test also reads.
  struct View {
    const char* name;
    QString mathsTeacher;
    int hour, minute;
    bool withChapter;
  };

  // A program of its own for `view`: its week, its time and its chapters, the page pushed in a window.
  LiveClassPage* show(const View& view, const ChapterContent& chapter, QSize size) {
    // Must come first: the settings, clock and scan state written below are meant for the
    // restarted program.
    restart();
    Period maths = lumora::test::timedPeriod(1, "Maths", 9, 5, 9, 50);
    maths.teacherName = view.mathsTeacher;
    WeeklyTimetable week{.className = "Class_8"};
    // Day 3 has to agree with the date set on the clock below. 5 March 2026 is a Thursday, which
    // is 3 when Monday is 0.
    week.schedule.set(3, {maths});
    settings().put(TimetableNotifier::storageKey("school_001", "Class_8"),
                   QString::fromUtf8(kit::compactJson(week.toJson())));
    fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 5, view.hour, view.minute).toUtcMicros());
    // Puts a finished scan in place directly. An empty list with status done means "nothing
    // found", not "still looking", which the no_content view needs.
    read(contentScanProvider)
        .setState(ScanState{ScanStatus::done,
                            view.withChapter ? QList<ChapterContent>{chapter} : QList<ChapterContent>{}});
    // The cast gives null if another page was opened, and the test asserts on that.
    return qobject_cast<LiveClassPage*>(routed.open(
        "/live_class", [this](const kit::RouterState&) -> QWidget* { return new LiveClassPage(*container); },
        size));
  }

  kit::ScopedFakeClock fake;
};

TEST_F(LiveClassScreenTest, EveryViewInBothLanguagesAndBothModes) {
  const QString folder = lumora::test::freshDir("content/Class_8/Maths/Chapter_3_Fractions");
  const QString clip = lumora::test::makeScreenClip(folder + "/1.mp4", "testsrc2");
  ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
  ChapterContent chapter{"Class_8", "Maths", "Chapter_3_Fractions", folder, {clip}};
  // The test clicks option index 2, which is wrong for both questions (their correct indexes are 0
  // and 1), and both have at least three options.
  chapter.questions = {
      QuizQuestion{.question = "Which fraction is the largest?",
                   .options = {"1/2", "1/3", "1/4", "1/5"},
                   .correctIndex = 0},
      QuizQuestion{.question = "What is 1/2 + 1/4?", .options = {"2/6", "3/4", "1/8"}, .correctIndex = 1},
  };
  // The period runs from 9:05 to 9:50. 9:20 is well inside it, 9:44 leaves six minutes and 9:46
  // leaves four, which is on the test's side of the switch. 8:30 is before the period, and any
  // teacher name other than "AI Teacher" gives the human_teacher view.
  const View views[] = {
      {"teaching", "AI Teacher", 9, 20, true},    {"teaching_ending", "AI Teacher", 9, 44, true},
      {"testing", "AI Teacher", 9, 46, true},     {"human_teacher", "Mrs Rao", 9, 20, true},
      {"no_content", "AI Teacher", 9, 20, false}, {"idle", "AI Teacher", 8, 30, true},
  };
  lumora::test::forEachScreenShot([&](const lumora::test::ScreenShot& shot) {
    for (const View& view : views) {
      SCOPED_TRACE(view.name);
      LiveClassPage* page = show(view, chapter, shot.windowSize());
      ASSERT_NE(page, nullptr);
      // Covers both "teaching" and "teaching_ending". The picture must wait until video frames
      // really reach the page.
      if (QString(view.name).startsWith("teaching")) {
        ASSERT_TRUE(spinUntil([&] { return page->player() != nullptr; }, 5000));
        ASSERT_TRUE(lumora::test::playsIntoPicture(*page->player(), *page));
      }
      // The cast is null in the other views, so the click happens only where there is a test.
      if (auto* test = qobject_cast<PeriodTestView*>(page->view())) {
        test->options().at(2)->click();                                                // a wrong answer
        // The fake clock does not run by itself, so it is moved 20 ms past the end of the blend;
        // otherwise the picture would catch the marking half done.
        fake.clock.advance(std::chrono::milliseconds(AnswerChoice::kMarkingMs + 20));  // the marking's blend
      }
      drainEvents(20);
      EXPECT_FALSE(lumora::test::savePicture(
                       *routed.window(), QString("smart_board/live_class_") + view.name + "_" + shot.suffix())
                       .isEmpty());
    }
  });
}

}  // namespace
