/*
 * Follows a session from the opening of a package to its stored record. Opening goes through the
 * manager, which gives back a new session id or none, and the auto-save engine then writes the
 * session under that id once the faked clock moves on. The tests also cover opening while signed
 * out, opening twice, and the removal of old records when a session begins.
 */
#include "core/classroom_snapshot/capture/auto_save_engine.h"
#include "core/classroom_snapshot/resume/resume_manager_service.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"

#include "resume_fixture.h"

#include <gtest/gtest.h>

using namespace resume_test;

namespace {

class ResumeManagerTest : public ResumeFixture {
 protected:
  ResumeManagerService& manager() { return read(resumeManagerServiceProvider); }
  std::optional<QString> openPackageFromLibrary() { return manager().beginSessionForOpenedPackage(*container); }
};

TEST_F(ResumeManagerTest, OpeningAPackageSignedInBeginsOneSessionThatSavesThePackage) {
  const QString uid = signInTeacher(QStringLiteral("Class 7"));
  const std::optional<QString> id = openPackageFromLibrary();
  ASSERT_TRUE(id);
  // The id ends in the clock's milliseconds, so 5000000 microseconds would give 5000. The exact
  // comparison works because nothing has moved the faked clock since the opening.
  EXPECT_EQ(*id, uid + QStringLiteral("_Class 7__") + QString::number(clock.clock.nowMicros() / 1000));
  EXPECT_EQ(read(autoSaveEngineProvider).sessionId(), id);

  // The library then opens the player on the package, which names it the chapter being played.
  openChapter(QStringLiteral("/lib/Class 7/light.chapterpkg"), QStringLiteral("/lib/Class 7/light.pdf"));
  advance(2s);
  const auto saved = await(read(snapshotStorageServiceProvider).loadSession(*id));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->pkgPath, QStringLiteral("/lib/Class 7/light.chapterpkg"));
  EXPECT_EQ(saved->pdfPath, QStringLiteral("/lib/Class 7/light.pdf"));
  EXPECT_EQ(saved->teacherId, uid);

  // A second opening goes on saving the same session.
  advance(1ms);
  // The clock is 1 ms further on, so a newly made id would differ from the first.
  EXPECT_EQ(openPackageFromLibrary(), std::nullopt);
  EXPECT_EQ(read(autoSaveEngineProvider).sessionId(), id);
}

TEST_F(ResumeManagerTest, OpeningAPackageSignedOutBeginsNothing) {
  EXPECT_EQ(openPackageFromLibrary(), std::nullopt);
  EXPECT_EQ(read(autoSaveEngineProvider).sessionId(), std::nullopt);
  EXPECT_FALSE(settingsBox().contains(QStringLiteral("classroom_snapshot_teacher_pointers")));
}

TEST_F(ResumeManagerTest, ANewSessionPrunesTheRecordsNothingCanReachAnyMore) {
  signInTeacher();
  SnapshotStorageService& storage = read(snapshotStorageServiceProvider);
  for (const char* id : {"old_a", "old_b", "old_c"}) {
    ClassroomSnapshot s;
    s.sessionId = QString::fromLatin1(id);
    // After three saves "old_c" is in the current slot and "old_b" in the previous one.
    ASSERT_TRUE(await(storage.save(s)));
  }
  // "old_a" is in neither slot nor the history: only its own key is left of it.
  openPackageFromLibrary();
  // Work that the opening left queued must run before the keys are checked.
  lumora::test::drainEvents(5);
  EXPECT_FALSE(settingsBox().contains(SnapshotStorageService::sessionKey("old_a")));
  EXPECT_TRUE(settingsBox().contains(SnapshotStorageService::sessionKey("old_b")));
  EXPECT_TRUE(settingsBox().contains(SnapshotStorageService::sessionKey("old_c")));
}

}  // namespace
