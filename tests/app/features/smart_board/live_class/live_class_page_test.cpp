// The live class page on a clock the test drives, over a stored week of Thursday 5 March 2026: what it
// shows in each mode, the hand-over to the AI and its end with the period, the resume positions and the
// lesson it records, the banner, the quick test and the end of a chapter.
#include "core/lesson_sync/unified_lesson_notifier.h"
#include "core/routing/presentation/app_screens.h"
#include "features/smart_board/presentation/pages/live_class/live_class_page.h"
#include "features/smart_board/presentation/pages/live_class/live_message_view.h"
#include "features/smart_board/presentation/pages/live_class/period_test_view.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "features/smart_board/session/video_position_providers.h"
#include "features/timetable/data/live_class_providers.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "shared/widgets/answer_choice.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/plain_surface.h"
#include "support/content_pages_device.h"

#include "../../timetable/timed_period.h"

#include <QAbstractButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

using lumora::test::drainEvents;
using namespace std::chrono_literals;

namespace {

using LiveClassInk::bannerCalm;
using LiveClassInk::bannerEnding;

// The three options are fixed, so correct must be 0, 1 or 2. The quick test below counts on
// exactly three when it wraps its second tap and checks the marks.
QuizQuestion liveQuestion(const char* text, int correct) {
  return QuizQuestion{
      .question = QString::fromUtf8(text), .options = {"A1", "B1", "C1"}, .correctIndex = correct};
}

// Fixture for the page on a fake clock. A test stores the week, makes chapters, hands them to
// setScanned() and then calls open(), since the page picks its view from what is stored at that
// moment. After that the test moves time with advanceTo() and reads the page through part(),
// text() and fakePlayer(), which look up the current view or player on each call because both can
// be replaced during a test.
class LiveClassPageTest : public lumora::test::ContentPagesDevice {
 protected:
  void SetUp() override {
    ContentPagesDevice::SetUp();
    // The expected texts are English. A test that ends in Hindi leaves the language switched, so
    // it is set again before each test.
    AppLocale::setHindi(false);
    // 09:20 lies inside Maths (09:05-09:50) with 30 minutes left, well before the banner turns red
    // or a quick test is due. Tests that need another moment set it before open().
    setTime(9, 20);
  }
  void TearDown() override {
    // The page was built on the container, so it has to go before the base class takes its own
    // things down.
    m_page.reset();
    ContentPagesDevice::TearDown();
  }

  // Puts the clock at a time of the stored day outright. The tests use it before the page is open;
  // once a page is showing they use advanceTo(), which passes through the time between.
  void setTime(int hour, int minute, int second = 0) {
    fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 5, hour, minute, second).toUtcMicros());
  }
  // Moves the clock on (the class clock ticks every 30 s) and lets the page follow.
  void advanceTo(int hour, int minute, int second = 0) {
    // Both values are in microseconds and the step is in milliseconds: from 09:20 to 09:30 is
    // 600,000,000 us, so 600,000 ms. The target must not lie before the present fake time; the
    // same time gives a step of zero, which some tables below rely on.
    const qint64 target = kit::LocalDateTime(2026, 3, 5, hour, minute, second).toUtcMicros();
    fake.clock.advance(std::chrono::milliseconds((target - fake.clock.nowMicros()) / 1000));
    drainEvents();
  }
  // Thursday's periods of Class_8: Maths 09:05-09:50, then Science 09:50-10:35.
  void storeWeek(const QString& mathsTeacher, const QString& scienceTeacher = "Mrs Rao") {
    // The two periods share the 09:50 boundary, so a test can step from one teacher to the next
    // without a gap between them.
    Period maths = lumora::test::timedPeriod(1, "Maths", 9, 5, 9, 50);
    maths.teacherName = mathsTeacher;
    Period science = lumora::test::timedPeriod(2, "Science", 9, 50, 10, 35);
    science.teacherName = scienceTeacher;
    WeeklyTimetable week{.className = "Class_8"};
    // Day index 3 is Thursday, with Monday as 0. It has to agree with the date in setTime(), or
    // the page would find no period.
    week.schedule.set(3, {maths, science});
    // Written under the notifier's own key and in its JSON form, so the page loads it as it would
    // a real timetable. It must be stored before open().
    settings().put(TimetableNotifier::storageKey("school_001", "Class_8"),
                   QString::fromUtf8(kit::compactJson(week.toJson())));
  }
  // Makes the folder and its video files and returns the description; the page learns of the
  // chapter when the test passes it to setScanned(). Without questions the chapter has no quick
  // test, which is the default here.
  ChapterContent chapter(const QString& subject, const QString& name, int parts = 1,
                         QList<QuizQuestion> questions = {}) {
    const QString folder = lumora::test::freshDir("content/Class_8/" + subject + "/" + name);
    ChapterContent c{"Class_8", subject, name, folder, {}};
    // Parts are numbered from 1 and listed in playing order: parts = 2 gives part1.mp4, then
    // part2.mp4.
    for (int i = 1; i <= parts; ++i) c.videoParts << writeFile(folder + QStringLiteral("/part%1.mp4").arg(i));
    c.questions = std::move(questions);
    return c;
  }
  // The fixture keeps ownership, so the returned pointer is good until the page is reset or opened
  // again. Draining the events lets the work queued by the first showing finish before the test
  // looks.
  LiveClassPage* open() {
    m_page = std::make_unique<LiveClassPage>(*container);
    m_page->resize(1280, 720);
    m_page->show();
    drainEvents();
    return m_page.get();
  }
  // Within the view shown now: a view that was replaced is deleted later and still found in the page.
  template <class W = QWidget>
  W* part(const char* name) const {
    QWidget* view = m_page->view();
    return view ? view->findChild<W*>(QString::fromLatin1(name)) : nullptr;
  }
  QString text(const char* name) const {
    auto* label = part<AppText>(name);
    // A label that is not in the view gives "(none)", so a wrong view shows up as a readable
    // mismatch instead of a null access.
    return label ? label->text() : QStringLiteral("(none)");
  }
  lumora::test::FakeMediaPlayer* fakePlayer() const {
    OfflineVideoPlayer* player = m_page->player();
    // Null when the view has no player. The cast relies on the media player here being the fake
    // one, whose seeks and finish() the tests use.
    return player ? static_cast<lumora::test::FakeMediaPlayer*>(player->mediaPlayer()) : nullptr;
  }
  bool overrideSet() { return read(manualAiOverrideProvider).state(); }
  QVariant stored(const QString& key) { return settings().get(key); }

  // Declared before the page, so it is destroyed after it and the page does not outlive the clock
  // it runs on.
  kit::ScopedFakeClock fake;
  std::unique_ptr<LiveClassPage> m_page;
};

// Both periods have human teachers here, so a lesson can appear only through the override. The
// test follows it through one life: cleared on opening, set by the button, kept during Maths and
// cleared again when Science begins.
TEST_F(LiveClassPageTest, AnOverrideFromBeforeEndsAtOnceAndTheHandOverLastsUntilThePeriodChanges) {
  storeWeek("Mr Iyer", "Mrs Rao");
  const ChapterContent maths = chapter("Maths", "Chapter_1_Numbers");
  const ChapterContent science = chapter("Science", "Chapter_1_Food");
  // A resume point of 40 s that must stay unused while the human teacher has the period, and must
  // reach the player as a seek to 40 after the hand-over.
  settings().put("playback_pos_" + maths.id(), 40);
  setScanned({maths, science});
  read(manualAiOverrideProvider).setState(true);  // left set by an earlier visit

  LiveClassPage* page = open();
  EXPECT_FALSE(overrideSet());
  EXPECT_EQ(page->shownView(), "humanTeacher");
  EXPECT_EQ(text("humanTeacherTitle"), "A teacher has this period");
  EXPECT_EQ(text("humanTeacherMessage"), "Maths is taught by Mr Iyer this period");
  // The chapter of that first frame went before it was shown: nothing was handed over for it.
  EXPECT_EQ(read(videoInitialPositionProvider).state(), 0);
  EXPECT_EQ(read(unifiedLessonProvider).state(), std::nullopt);
  EXPECT_EQ(page->player(), nullptr);

  // The button sets the override, and in the same round of events the page moves to the Maths
  // chapter, creates its player and records the lesson.
  part<AppButton>("letAiTeachButton")->button()->click();
  drainEvents();
  EXPECT_TRUE(overrideSet());
  EXPECT_EQ(page->shownView(), "live_" + maths.id());
  ASSERT_NE(page->player(), nullptr);
  EXPECT_EQ(fakePlayer()->seeks, QList<double>{40});
  ASSERT_TRUE(read(unifiedLessonProvider).state().has_value());
  EXPECT_EQ(read(unifiedLessonProvider).state()->subject, "Maths");

  // Still this period: the override holds across the clock's ticks.
  advanceTo(9, 49);
  EXPECT_TRUE(overrideSet());
  EXPECT_EQ(page->shownView(), "live_" + maths.id());

  // The next period of the class: the override ends and its own teacher has it.
  advanceTo(9, 50, 30);
  // 09:50:30 is half a minute into Science, so at least one 30 s tick has come after the boundary
  // and the page has seen the change of period.
  EXPECT_FALSE(overrideSet());
  EXPECT_EQ(page->shownView(), "humanTeacher");
  EXPECT_EQ(text("humanTeacherMessage"), "Science is taught by Mrs Rao this period");
}

TEST_F(LiveClassPageTest, ANewChapterHandsItsPositionToItsPlayerAndRecordsTheLesson) {
  storeWeek("AI Teacher");
  const ChapterContent fractions = chapter("Maths", "Chapter_3_Fractions");
  settings().put("playback_pos_" + fractions.id(), 42);
  setScanned({fractions});
  // Collects each change of the initial position, since its end value alone would not show that 42
  // had passed through.
  QList<qint64> handed;
  // The listener is registered with this object and writes to handed by reference. Declared after
  // handed, it is destroyed first.
  QObject context;
  container->listen(videoInitialPositionProvider, &context,
                    [&] { handed << read(videoInitialPositionProvider).state(); });

  LiveClassPage* page = open();
  EXPECT_EQ(page->shownView(), "live_" + fractions.id());
  ASSERT_NE(page->player(), nullptr);
  // The stored 42 is set for the new player and then put back to 0, so it does not linger for a
  // later chapter's player. The seek below shows that the player took it in between.
  EXPECT_EQ(handed, (QList<qint64>{42, 0}));
  EXPECT_EQ(fakePlayer()->seeks, QList<double>{42});
  EXPECT_FALSE(page->player()->isStarted());  // the teacher starts it
  const std::optional<UnifiedLesson> lesson = read(unifiedLessonProvider).state();
  ASSERT_TRUE(lesson.has_value());
  EXPECT_EQ(lesson->classLabel, "Class_8");
  EXPECT_EQ(lesson->subject, "Maths");
  // The number comes from the chapter's name: Chapter_3_Fractions gives 3.
  EXPECT_EQ(lesson->chapterNo, 3);
  EXPECT_EQ(lesson->mode, "auto");
  EXPECT_EQ(page->classChip()->text(), "Class 8");
  // The player has no steps to other chapters, only the done control.
  EXPECT_EQ(page->player()->findChild<QAbstractButton*>("videoNext"), nullptr);
  EXPECT_EQ(page->player()->findChild<QAbstractButton*>("videoPrevious"), nullptr);
  EXPECT_NE(page->player()->findChild<QAbstractButton*>("videoDone"), nullptr);

  // The clock's ticks leave the same chapter's player in place.
  OfflineVideoPlayer* first = page->player();
  // Ten minutes are twenty ticks. A page that rebuilt its view on a tick would give another player
  // pointer and a second 42, 0 pair, and the video would start over.
  advanceTo(9, 30);
  EXPECT_EQ(page->player(), first);
  EXPECT_EQ(handed, (QList<qint64>{42, 0}));
}

// The chapter has questions so that the same page can pass through teaching, testing and a human
// teacher's period, with a position reported in each.
TEST_F(LiveClassPageTest, PositionsAreKeptOnlyWhileTeachingAndAboveZero) {
  storeWeek("AI Teacher", "Mrs Rao");
  const ChapterContent light =
      chapter("Maths", "Chapter_2_Shapes", 1,
              {liveQuestion("One?", 0), liveQuestion("Two?", 1), liveQuestion("Three?", 2)});
  setScanned({light});
  const QString key = "playback_pos_" + light.id();
  LiveClassPage* page = open();
  ASSERT_EQ(page->resolution().mode, LiveClassMode::teaching);

  struct Report {
    const char* name;
    int hour, minute, second;
    LiveClassMode mode;
    qint64 seconds;
    // An invalid QVariant equals what the store returns for a key it does not hold, so it checks
    // that nothing was written.
    QVariant stored;  // invalid: absent
    QString from = {};  // the reporting player's video key; empty: the live player's
  };
  // The rows build on each other on one open page. The third stores 95, and the last two must
  // still find 95 after reporting 120 and 130. Their times must not run backwards, because the
  // clock only moves forward.
  const Report reports[] = {
      {"zero while teaching", 9, 20, 0, LiveClassMode::teaching, 0, {}},
      {"another player's while teaching", 9, 20, 0, LiveClassMode::teaching, 40, {}, "Class_8_Science_Other"},
      {"95 while teaching", 9, 20, 0, LiveClassMode::teaching, 95, 95},
      {"while testing", 9, 45, 30, LiveClassMode::testing, 120, 95},
      {"in a human teacher's period", 9, 50, 30, LiveClassMode::humanTeacher, 130, 95},
  };
  for (const Report& r : reports) {
    SCOPED_TRACE(r.name);
    advanceTo(r.hour, r.minute, r.second);
    ASSERT_EQ(page->resolution().mode, r.mode);
    // Stands in for the player's own report: the video key and the seconds reached. An empty from
    // is replaced by the live chapter's id.
    read(videoResumePositionProvider).setState({r.from.isEmpty() ? light.id() : r.from, r.seconds});
    drainEvents();
    EXPECT_EQ(stored(key), r.stored);
  }
  // Looks over the whole store by prefix, so a position written under the other player's key would
  // show up here as a second entry.
  QStringList positions = settings().keys().filter(QStringLiteral("playback_pos_"));
  EXPECT_EQ(positions, QStringList{key});
}

TEST_F(LiveClassPageTest, TheBannerTurnsRedInTheLastSevenMinutesAndAChapterWithoutQuestionsNeverTests) {
  storeWeek("AI Teacher");
  const ChapterContent numbers = chapter("Maths", "Chapter_3_Fractions");
  setScanned({numbers});
  // Eight minutes before the end at 09:50, one minute short of the red banner.
  setTime(9, 42);
  LiveClassPage* page = open();
  EXPECT_EQ(text("periodBannerTitle"), "Maths  •  Chapter 3 Fractions");
  EXPECT_EQ(text("periodBannerTimes"), "09:05–09:50  •  Class 8");
  EXPECT_EQ(text("subjectFooterNote"), "Auto-teaching in progress.");
  EXPECT_EQ(part("aiExaminerButton"), nullptr);

  struct Step {
    int minute;
    QString minutes;
    QRgb fill;
  };
  // The limit belongs to the red side: 09:42 leaves 8 minutes and is calm, 09:43 leaves 7 and is
  // red. 09:47 lies within the last five minutes, where a chapter with questions would be in its
  // test; this one must still show the live view.
  const Step steps[] = {
      {42, "8 min left", bannerCalm}, {43, "7 min left", bannerEnding}, {47, "3 min left", bannerEnding}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.minute);
    advanceTo(9, s.minute);
    EXPECT_EQ(page->shownView(), "live_" + numbers.id());
    EXPECT_EQ(text("periodBannerMinutes"), s.minutes);
    EXPECT_EQ(part<PlainSurface>("periodBanner")->fill(), s.fill);
  }
  // No time passes here, so the texts change through the language switch alone, on the page
  // already open, and the minutes stay at 3.
  AppLocale::setHindi(true);
  EXPECT_EQ(text("periodBannerMinutes"), "3 मिनट बाकी");
  EXPECT_EQ(text("subjectFooterNote"), "स्वतः शिक्षण जारी है।");
}

// Opens at 09:40 while the lesson runs, then crosses into the last five minutes, so the test view
// comes from the page's own change of mode.
TEST_F(LiveClassPageTest, AThreeQuestionTestCountsEachFirstAnswerAndShowsTheScore) {
  storeWeek("AI Teacher");
  const ChapterContent shapes =
      chapter("Maths", "Chapter_2_Shapes", 1,
              {liveQuestion("One?", 0), liveQuestion("Two?", 1), liveQuestion("Three?", 2)});
  setScanned({shapes});
  setTime(9, 40);
  LiveClassPage* page = open();
  EXPECT_EQ(text("subjectFooterNote"), "A short test will start in the last 5 minutes.");

  // Four and a half minutes are left, just past the start of the testing time at 09:45.
  advanceTo(9, 45, 30);
  ASSERT_EQ(page->shownView(), "test_" + shapes.id());
  auto* test = qobject_cast<PeriodTestView*>(page->view());
  ASSERT_NE(test, nullptr);

  struct Answer {
    QString progress;
    QString question;
    int choose;
    QString button;
    int scoreAfter;
  };
  // One right, one wrong, one right. The second answer picks option 2 where 1 is correct, so the
  // score goes 1, 1, 2. The last question's button reads Finish.
  const Answer answers[] = {{"Quick Test  •  1/3", "One?", 0, "Next", 1},
                            {"Quick Test  •  2/3", "Two?", 2, "Next", 1},
                            {"Quick Test  •  3/3", "Three?", 2, "Finish", 2}};
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.progress.toStdString());
    EXPECT_EQ(test->progressText(), a.progress);
    EXPECT_EQ(text("periodTestQuestion"), a.question);
    // The way on stays hidden until an option is chosen, so a question cannot be skipped.
    EXPECT_FALSE(test->advanceButton()->isVisible());
    test->options().at(a.choose)->click();
    // The neighbouring option, wrapping at the end: after choosing 2 it taps (2 + 1) % 3 = 0. The
    // score and the selection checked below must still be those of the first tap.
    test->options().at((a.choose + 1) % 3)->click();  // a second tap is not taken
    EXPECT_EQ(test->score(), a.scoreAfter);
    EXPECT_EQ(test->selected(), a.choose);
    ASSERT_TRUE(test->advanceButton()->isVisible());
    EXPECT_EQ(test->advanceButton()->button()->label(), a.button);
    // Read before the advance button is clicked, while questionIndex() still names the question on
    // show.
    const int correct = shapes.questions.at(test->questionIndex()).correctIndex;
    for (int i = 0; i < 3; ++i) {
      // The correct option is marked right whether or not it was chosen, so that case comes first.
      // In the second question option 1 is right, option 2 is wrong and option 0 stays unmarked.
      const AnswerMark want = i == correct    ? AnswerMark::right
                              : i == a.choose ? AnswerMark::wrong
                                              : AnswerMark::none;
      EXPECT_EQ(test->options().at(i)->mark(), want) << i;
    }
    // The clock's ticks keep the test where it is.
    fake.clock.advance(30s);
    drainEvents();
    // The same view object after a tick means the answers so far are kept. The three steps of 30 s
    // end at 09:47:00, still inside the period.
    ASSERT_EQ(page->view(), test);
    test->advanceButton()->button()->click();
  }
  EXPECT_TRUE(test->isFinished());
  auto* score = qobject_cast<LiveMessageView*>(test->scoreView());
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->titleText(), "Test complete");
  EXPECT_EQ(score->messageText(), "Score: 2 / 3");
  AppLocale::setHindi(true);
  EXPECT_EQ(score->messageText(), "अंक: 2 / 3");
}

TEST_F(LiveClassPageTest, TheExaminerIsOfferedForAChapterWithQuestionsOnceItsScreenExists) {
  storeWeek("AI Teacher");
  setScanned({chapter("Maths", "Chapter_2_Shapes", 1, {liveQuestion("One?", 0)})});
  // The examiner button depends on its screen being there, so the check answers yes for each path
  // while the page is built.
  ScreenEntries::setCheck([](const QString&) { return true; });
  std::vector<kit::Route> routes;
  // The router builds the page here and m_page stays empty, so part() and text() cannot be used;
  // the button is looked up in the page's own view.
  routes.push_back(kit::Route{.path = "/live_class", .builder = [this](const kit::RouterState&) {
                                return new LiveClassPage(*container);
                              }});
  openRouter(std::move(routes), {"/oral_exam"}, "/live_class");
  auto* page = qobject_cast<LiveClassPage*>(router->currentPage());
  ASSERT_NE(page, nullptr);
  auto* examiner = page->view()->findChild<AppButton*>("aiExaminerButton");
  // The check is set on the class, not on this page, and would carry over into later tests. It is
  // put back before the assertion below, which leaves the test when it fails.
  ScreenEntries::setCheck({});
  ASSERT_NE(examiner, nullptr);
  examiner->button()->click();
  drainEvents();
  EXPECT_EQ(location(), "/oral_exam");
}

TEST_F(LiveClassPageTest, TheEndOfTheLastPartFinishesTheChapterAndTheNextOneStartsInTheSamePeriod) {
  storeWeek("AI Teacher");
  const ChapterContent one = chapter("Maths", "Chapter_1_Numbers", 2);
  const ChapterContent two = chapter("Maths", "Chapter_2_Shapes");
  // Given in reverse order, so opening on chapter 1 shows that the page orders the chapters
  // itself.
  setScanned({two, one});
  LiveClassPage* page = open();
  ASSERT_EQ(page->shownView(), "live_" + one.id());
  OfflineVideoPlayer* player = page->player();
  ASSERT_NE(player, nullptr);
  player->startFromVeil();
  // The end of a part that is not the last stays within the player: same object, part index 1, and
  // no done mark for the chapter yet.
  fakePlayer()->finish();  // the first part: the second follows on
  drainEvents();
  EXPECT_EQ(page->player(), player);
  EXPECT_EQ(player->partIndex(), 1);
  EXPECT_FALSE(stored("chapter_done_" + one.id()).isValid());

  // The second part is the last, so this end marks the chapter done, shows the message and brings
  // up the next chapter with a new player and a new lesson record.
  fakePlayer()->finish();
  drainEvents();
  EXPECT_EQ(stored("chapter_done_" + one.id()), QVariant(true));
  AppSnackBar* snack = AppSnackBar::current(page);
  ASSERT_NE(snack, nullptr);
  EXPECT_EQ(snack->text(), "✅ Chapter complete — next chapter ready tomorrow");
  EXPECT_EQ(page->shownView(), "live_" + two.id());
  ASSERT_NE(page->player(), nullptr);
  EXPECT_EQ(page->player()->chapter()->id(), two.id());
  ASSERT_TRUE(read(unifiedLessonProvider).state().has_value());
  EXPECT_EQ(read(unifiedLessonProvider).state()->chapterNo, 2);

  // The teacher's done control finishes a chapter without the message.
  settings().put("playback_pos_" + two.id(), 12);
  // Finishing through the control marks the chapter done and removes its stored position of 12, so
  // it would not resume near an old point.
  page->player()->findChild<QAbstractButton*>("videoDone")->click();
  drainEvents();
  EXPECT_EQ(stored("chapter_done_" + two.id()), QVariant(true));
  EXPECT_FALSE(stored("playback_pos_" + two.id()).isValid());
  // The earlier message may still be up or may have gone; what must not happen is a new one.
  EXPECT_TRUE(AppSnackBar::current(page) == snack || AppSnackBar::current(page) == nullptr);
  // Every chapter finished: the last one stays on.
  EXPECT_EQ(page->shownView(), "live_" + two.id());
}

TEST_F(LiveClassPageTest, WithoutALessonToPlayItSaysWhy) {
  struct Case {
    const char* name;
    QString mathsTeacher;
    int hour, minute;
    bool withChapters;
    QString className;
    QString view;
    QString title;
    QString message;
  };
  // Each row takes away one thing a lesson needs: a running period, a timetable for the class, a
  // video, or a teacher's name. The name of two spaces counts as no teacher.
  const QList<Case> cases{
      {"between periods", "AI Teacher", 8, 30, true, "Class_8", "idle", "No class right now",
       "No class period right now"},
      {"another class's week", "AI Teacher", 9, 20, true, "Class_9", "idle", "No class right now",
       "No timetable set for this class"},
      {"no video", "AI Teacher", 9, 20, false, "Class_8", "noContent", "No video for this period",
       "No Maths video found for Class_8"},
      {"nobody assigned", "  ", 9, 20, true, "Class_8", "humanTeacher", "A teacher has this period",
       "This period has no teacher assigned yet — mark it \"AI Teacher\" in the timetable to let AI teach "
       "it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old page goes before restart(), as it was built on the container. Language, week, time,
    // chapters and class are then set afresh, before open() reads them.
    m_page.reset();
    restart();
    AppLocale::setHindi(false);
    storeWeek(c.mathsTeacher);
    setTime(c.hour, c.minute);
    setScanned(c.withChapters ? QList<ChapterContent>{chapter("Maths", "Chapter_1_Numbers")}
                              : QList<ChapterContent>{});
    read(liveClassNameProvider).setState(c.className);
    LiveClassPage* page = open();
    EXPECT_EQ(page->shownView(), c.view);
    // The human teacher's view names its labels differently from the plain message view used by
    // the other cases.
    if (c.view == "humanTeacher") {
      EXPECT_EQ(text("humanTeacherTitle"), c.title);
      EXPECT_EQ(text("humanTeacherMessage"), c.message);
    } else {
      EXPECT_EQ(text("liveMessageTitle"), c.title);
      EXPECT_EQ(text("liveMessageText"), c.message);
    }
    // replace() changes the string in place and the case is const, so it works on a copy.
    EXPECT_EQ(page->classChip()->text(), QString(c.className).replace('_', ' '));
    EXPECT_EQ(page->player(), nullptr);
  }
  // The page of the last case is still open, in the human teacher's view, and takes the new
  // language without being reopened.
  AppLocale::setHindi(true);
  EXPECT_EQ(text("humanTeacherTitle"), "यह पीरियड टीचर का है");
}

}  // namespace
