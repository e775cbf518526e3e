/*
 * Saves and restores the state of a lesson on the smart board through SessionController, with a
 * fixed clock and real settings boxes. A save gathers the selected chapter, the learning flow, the
 * video position and the user into one JSON text under SessionRestoreService::kKey. A restore
 * reads that text back and either sets all the providers or returns false and changes none. The
 * tests therefore write a record or prepare the providers, call the controller, and check the
 * other side. Time matters twice: a record is good for its own calendar day, and the auto-save
 * ticks every eight seconds.
 */
#include "features/smart_board/session/session_controller.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/capture/auto_save_engine.h"
#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"

#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/smart_board/session/session_restore_service.h"
#include "features/smart_board/session/video_position_providers.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "kit/provider.h"
#include "support/app_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Its id is Class_8/Science/ followed by the name, the form the stored records refer to. The paths
// are plain text; no such files are made.
ChapterContent boardChapter(const QString& name) {
  return ChapterContent{
      "Class_8", "Science", name, "/content/Class_8/Science/" + name, {"/v/" + name + ".mp4"}};
}

class SessionControllerTest : public lumora::test::BoxesFixture {
 protected:
  // It is 10:00 local time on 5 March 2026 in every test unless the test moves the clock. "Light"
  // is scanned before "Force", which decides the chapter selected after signing out.
  void SetUp() override {
    BoxesFixture::SetUp();
    fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 5, 10, 0).toUtcMicros());
    container = std::make_unique<kit::ProviderContainer>();
    kit::ProviderContainer::setCurrent(container.get());
    container->read(contentScanProvider)
        .setState(ScanState{ScanStatus::done, {boardChapter("Light"), boardChapter("Force")}});
  }
  // The current pointer is cleared before the container it points to is destroyed, and the boxes
  // close last because the container's objects write to them.
  void TearDown() override {
    kit::ProviderContainer::setCurrent(nullptr);
    container.reset();
    BoxesFixture::TearDown();
  }

  SessionController& controller() { return container->read(sessionControllerProvider); }
  bool restore() { return controller().tryRestoreSession(); }
  QVariant stored() { return settings().get(SessionRestoreService::kKey); }
  void store(const QString& json) { settings().put(SessionRestoreService::kKey, json); }
  // Today's record of "Force" in the quiz at question 2 with the video at 95 s.
  QString record(const QString& savedAt, const QString& chapterId = "Class_8/Science/Force",
                 const QString& position = "95", const QString& phase = "quizMode") {
    // The position goes in without quotes, so "95" becomes a JSON integer and "12.5" a real
    // number. An empty savedAt drops the whole key together with its comma, giving a record
    // without a time and not one with an empty time.
    return QStringLiteral(
               R"({"chapterId":"%1","className":"Class_8","subject":"Science","chapterName":"Force",)"
               R"("videoPositionSec":%2,"learningPhase":"%3","quizIndex":2%4})")
        .arg(chapterId, position, phase, savedAt.isEmpty() ? QString() : ",\"savedAt\":\"" + savedAt + "\"");
  }
  // What a restore that changed nothing leaves: no selection, the initial flow, both positions 0.
  void expectUntouched() {
    // Covers every provider a restore writes, so a restore that fails halfway through is noticed
    // too.
    EXPECT_FALSE(container->read(selectedChapterProvider).state());
    EXPECT_EQ(container->read(learningFlowProvider).state(), LearningFlowState::initial());
    EXPECT_EQ(container->read(videoInitialPositionProvider).state(), 0);
    EXPECT_EQ(container->read(videoResumePositionProvider).state().seconds, 0);
  }

  kit::ScopedFakeClock fake;
  std::unique_ptr<kit::ProviderContainer> container;
};

// The record is from 08:15 of the same day. Its chapter counts as chosen explicitly, as if the
// teacher had picked it, and the 95 s reach both the start position and the resume position.
TEST_F(SessionControllerTest, TodaysRecordOfAScannedChapterRestoresEverything) {
  store(record("2026-03-05T08:15:00.000"));
  ASSERT_TRUE(restore());
  const auto& chapter = container->read(selectedChapterProvider).state();
  ASSERT_TRUE(chapter);
  EXPECT_EQ(chapter->id(), "Class_8/Science/Force");
  EXPECT_TRUE(container->read(selectedChapterProvider).wasChosenExplicitly());
  const LearningFlowState& flow = container->read(learningFlowProvider).state();
  EXPECT_EQ(flow.phase, LearningPhase::quizMode);
  EXPECT_EQ(flow.currentQuizIndex, 2);
  EXPECT_EQ(container->read(videoInitialPositionProvider).state(), 95);
  EXPECT_EQ(container->read(videoResumePositionProvider).state().seconds, 95);
}

// The cases share one container, so a change made by one of them would also show in the checks of
// those after it. Ids are compared exactly, including case, and a position of 12.5 is refused
// instead of being rounded.
TEST_F(SessionControllerTest, RecordsThatCannotBeRestoredReturnFalseAndChangeNothing) {
  const struct {
    const char* what;
    QString json;
  } cases[] = {
      {"saved yesterday", record("2026-03-04T10:00:00.000")},
      {"chapter no longer scanned", record("2026-03-05T08:00:00.000", "Class_8/Science/Sound")},
      {"chapter id differing in case", record("2026-03-05T08:00:00.000", "class_8/Science/Force")},
      {"a real position", record("2026-03-05T08:00:00.000", "Class_8/Science/Force", "12.5")},
      {"no chapter", R"({"chapterId":null,"savedAt":"2026-03-05T08:00:00.000"})"},
      {"not JSON", "{not json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store(c.json);
    EXPECT_FALSE(restore());
    expectUntouched();
  }
  // Nothing stored at all, and a value that is not text.
  settings().remove(SessionRestoreService::kKey);
  EXPECT_FALSE(restore());
  // A map holding a scanned chapter's id is still refused, since the value has to be text.
  settings().put(SessionRestoreService::kKey, QVariantMap{{"chapterId", "Class_8/Science/Force"}});
  EXPECT_FALSE(restore());
  expectUntouched();
}

// Here the savedAt key is absent altogether, and the record is accepted.
TEST_F(SessionControllerTest, ARecordWithoutSavedTimeCountsAsToday) {
  store(record(QString()));
  EXPECT_TRUE(restore());
}

// The date counts, not the time passed. Saved at 23:59 and read two minutes later, the record is
// already old; saved at 00:01 and read at 23:59, almost a day later, it is still good.
TEST_F(SessionControllerTest, TheSameDayRuleFollowsTheLocalCalendarDate) {
  const SessionRestoreService& service = container->read(sessionRestoreServiceProvider);
  SessionSnapshot late;
  late.chapterId = "Class_8/Science/Force";
  late.savedAt = kit::LocalDateTime(2026, 3, 5, 23, 59);
  SessionSnapshot early = late;
  early.savedAt = kit::LocalDateTime(2026, 3, 5, 0, 1);

  fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 6, 0, 1).toUtcMicros());
  EXPECT_FALSE(service.isSessionFromToday(late));
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 5, 23, 59).toUtcMicros());
  EXPECT_TRUE(service.isSessionFromToday(early));
  // Without a chapter there is nothing to return to, so even a record of the same day is refused.
  early.chapterId.reset();
  EXPECT_FALSE(service.isSessionFromToday(early));

  // The same rule once more through the stored text, so the time must also survive being written
  // and parsed.
  store(late.toJsonText());
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 6, 0, 1).toUtcMicros());
  EXPECT_FALSE(restore());
}

TEST_F(SessionControllerTest, ThePhaseComesBackByItsExactName) {
  // The result phase is left as the flow keeps it; any other name starts the video again.
  for (const char* phase : {"quizResult", "QuizMode", "lesson"}) {
    SCOPED_TRACE(phase);
    store(record("2026-03-05T08:00:00.000", "Class_8/Science/Force", "30", phase));
    // Each name starts from the initial flow. "Force" is already selected from the second turn on,
    // and restoring a record of that same chapter still succeeds.
    container->read(learningFlowProvider).reset();
    ASSERT_TRUE(restore());
    EXPECT_EQ(container->read(learningFlowProvider).state(), LearningFlowState::initial());
    EXPECT_EQ(container->read(videoInitialPositionProvider).state(), 30);
  }
  store(record("2026-03-05T08:00:00.000", "Class_8/Science/Force", "30", "notebookMode"));
  ASSERT_TRUE(restore());
  EXPECT_EQ(container->read(learningFlowProvider).state().phase, LearningPhase::notebookMode);
  // The notebook phase needs its content as well; the phase alone would leave the notebook with
  // nothing to show.
  EXPECT_TRUE(container->read(learningFlowProvider).state().notebookContent);
}

// Brings the board to a later quiz question and then checks every field that is written. The clock
// moves on by 5 s before the save, so savedAt is seen to be the time of saving and not that of the
// start.
TEST_F(SessionControllerTest, SavingWritesTheBoardStateOfTheMoment) {
  container->read(selectedChapterProvider).select(boardChapter("Light"));
  container->read(learningFlowProvider).skipToQuiz(boardChapter("Light"));
  container->read(learningFlowProvider).selectAnswer(0);
  container->read(learningFlowProvider).nextQuestion();
  // The key "any" is not the chapter's id, yet the 41 seconds are saved: the save uses the seconds
  // without comparing the key.
  container->read(videoResumePositionProvider).setState({"any", 41});
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 5, 10, 0, 5).toUtcMicros());
  controller().saveNow();

  const std::optional<SessionSnapshot> saved = SessionSnapshot::fromJsonText(stored().toString());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->chapterId, "Class_8/Science/Light");
  EXPECT_EQ(saved->className, "Class_8");
  EXPECT_EQ(saved->subject, "Science");
  EXPECT_EQ(saved->chapterName, "Light");
  EXPECT_EQ(saved->videoPositionSec, 41);
  EXPECT_EQ(saved->learningPhase, "quizMode");
  EXPECT_EQ(saved->quizIndex, container->read(learningFlowProvider).state().currentQuizIndex);
  EXPECT_EQ(saved->savedAt, kit::LocalDateTime(2026, 3, 5, 10, 0, 5));
  // The position stays a JSON integer.
  EXPECT_TRUE(stored().toString().contains("\"videoPositionSec\":41,"));
}

// The count goes by the box's change signal, so a write that repeats the old text would be noticed
// as well.
TEST_F(SessionControllerTest, TheAutoSaveRunsEveryEightSecondsAndWritesNothingWithoutAChapter) {
  store(record("2026-03-05T08:00:00.000"));
  const QString before = stored().toString();
  int writes = 0;
  // Declared after `writes`, so it is destroyed first and takes the connection with it before the
  // counter goes.
  QObject counter;
  QObject::connect(&settings(), &kit::Box::changed, &counter, [&](const QString& key) {
    if (key == SessionRestoreService::kKey) ++writes;
  });
  controller().startAutoSave();
  // Two full periods without a chapter must leave the earlier record alone, or opening an empty
  // board would wipe out the session to restore.
  fake.clock.advance(16s);
  lumora::test::drainEvents();
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(stored().toString(), before);

  container->read(selectedChapterProvider).select(boardChapter("Light"));
  // The ticks keep counting from startAutoSave(). The last one fell at 16 s, so the next is due at
  // 24 s, and choosing a chapter in between neither saves nor shifts it.
  fake.clock.advance(7999ms);
  lumora::test::drainEvents();
  EXPECT_EQ(writes, 0);
  fake.clock.advance(1ms);
  lumora::test::drainEvents();
  EXPECT_EQ(writes, 1);
  fake.clock.advance(8s);
  lumora::test::drainEvents();
  EXPECT_EQ(writes, 2);

  controller().stopAutoSave();
  EXPECT_FALSE(controller().isAutoSaving());
  // Three more periods pass after the stop without a write.
  fake.clock.advance(24s);
  lumora::test::drainEvents();
  EXPECT_EQ(writes, 2);
}

// Each board passes an address as its token; the ints serve for nothing else. A second stop by
// `upper` has no effect, so owners are remembered one by one and not merely counted, and one board
// cannot end the saves of another.
TEST_F(SessionControllerTest, TheAutoSaveRunsUntilTheLastBoardStopsIt) {
  int lower = 0;
  int upper = 0;
  controller().startAutoSave(&lower);
  controller().startAutoSave(&upper);
  controller().stopAutoSave(&upper);
  EXPECT_TRUE(controller().isAutoSaving());
  controller().stopAutoSave(&upper);
  EXPECT_TRUE(controller().isAutoSaving());
  controller().stopAutoSave(&lower);
  EXPECT_FALSE(controller().isAutoSaving());
  controller().startAutoSave(&lower);
  controller().startAutoSave(&upper);
  // A stop without a token ends the saves for all the owners at once.
  controller().stopAutoSave();
  EXPECT_FALSE(controller().isAutoSaving());
}

// The container is destroyed right after the save, with no turn of the event loop between them, as
// when the app quits. The record must still be in the box.
TEST_F(SessionControllerTest, ASaveIsWrittenBeforeTheContainerLetsGoOfTheController) {
  container->read(selectedChapterProvider).select(boardChapter("Force"));
  controller().saveNow();
  container.reset();
  kit::ProviderContainer::setCurrent(nullptr);
  lumora::test::drainEvents();
  const std::optional<SessionSnapshot> saved = SessionSnapshot::fromJsonText(stored().toString());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->chapterId, "Class_8/Science/Force");
}

// Sets the session state directly, without a login. The role is teacher whatever the uid, so the
// users in these tests differ by uid alone.
void signInAs(kit::ProviderContainer& container, const QString& uid) {
  AppUser user;
  user.uid = uid;
  user.role = UserRole::teacher;
  container.read(authSessionProvider).setState(AuthSessionState{AuthPhase::authenticated, user, false});
}

// The change of state is all that happens here; the clean-up after it has to come from whatever
// listens to the session.
void signOut(kit::ProviderContainer& container) {
  container.read(authSessionProvider).setState(AuthSessionState::signedOut());
}

// The board of one user is not the next one's: a lesson in the notebook, saves running and a class
// being snapshotted all end when the teacher signs out.
TEST_F(SessionControllerTest, SigningOutEndsTheLessonTheSavesAndTheClassSnapshots) {
  // Everything that must end is started first: the auto-save, a lesson in the notebook, a video
  // position, the registered chapter files and the snapshot engine.
  signInAs(*container, "t1");
  controller().startAutoSave();
  container->read(selectedChapterProvider).select(boardChapter("Light"));
  container->read(learningFlowProvider).videoCompleted(boardChapter("Light"));
  ASSERT_EQ(container->read(learningFlowProvider).state().phase, LearningPhase::notebookMode);
  container->read(videoResumePositionProvider).setState({"any", 41});
  container->read(currentChapterRegistryProvider).set("/p/ch.zip", "/p/ch.pdf");
  container->read(autoSaveEngineProvider).start("t1_Class_8__1");

  signOut(*container);
  EXPECT_FALSE(controller().isAutoSaving());
  EXPECT_FALSE(container->read(autoSaveEngineProvider).sessionId());
  EXPECT_FALSE(container->read(currentChapterRegistryProvider).state());
  // As at start: the first scanned chapter, the video from its start.
  ASSERT_TRUE(container->read(selectedChapterProvider).state());
  EXPECT_EQ(container->read(selectedChapterProvider).state()->id(), "Class_8/Science/Light");
  // "Light" was also the teacher's chapter, so the id alone would prove little. This flag shows
  // that it is now the default selection.
  EXPECT_FALSE(container->read(selectedChapterProvider).wasChosenExplicitly());
  EXPECT_EQ(container->read(learningFlowProvider).state(), LearningFlowState::initial());
  EXPECT_EQ(container->read(videoInitialPositionProvider).state(), 0);
  EXPECT_EQ(container->read(videoResumePositionProvider).state().seconds, 0);
  // The teacher's last state was kept for the teacher.
  const std::optional<SessionSnapshot> saved = SessionSnapshot::fromJsonText(stored().toString());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->chapterId, "Class_8/Science/Light");
  // The record holds the notebook phase and not the initial one, so it was written before the flow
  // was reset.
  EXPECT_EQ(saved->learningPhase, "notebookMode");
  EXPECT_EQ(saved->userId, "t1");

  // Another user's board does not open on it; the teacher's does.
  signInAs(*container, "admin");
  // The record carries the uid "t1" and is refused for another user, although its day and its
  // chapter would do.
  EXPECT_FALSE(restore());
  EXPECT_EQ(container->read(learningFlowProvider).state(), LearningFlowState::initial());
  signOut(*container);
  signInAs(*container, "t1");
  // Works because the other user's visit left the record as it was, and because the default
  // selection does not block a restore the way an explicit choice does.
  ASSERT_TRUE(restore());
  EXPECT_EQ(container->read(learningFlowProvider).state().phase, LearningPhase::notebookMode);
}

// The record is the one restored in full by the first test; the explicit choice of "Light" is the
// only difference, and it wins.
TEST_F(SessionControllerTest, AChapterChosenBeforeTheBoardOpensIsNotReplacedByTheStoredSession) {
  store(record("2026-03-05T08:15:00.000"));
  container->read(selectedChapterProvider).select(boardChapter("Light"));
  EXPECT_FALSE(restore());
  EXPECT_EQ(container->read(selectedChapterProvider).state()->id(), "Class_8/Science/Light");
  EXPECT_EQ(container->read(learningFlowProvider).state().phase, LearningPhase::videoPlaying);
}

}  // namespace
