/*
 * Tests how snapshots are stored in the settings box and found again. A save writes the same text
 * to the current slot and to the session's own key, after moving the old current text to the
 * previous slot. Loading tries current, then previous, and recovery goes on through the session
 * history. The history also decides which session keys may stay, so the order of saves and history
 * records matters in many tests. Failures are expected to end as false, none or an empty list,
 * mostly with a log line, and not as exceptions.
 */
#include "core/classroom_snapshot/services/class_session_service.h"
#include "core/classroom_snapshot/services/snapshot_history_service.h"
#include "core/classroom_snapshot/services/snapshot_recovery_service.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "core/classroom_snapshot/services/teacher_session_service.h"
#include "core/logging/app_logger.h"
#include "kit/provider.h"

#include "snapshot_fixtures.h"
#include "support/app_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::LogCapture;
using snapshot_test::plainSnapshot;
using snapshot_test::sessionRecord;

namespace {

// The keys are spelled out here instead of being taken from the services, so a renamed key, which
// would leave existing data unread, fails these tests.
const QString kCurrent = QStringLiteral("classroom_snapshot_current");
const QString kPrevious = QStringLiteral("classroom_snapshot_previous");
const QString kHistory = QStringLiteral("classroom_snapshot_history");

QString sessionKeyOf(const QString& id) {
  return QStringLiteral("classroom_snapshot_session_") + id;
}

// One character of a stored text changed inside a value, so that it still parses but no longer verifies.
QString corrupted(QString text) {
  // The searched text is 13 characters long, so the index lands on the first character of the
  // value: "Class 8" becomes "Xlass 8". The text must hold a className that is not empty, or
  // another character would be overwritten. Swapping X for Y makes sure that the text changes even
  // when it already starts with X.
  const qsizetype at = text.indexOf(QStringLiteral("\"className\":\"")) + 13;
  text[at] = text[at] == u'X' ? u'Y' : u'X';
  return text;
}

}  // namespace

class SnapshotStorageTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    // The container comes after the boxes and goes before them, because the services it holds work
    // on the settings box.
    container = std::make_unique<kit::ProviderContainer>();
  }
  void TearDown() override {
    container.reset();
    BoxesFixture::TearDown();
  }

  SnapshotStorageService& storage() { return container->read(snapshotStorageServiceProvider); }
  SnapshotHistoryService& history() { return container->read(snapshotHistoryServiceProvider); }
  SnapshotRecoveryService& recovery() { return container->read(snapshotRecoveryServiceProvider); }

  bool save(const ClassroomSnapshot& s) { return await(storage().save(s)); }
  QString text(const QString& key) { return settings().get(key).toString(); }

  std::unique_ptr<kit::ProviderContainer> container;
};

TEST_F(SnapshotStorageTest, SavesRotateTheSlotsAndFileTheSession) {
  ASSERT_TRUE(save(plainSnapshot("s1")));
  // The first save has no current text to move, so it must not create a previous slot.
  EXPECT_FALSE(settings().contains(kPrevious));
  const QString first = text(kCurrent);
  EXPECT_EQ(text(sessionKeyOf("s1")), first);
  // The checksum is the last member of the stored text. A second, equal snapshot yields the same
  // one, so it depends on the contents alone.
  EXPECT_TRUE(first.endsWith(QStringLiteral("\"checksum\":\"") + plainSnapshot("s1").computeChecksum() + "\"}"))
      << first.toStdString();

  ASSERT_TRUE(save(plainSnapshot("s2", "2026-12-15T10:00:02")));
  // The old text moves over unchanged, character for character, so its checksum still holds.
  EXPECT_EQ(text(kPrevious), first);
  EXPECT_EQ(text(kCurrent), text(sessionKeyOf("s2")));
  EXPECT_EQ(text(sessionKeyOf("s1")), first);

  const auto latest = await(storage().loadLatest());
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->sessionId, "s2");
  EXPECT_TRUE(latest->verifies());
  EXPECT_EQ(await(storage().loadSession("s1"))->savedAtIso, "2026-12-15T10:00:00");

  // An empty current text still moves to the previous slot.
  settings().put(kCurrent, QString());
  ASSERT_TRUE(save(plainSnapshot("s3")));
  // The previous slot held the text of "s1" until now. It must become an empty text, neither
  // keeping the old one nor being removed.
  EXPECT_EQ(settings().get(kPrevious), QVariant(QString()));
}

TEST_F(SnapshotStorageTest, AChangedValueFailsVerificationAndStaysInPlace) {
  ClassroomSnapshot s = snapshot_test::fullSnapshot();
  s.voice.speed = 1.0;
  ASSERT_TRUE(save(s));
  QString altered = text(kCurrent);
  // If the number were written in another form, the replacement below would change nothing and the
  // snapshot would still verify.
  ASSERT_TRUE(altered.contains("\"speed\":1.0,"));
  altered.replace("\"speed\":1.0,", "\"speed\":1.25,");
  settings().put(kCurrent, altered);

  LogCapture log(AppLogger::instance());
  // Only one save was made, so there is no previous slot to fall back to and the result is none.
  EXPECT_FALSE(await(storage().loadLatest()));
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[SnapshotStorageService] Checksum mismatch reading "
                                            "classroom_snapshot_current — treating as corrupted"));
  EXPECT_TRUE(log.has(kit::LogLevel::Warning,
                      "[SnapshotStorageService] current snapshot missing/corrupted — falling back to previous"));
  // Reading must not delete or rewrite a damaged text.
  EXPECT_EQ(text(kCurrent), altered);
}

TEST_F(SnapshotStorageTest, CurrentCorruptedFallsBackToPrevious) {
  ASSERT_TRUE(save(plainSnapshot("s1")));
  ASSERT_TRUE(save(plainSnapshot("s2")));
  settings().put(kCurrent, corrupted(text(kCurrent)));
  const auto latest = await(storage().loadLatest());
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->sessionId, "s1");
}

TEST_F(SnapshotStorageTest, UnreadableValuesGiveNoneAndAreKept) {
  struct Case {
    QVariant value;
    bool logged;
  };
  // An absent, null or empty value counts as nothing stored and is not logged. The others are
  // logged: a number, text that is not JSON, an array, and wrong types at the top level or deep
  // inside a stroke. One bad point is enough to reject the whole snapshot.
  const std::vector<Case> cases{
      {QVariant(), false},
      {QVariant::fromValue(nullptr), false},
      {QString(), false},
      {qint64(42), true},
      {QString("not json"), true},
      {QString("[1,2]"), true},
      {QString(R"({"sessionId":5})"), true},
      {QString(R"({"whiteboard":{"strokes":[{"points":["x"]}]}})"), true},
  };
  for (const Case& c : cases) {
    // An invalid QVariant stands for an absent key. The one made from nullptr is valid, so it is
    // stored and the key must still exist afterwards.
    if (c.value.isValid()) settings().put(kCurrent, c.value);
    else settings().remove(kCurrent);
    LogCapture log(AppLogger::instance());
    EXPECT_FALSE(storage()._readAndVerify(kCurrent)) << c.value.toString().toStdString();
    EXPECT_EQ(log.has(kit::LogLevel::Error, "[SnapshotStorageService] Snapshot read/parse failed for "
                                            "classroom_snapshot_current"),
              c.logged)
        << c.value.toString().toStdString();
    EXPECT_EQ(settings().contains(kCurrent), c.value.isValid());
  }
}

TEST_F(SnapshotStorageTest, HasAnySnapshotLooksForNonEmptyTextOnly) {
  EXPECT_FALSE(storage().hasAnySnapshot());
  settings().put(kCurrent, QString());
  settings().put(kPrevious, QString());
  EXPECT_FALSE(storage().hasAnySnapshot());
  // A number is not text, so it does not count as a snapshot.
  settings().put(kPrevious, qint64(7));
  EXPECT_FALSE(storage().hasAnySnapshot());
  // The check does not parse: "x" here and "{" below count, though neither could be loaded.
  settings().put(kCurrent, QStringLiteral("x"));
  EXPECT_TRUE(storage().hasAnySnapshot());
  settings().put(kCurrent, QString());
  settings().put(kPrevious, QStringLiteral("{"));
  EXPECT_TRUE(storage().hasAnySnapshot());

  LogCapture log(AppLogger::instance());
  kit::BoxStore::instance().closeAll();
  EXPECT_FALSE(storage().hasAnySnapshot());
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[SnapshotStorageService] hasAnySnapshot check failed"));
}

TEST_F(SnapshotStorageTest, FailuresBecomeFalseOrNoneWithTheirLogLines) {
  // With the boxes closed, each service call below meets a failing store. None may throw, and the
  // log lines name the session or pointer key concerned.
  kit::BoxStore::instance().closeAll();
  LogCapture log(AppLogger::instance());
  EXPECT_FALSE(save(plainSnapshot("s1")));
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[SnapshotStorageService] Snapshot save failed"));
  EXPECT_FALSE(await(storage().loadLatest()));
  storage().deleteSession("s1");
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[SnapshotStorageService] deleteSession failed for s1"));
  EXPECT_TRUE(history().list().isEmpty());
  history().recordSave(sessionRecord("s1"));
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[SnapshotHistoryService] History record failed for s1"));
  EXPECT_FALSE(await(recovery().recoverLatest()));
  container->read(classSessionServiceProvider).setCurrentSession("t1|Class 8|", "s1");
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[ClassSessionService] setCurrentSession failed for t1|Class 8|"));
}

TEST_F(SnapshotStorageTest, HistoryKeepsOneEntryPerSessionNewestFirst) {
  history().recordSave(sessionRecord("s1"));
  history().recordSave(sessionRecord("s2"));
  SessionRecord again = sessionRecord("s1");
  again.lastSavedAtIso = QStringLiteral("2026-12-15T11:00:00");
  history().recordSave(again);
  const QList<SessionRecord> entries = history().list();
  ASSERT_EQ(entries.size(), 2);
  // Recording "s1" again moves it from behind "s2" to the front with its new time, instead of
  // adding a third entry.
  EXPECT_EQ(entries[0], again);
  EXPECT_EQ(entries[1].sessionId, "s2");
  EXPECT_TRUE(text(kHistory).startsWith(R"([{"sessionId":"s1","teacherId":"t1",)")) << text(kHistory).toStdString();
  // Recording writes only the list. No snapshot was saved for "s1", so there is nothing to open.
  EXPECT_FALSE(await(history().openSession("s1")));
}

TEST_F(SnapshotStorageTest, TheHundredAndFirstSessionPrunesTheOldest) {
  for (int i = 1; i <= 100; ++i) {
    const QString id = QStringLiteral("s%1").arg(i);
    ASSERT_TRUE(save(plainSnapshot(id)));
    history().recordSave(sessionRecord(id));
  }
  ASSERT_EQ(history().list().size(), 100);
  ASSERT_TRUE(settings().contains(sessionKeyOf("s1")));

  // The slots now hold "s101" and "s100", so neither protects "s1" once it falls off the history.
  ASSERT_TRUE(save(plainSnapshot("s101")));
  LogCapture log(AppLogger::instance());
  history().recordSave(sessionRecord("s101"));
  const QList<SessionRecord> entries = history().list();
  ASSERT_EQ(entries.size(), 100);
  EXPECT_EQ(entries.first().sessionId, "s101");
  EXPECT_EQ(entries.last().sessionId, "s2");
  EXPECT_FALSE(settings().contains(sessionKeyOf("s1")));
  EXPECT_TRUE(settings().contains(sessionKeyOf("s2")));
  // The list would have grown to 101 entries with a limit of 100, hence exactly one pruned.
  EXPECT_TRUE(log.has(kit::LogLevel::Info, "[SnapshotHistoryService] Pruned 1 old session(s) beyond 100"));
}

TEST_F(SnapshotStorageTest, RecordSaveRemovesSessionsNothingCanReadBack) {
  // orphan: filed but neither in a slot nor in the history. held: the history holds it. The two slots
  // name "previous" and "current"; the previous slot's text no longer verifies but still names its session.
  ASSERT_TRUE(save(plainSnapshot("orphan")));
  ASSERT_TRUE(save(plainSnapshot("held")));
  ASSERT_TRUE(save(plainSnapshot("previous")));
  ASSERT_TRUE(save(plainSnapshot("current")));
  // Only the class name is damaged, so the session id can still be read from the slot and must
  // keep that session's key alive.
  settings().put(kPrevious, corrupted(text(kPrevious)));
  settings().put(sessionKeyOf("garbage"), QStringLiteral("{"));
  // Recording also clears unreachable keys. "held" has left both slots after the later saves and
  // survives through this entry alone.
  history().recordSave(sessionRecord("held"));

  EXPECT_FALSE(settings().contains(sessionKeyOf("orphan")));
  EXPECT_FALSE(settings().contains(sessionKeyOf("garbage")));
  for (const char* kept : {"held", "previous", "current"})
    EXPECT_TRUE(settings().contains(sessionKeyOf(kept))) << kept;
  EXPECT_TRUE(settings().contains(kPrevious));

  // A session recorded in the history before any save keeps its (later) key.
  history().recordSave(sessionRecord("next"));
  // This save puts "next" in the current slot and "current" in the previous one, so "held" still
  // depends on the history.
  ASSERT_TRUE(save(plainSnapshot("next")));
  history().pruneUnreachableSessions();
  EXPECT_TRUE(settings().contains(sessionKeyOf("next")));
  EXPECT_TRUE(settings().contains(sessionKeyOf("held")));
}

TEST_F(SnapshotStorageTest, UnreadableHistoryReadsAsEmptyAndIsReplaced) {
  // The cases are an object in place of the list, an entry that is not an object, an id of the
  // wrong type, a value that is not text, and cut-off JSON.
  for (const QVariant& value : {QVariant(QStringLiteral(R"({"sessionId":"s1"})")), QVariant(QStringLiteral("[1]")),
                                QVariant(QStringLiteral(R"([{"sessionId":3}])")), QVariant(qint64(3)),
                                QVariant(QStringLiteral("[{"))}) {
    settings().put(kHistory, value);
    LogCapture log(AppLogger::instance());
    EXPECT_TRUE(history().list().isEmpty()) << value.toString().toStdString();
    EXPECT_TRUE(log.has(kit::LogLevel::Error, "[SnapshotHistoryService] History list unreadable — starting empty"))
        << value.toString().toStdString();
  }
  // The box still holds the last unreadable value, and recording replaces it with a list of one.
  history().recordSave(sessionRecord("s9"));
  ASSERT_EQ(history().list().size(), 1);
  EXPECT_EQ(history().list().first().sessionId, "s9");

  settings().put(kHistory, QString());
  LogCapture quiet(AppLogger::instance());
  EXPECT_TRUE(history().list().isEmpty());
  // An empty text is an ordinary empty history, so nothing may be logged.
  EXPECT_TRUE(quiet.entries.empty());
}

TEST_F(SnapshotStorageTest, RecoveryWalksTheHistoryFromTheNewest) {
  for (const char* id : {"s1", "s2", "s3"}) {
    ASSERT_TRUE(save(plainSnapshot(id)));
    history().recordSave(sessionRecord(id));
  }
  // The slots hold "s3" and "s2". Both are damaged here, then the own key of "s3" as well, so the
  // walk has to pass over "s3" and stop at the intact own key of "s2".
  settings().put(kCurrent, corrupted(text(kCurrent)));
  settings().put(kPrevious, corrupted(text(kPrevious)));
  settings().put(sessionKeyOf("s3"), corrupted(text(sessionKeyOf("s3"))));

  LogCapture log(AppLogger::instance());
  const auto recovered = await(recovery().recoverLatest());
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->sessionId, "s2");
  EXPECT_TRUE(log.has(kit::LogLevel::Warning, "[SnapshotRecoveryService] current AND previous snapshots both "
                                              "corrupted/missing — walking session history for a recoverable one"));
  EXPECT_TRUE(log.has(kit::LogLevel::Info, "[SnapshotRecoveryService] Recovered from history session s2"));

  settings().remove(sessionKeyOf("s2"));
  // Now "s3" is damaged, "s2" is gone and "s1" holds an array, so the walk runs out of entries.
  settings().put(sessionKeyOf("s1"), QStringLiteral("[]"));
  EXPECT_FALSE(await(recovery().recoverLatest()));
  EXPECT_TRUE(
      log.has(kit::LogLevel::Warning, "[SnapshotRecoveryService] No recoverable snapshot found anywhere — starting fresh"));

  ASSERT_TRUE(save(plainSnapshot("s4")));
  // The fresh save fills the current slot, so recovery works again although the older records are
  // still unusable.
  EXPECT_EQ(await(recovery().recoverLatest())->sessionId, "s4");
}

TEST_F(SnapshotStorageTest, PointerMapsPointEachKeyAtItsLatestSession) {
  ClassSessionService& classes = container->read(classSessionServiceProvider);
  TeacherSessionService& teachers = container->read(teacherSessionServiceProvider);
  classes.setCurrentSession("t1|Class 8|", "s1");
  classes.setCurrentSession("t2|Class 6|Maths", "s2");
  classes.setCurrentSession("t1|Class 8|", "s3");
  teachers.setCurrentSession("t1", "s3");
  // The third call replaced "s1" with "s3" for its key and left the entry of the other teacher
  // alone.
  EXPECT_EQ(text("classroom_snapshot_class_pointers"), R"({"t1|Class 8|":"s3","t2|Class 6|Maths":"s2"})");
  EXPECT_EQ(text("classroom_snapshot_teacher_pointers"), R"({"t1":"s3"})");

  for (const QVariant& unreadable : {QVariant(QStringLiteral("[]")), QVariant(QStringLiteral(R"({"t1":5})")),
                                     QVariant(QStringLiteral("{")), QVariant(true)}) {
    settings().put("classroom_snapshot_teacher_pointers", unreadable);
    LogCapture log(AppLogger::instance());
    teachers.setCurrentSession("t1", "s4");
    EXPECT_TRUE(log.has(kit::LogLevel::Error, "[TeacherSessionService] setCurrentSession failed for t1"));
    // Unlike the history list, an unreadable pointer map is not replaced: the update is given up
    // and the stored value stays as it was.
    EXPECT_EQ(settings().get("classroom_snapshot_teacher_pointers"), unreadable);
  }
  // An empty text counts as an empty map, so the pointer is written.
  settings().put("classroom_snapshot_teacher_pointers", QString());
  teachers.setCurrentSession("t1", "s4");
  EXPECT_EQ(text("classroom_snapshot_teacher_pointers"), R"({"t1":"s4"})");
}
