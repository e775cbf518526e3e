/*
 * Follows a classroom snapshot from capture through automatic saving to the return of the voice
 * settings. The snapshot engine gathers its parts from providers in the fixture's container, the
 * auto-save engine stores the result after changes and on a regular tick, and the restore service
 * sends speed and play back to the runtime. Time comes from the fixture's fake clock and moves
 * when a test calls advance(), so saves can be checked to the millisecond. Tests first sign in a
 * teacher and open a chapter, since without either nothing is captured.
 */
#include "core/attendance/attendance_provider.h"
#include "core/classroom_snapshot/capture/auto_restore_service.h"
#include "core/classroom_snapshot/capture/auto_save_engine.h"
#include "core/classroom_snapshot/capture/snapshot_engine.h"
#include "core/classroom_snapshot/registries/live_widget_registry_notifier.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "core/logging/app_logger.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "kit/date_time.h"

#include "resume_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace resume_test;
using lumora::test::LogCapture;

namespace {

// A save moves the text in the current slot to the previous slot before its own text takes the
// place. The keys are spelled out here, so renaming them in the storage, which would orphan saved
// sessions, makes these tests fail.
const QString kCurrentKey = QStringLiteral("classroom_snapshot_current");
const QString kPreviousKey = QStringLiteral("classroom_snapshot_previous");

// A change of the runtime: the voice moved on.
void moveVoice(ChapterRuntimeLink& link, int sentence) {
  // The present reading is edited, so its package, timeline and other playback values stay as they
  // were. setState would replace the whole reading.
  link.update([sentence](ChapterRuntimeReading& r) { r.playback.sentenceIndex = sentence; });
}

}  // namespace

class SnapshotCaptureTest : public ResumeFixture {
 protected:
  // The result is empty when the engine declines to capture, as it does with nobody signed in or
  // no chapter open.
  std::optional<ClassroomSnapshot> capture() {
    return read(snapshotEngineProvider).capture(*container, QStringLiteral("sess_1"));
  }
};

TEST_F(SnapshotCaptureTest, NamesTheSignedInTeacherAndTheChosenSchoolOrTheTeachersOwn) {
  const QString uid = signInTeacher();
  openChapter();
  struct Case {
    const char* name;
    std::optional<School> chosen;
    QString schoolId;
    QString schoolName;
  };
  // The first read creates the provider. Draining the event loop lets work it began then finish,
  // so that a late result cannot overwrite the states set in the loop below.
  read(selectedSchoolProvider);
  lumora::test::drainEvents(5);
  School chosen;
  chosen.id = QStringLiteral("school_777");
  chosen.name = QStringLiteral("राजकीय विद्यालय");
  // With no choice made, the id falls back to the teacher's own school and the name stays empty. A
  // chosen school supplies both.
  for (const Case& c : {Case{"no school chosen", std::nullopt, QStringLiteral("school_001"), QString()},
                        Case{"a school chosen", chosen, QStringLiteral("school_777"), QStringLiteral("राजकीय विद्यालय")}}) {
    SCOPED_TRACE(c.name);
    read(selectedSchoolProvider).setState(kit::AsyncValue<std::optional<School>>::data(c.chosen));
    const auto snapshot = capture();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->schoolId, c.schoolId);
    EXPECT_EQ(snapshot->schoolName, c.schoolName);
    EXPECT_EQ(snapshot->teacherId, uid);
    EXPECT_EQ(snapshot->teacherName, QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(snapshot->sessionId, QStringLiteral("sess_1"));
  }
}

// Each condition is taken away by itself: first a chapter without a teacher, then a teacher
// without a chapter. The last capture shows that the two together are enough.
TEST_F(SnapshotCaptureTest, CapturesNothingSignedOutOrBeforeAChapterWasOpened) {
  // The demo teacher shown while nobody is signed in is no teacher of a class.
  openChapter();
  EXPECT_FALSE(capture());
  signInTeacher();
  read(currentChapterRegistryProvider).setState(std::nullopt);
  EXPECT_FALSE(capture());
  openChapter();
  EXPECT_TRUE(capture());
}

TEST_F(SnapshotCaptureTest, TakesTheRuntimeTheChapterAndTheWhiteboardAndLeavesQuizCameraWindowNull) {
  signInTeacher(QStringLiteral("Class 6"));
  openChapter(QStringLiteral("/c/light.chapterpkg"), QStringLiteral("/c/light.pdf"));

  // Without a package the teacher's class stands in and subject and chapter are empty.
  auto snapshot = capture();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->className, QStringLiteral("Class 6"));
  EXPECT_EQ(snapshot->subject, QString());
  EXPECT_EQ(snapshot->packageId, std::nullopt);
  // With no reading from the runtime, voice and timeline are present with their defaults, while
  // the whiteboard is absent until one has been published.
  EXPECT_EQ(snapshot->voice, VoiceSnapshotData{});
  EXPECT_EQ(snapshot->timeline, TimelineSnapshotData{});
  EXPECT_EQ(snapshot->whiteboard, std::nullopt);

  WhiteboardSnapshotData board;
  board.strokes.append(StrokeSnapshot{.points = {1, 2, 3, 4}});
  read(liveWidgetRegistryProvider).updateWhiteboard(board);
  // Each field gets a value different from its default, so one that the engine forgets to copy
  // shows up in the comparisons below.
  link().setState(ChapterRuntimeReading{
      .package = packageOf(QStringLiteral("Class 8"), QStringLiteral("Science"), QStringLiteral("Light")),
      .playback = {.status = QStringLiteral("paused"), .speed = 1.25, .sentenceIndex = 3, .positionInClip = 1830ms},
      .timeline = {.page = 4,
                   .paragraphId = QStringLiteral("p2"),
                   .sentenceId = QStringLiteral("s7"),
                   .wordId = QStringLiteral("w31"),
                   .formulaId = QStringLiteral("f1"),
                   .diagramId = QStringLiteral("d1")}});
  snapshot = capture();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->className, QStringLiteral("Class 8"));
  EXPECT_EQ(snapshot->subject, QStringLiteral("Science"));
  EXPECT_EQ(snapshot->chapter, QStringLiteral("Light"));
  EXPECT_EQ(snapshot->pkgPath, QStringLiteral("/c/light.chapterpkg"));
  EXPECT_EQ(snapshot->pdfPath, QStringLiteral("/c/light.pdf"));
  EXPECT_EQ(snapshot->packageId, QString(64, u'c'));
  // isPaused is not in the reading; it follows from the status "paused". The clip position changes
  // from a duration to a plain count, 1830ms to 1830.
  EXPECT_EQ(snapshot->voice, (VoiceSnapshotData{.sentenceIndex = 3, .positionInClipMs = 1830, .speed = 1.25,
                                                .isPaused = true, .playbackStatus = QStringLiteral("paused")}));
  EXPECT_EQ(snapshot->timeline,
            (TimelineSnapshotData{.currentPage = 4, .paragraphId = QStringLiteral("p2"), .sentenceId = QStringLiteral("s7"),
                                  .wordId = QStringLiteral("w31"), .formulaHighlightId = QStringLiteral("f1"),
                                  .diagramHighlightId = QStringLiteral("d1")}));
  EXPECT_EQ(snapshot->whiteboard, board);
  EXPECT_EQ(snapshot->quiz, std::nullopt);
  EXPECT_EQ(snapshot->camera, std::nullopt);
  EXPECT_EQ(snapshot->window, std::nullopt);
  EXPECT_EQ(snapshot->version, QStringLiteral("1.0.0"));
  // Two readings of the time can be compared exactly because the fake clock stands still between
  // the capture and this line.
  EXPECT_EQ(snapshot->savedAtIso, kit::LocalDateTime::now().toIso8601());
}

TEST_F(SnapshotCaptureTest, CountsTheDaysAttendance) {
  signInTeacher();
  openChapter();
  read(attendanceProvider).setState(DailyAttendanceState{
      .className = QStringLiteral("Class 8"),
      .statusMap = {{"s1", AttendanceStatus::present}, {"s2", AttendanceStatus::late}, {"s3", AttendanceStatus::absent},
                    {"s4", AttendanceStatus::present}},
      .isSubmitted = true});
  const auto snapshot = capture();
  ASSERT_TRUE(snapshot);
  // The map has four entries, two of them present. The late pupil is not counted as present, and
  // the total of 3 shows that it is not simply the size of the map.
  EXPECT_EQ(snapshot->attendance, (AttendanceSnapshotSummary{.className = QStringLiteral("Class 8"), .presentCount = 2,
                                                             .totalMarked = 3, .submitted = true}));
}

class SnapshotCaptureUnreadableAttendanceTest : public SnapshotCaptureTest {
 protected:
  // The provider throws when it is built, so the error reaches the engine at the moment it reads
  // the attendance.
  std::vector<kit::Override> extraOverrides() override {
    return {attendanceProvider.overrideWith([](kit::Ref&) -> std::shared_ptr<AttendanceNotifier> {
      throw std::runtime_error("attendance store closed");
    })};
  }
};

// Attendance is an optional part: a failure to read it costs that part alone, and the reason goes
// to the log at debug level.
TEST_F(SnapshotCaptureUnreadableAttendanceTest, StillCapturesWithAttendanceNull) {
  signInTeacher();
  openChapter();
  LogCapture log(AppLogger::instance());
  const auto snapshot = capture();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->attendance, std::nullopt);
  EXPECT_TRUE(log.has(kit::LogLevel::Debug, "[SnapshotEngine] Attendance capture skipped: "));
  EXPECT_TRUE(log.contains("attendance store closed"));
}

class AutoSaveEngineTest : public ResumeFixture {
 protected:
  // The engine is created by the first read, so a test that needs it to exist must call this even
  // before start().
  AutoSaveEngine& engine() { return read(autoSaveEngineProvider); }
  // The fake-clock times (ms from now) at which the current slot was written.
  void recordSaves() {
    // Times count from this call and not from start(); the two agree when no time passes between
    // them.
    m_origin = clock.clock.nowMicros();
    QObject::connect(&settingsBox(), &kit::Box::changed, &writesSeen, [this](const QString& key) {
      // One save writes several keys. Counting the current slot alone makes one save one entry.
      if (key == kCurrentKey) saveTimesMs.append((clock.clock.nowMicros() - m_origin) / 1000);
    });
  }
  QList<qint64> saveTimesMs;
  // Ends the connections to the settings box (which outlives the test) with the test.
  QObject writesSeen;

 private:
  qint64 m_origin = 0;
};

TEST_F(AutoSaveEngineTest, WritesNothingBeforeStartNorWithoutAChapter) {
  signInTeacher();
  openChapter();
  // The call just creates the engine. The change and the 5 s that follow would be enough for a
  // delayed save and for ticks if it worked without start().
  engine();
  moveVoice(link(), 2);
  advance(5s);
  EXPECT_FALSE(settingsBox().contains(kCurrentKey));

  read(currentChapterRegistryProvider).setState(std::nullopt);
  engine().start(QStringLiteral("sess_1"));
  // Ticks come every 2000 ms, so 4100 ms takes in two of them, and both must pass without a write.
  advance(4100ms);
  EXPECT_FALSE(settingsBox().contains(kCurrentKey));
  EXPECT_FALSE(settingsBox().contains(SnapshotStorageService::sessionKey("sess_1")));
}

TEST_F(AutoSaveEngineTest, TheNextTickAfterTheChapterIsKnownWritesCurrentPreviousAndTheSession) {
  signInTeacher();
  // This text is no valid snapshot. It must still reach the previous slot unaltered, so saving may
  // not depend on reading the old value.
  settingsBox().put(kCurrentKey, QStringLiteral("{\"an\":\"older save\"}"));
  engine().start(QStringLiteral("sess_1"));
  // The tick at 2000 ms finds no chapter and must leave the older save where it is.
  advance(2100ms);
  EXPECT_EQ(stored(kCurrentKey), QStringLiteral("{\"an\":\"older save\"}"));

  // Set without notifying, so that the tick (not a change) saves.
  read(currentChapterRegistryProvider).blockSignals(true);
  read(currentChapterRegistryProvider).set(QStringLiteral("/c/light.chapterpkg"), QString());
  read(currentChapterRegistryProvider).blockSignals(false);
  // 2100 ms and 1900 ms make 4000 ms, which is exactly the second tick.
  advance(1900ms);
  const auto latest = await(read(snapshotStorageServiceProvider).loadLatest());
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->sessionId, QStringLiteral("sess_1"));
  EXPECT_EQ(latest->pkgPath, QStringLiteral("/c/light.chapterpkg"));
  EXPECT_EQ(stored(kPreviousKey), QStringLiteral("{\"an\":\"older save\"}"));
  // The session has its own slot, which gets the same text as the current one.
  EXPECT_EQ(stored(SnapshotStorageService::sessionKey("sess_1")), stored(kCurrentKey));
}

TEST_F(AutoSaveEngineTest, ABurstOfChangesSavesOnce300msAfterItsLastBesidesTheTicks) {
  signInTeacher();
  openChapter();
  engine().start(QStringLiteral("sess_1"));
  recordSaves();
  // The changes fall at 100, 200 and so on up to 1000 ms. Each comes before the 300 ms of the one
  // before it have run out and starts the wait again.
  for (int i = 1; i <= 10; ++i) {
    advance(100ms);
    moveVoice(link(), i);
  }
  // The burst ended at 1000 ms: one save at 1300 ms, then the tick at 2000 ms.
  advance(1100ms);
  EXPECT_EQ(saveTimesMs, (QList<qint64>{1300, 2000}));

  // One isolated change: a save 300 ms later.
  saveTimesMs.clear();
  // The clock goes from 2100 to 2600 ms, well clear of the tick at 4000 ms. The change at 2600 ms
  // must save at 2900 ms, still counted from recordSaves(), as clearing the list does not move the
  // origin.
  advance(500ms);
  // This change comes from the whiteboard and not from the voice, so it also shows that the engine
  // listens to both.
  read(liveWidgetRegistryProvider).updateWhiteboard(WhiteboardSnapshotData{});
  advance(299ms);
  EXPECT_TRUE(saveTimesMs.isEmpty());
  advance(1ms);
  EXPECT_EQ(saveTimesMs, (QList<qint64>{2900}));
}

TEST_F(AutoSaveEngineTest, StopForgetsTheSessionAndStartNamesAnother) {
  signInTeacher();
  openChapter();
  engine().start(QStringLiteral("sess_1"));
  advance(2000ms);
  EXPECT_TRUE(settingsBox().contains(SnapshotStorageService::sessionKey("sess_1")));

  // start() on a running engine switches to the new session without a stop() in between.
  engine().start(QStringLiteral("sess_2"));
  advance(2000ms);
  EXPECT_EQ(stored(SnapshotStorageService::sessionKey("sess_2")), stored(kCurrentKey));

  engine().stop();
  EXPECT_EQ(engine().sessionId(), std::nullopt);
  // Recording begins after stop(), so the earlier saves are not in the list. The 5 s cover the
  // delay after a change and two ticks.
  recordSaves();
  moveVoice(link(), 5);
  advance(5s);
  EXPECT_TRUE(saveTimesMs.isEmpty());
}

TEST_F(AutoSaveEngineTest, ASaveOverTheBudgetIsReported) {
  signInTeacher();
  openChapter();
  LogCapture log(AppLogger::instance());
  engine().start(QStringLiteral("sess_1"));
  advance(2000ms);
  // The fake clock does not move during the first save, so it takes 0 ms and stays within the
  // budget.
  EXPECT_FALSE(log.contains("budget"));

  // The box write takes 150 ms of the clock's time.
  QObject::connect(&settingsBox(), &kit::Box::changed, &writesSeen, [this](const QString& key) {
    // The signal arrives while the save is under way, so the 150'000 microseconds fall between the
    // engine's two readings of the clock. Without the test for the key, the other writes of the
    // same save could add their own 150 ms.
    if (key == kCurrentKey) clock.clock.setNowMicros(clock.clock.nowMicros() + 150'000);
  });
  advance(2000ms);
  EXPECT_TRUE(log.has(kit::LogLevel::Warning, "[AutoSaveEngine] Snapshot save took 150ms (budget: 100ms)"));
}

class AutoRestoreTest : public ResumeFixture {};

TEST_F(AutoRestoreTest, ReappliesSpeedThenPlayOnlyWhereTheVoiceDiffered) {
  attachRecordingRuntime();
  // A package is already there, so the settings are applied without waiting for a load.
  link().setState(ChapterRuntimeReading{.package = packageOf("Class 8", "Science", "Light")});
  struct Case {
    double speed;
    const char* status;
    bool paused;
    QStringList calls;
  };
  // Speed 1.0 needs no call, and play follows from the status "playing" alone, so paused and
  // stopped stay still. Speed comes before play so that the voice does not start at the wrong
  // pace.
  for (const Case& c : {Case{1.0, "paused", true, {}}, Case{1.5, "playing", false, {"speed 1.5", "play"}},
                        Case{1.25, "paused", true, {"speed 1.25"}}, Case{1.0, "playing", false, {"play"}},
                        Case{1.0, "stopped", false, {}}}) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.speed).arg(c.status).toStdString());
    runtimeCalls.clear();
    ClassroomSnapshot snapshot;
    snapshot.voice = {.speed = c.speed, .isPaused = c.paused, .playbackStatus = QString::fromLatin1(c.status)};
    await(read(autoRestoreServiceProvider).applyPlaybackSettings(*container, snapshot));
    EXPECT_EQ(runtimeCalls, c.calls);
  }
}

TEST_F(AutoRestoreTest, WaitsForALoadUnderWayAndGivesUpWithoutAPackage) {
  attachRecordingRuntime();
  ClassroomSnapshot snapshot;
  snapshot.voice = {.speed = 1.5, .playbackStatus = QStringLiteral("playing")};

  // The load ends after the settings were asked for: they go to the loaded chapter, not before it.
  link().setState(ChapterRuntimeReading{.loading = true});
  // This form returns at once and waits in the background. Awaiting the other form here would
  // hang, because the load ends further down in the same test.
  read(autoRestoreServiceProvider).startApplyingPlaybackSettings(*container, snapshot);
  advance(1s);
  EXPECT_TRUE(runtimeCalls.isEmpty());
  link().setState(ChapterRuntimeReading{.package = packageOf("Class 8", "Science", "Light")});
  // The waiting task goes on from the event loop, so the calls appear some turns after the package
  // does.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return runtimeCalls.size() == 2; }));
  EXPECT_EQ(runtimeCalls, (QStringList{"speed 1.5", "play"}));

  // A load that failed leaves the chapter still, and says so.
  runtimeCalls.clear();
  // A reading with neither loading nor a package means that there is nothing to wait for. The
  // await below must therefore return instead of waiting for a package that will not come.
  link().setState(ChapterRuntimeReading{});
  LogCapture log(AppLogger::instance());
  await(read(autoRestoreServiceProvider).applyPlaybackSettings(*container, snapshot));
  EXPECT_TRUE(runtimeCalls.isEmpty());
  EXPECT_TRUE(log.has(kit::LogLevel::Error,
                      "[AutoRestoreService] applyPlaybackSettings failed — chapter still loaded, just not auto-playing"));
}
