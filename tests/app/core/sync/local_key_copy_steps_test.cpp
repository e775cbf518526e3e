/*
 * Runs LocalKeyCopySteps against an embedded and a REST backend. Each test puts values under the
 * key names the steps look for in the local "settings" and "quiz_results" boxes, runs one step or
 * all four, and reads back the documents written below schools/<school id>/. The copy methods
 * return how many records they handled, and runAll adds these up, collects the errors and leaves a
 * trail in the sync_event_log table of a local database. The boxes must be open before the steps
 * run, which SetUp sees to.
 */
#include "cloud/contract/cloud_fixture.h"
#include "cloud/firestore.h"
#include "core/database/sqlite/app_database.h"
#include "core/offline/dao/sync_event_log_dao.h"
#include "core/sync/local_key_copy_steps.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/json.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <set>
#include <tuple>

namespace {

using lumora::test::await;
using lumora::test::BackendKind;

class LocalKeyCopyStepsTest : public lumora::test::CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    // The random id gives each test and each backend its own box directory, so a key stored by one
    // test can't be found by the next.
    kit::BoxStore::instance().init(
        lumora::test::freshDir("copy-steps-boxes-" + QUuid::createUuid().toString(QUuid::Id128)));
    for (const char* name : {"settings", "quiz_results"}) kit::BoxStore::instance().openBox(name);
    m_steps = std::make_unique<LocalKeyCopySteps>(db(), m_events);
  }
  void TearDown() override {
    // The steps go first, while the boxes and the cloud database they were built with are still
    // up.
    m_steps.reset();
    kit::BoxStore::instance().closeAll();
    CloudTest::TearDown();
  }

  kit::Box& settings() { return kit::BoxStore::instance().box("settings"); }
  kit::Box& quizBox() { return kit::BoxStore::instance().box("quiz_results"); }
  static QString json(const QVariant& value) { return kit::encodeJson(value); }
  // The first ten characters of the ISO text are the day: "2025-03-05T09:30:00.000" gives
  // "2025-03-05", the form used as a document id.
  static QString today() { return kit::LocalDateTime::now().toIso8601().left(10); }
  cloud::DocumentSnapshot doc(const QString& path) { return await(db().doc(path).get()); }

  // (entity type, event, message) of every logged event, in order.
  std::vector<std::tuple<QString, QString, QString>> events() {
    std::vector<std::tuple<QString, QString, QString>> out;
    // Ordering by rowid returns the events as they were inserted, which lets tests check the
    // sequence and pick an event by its position.
    for (const QVariantList& r :
         await(m_holder.database())
             ->rows("SELECT entity_type, event_type, message FROM sync_event_log ORDER BY rowid")) {
      out.emplace_back(r[0].toString(), r[1].toString(), r[2].toString());
    }
    return out;
  }

  // The order of these members matters: the DAO is built from the holder and the steps from the
  // DAO, and destruction runs the other way round.
  AppDatabase m_holder{lumora::test::freshDir("copy-steps-db-" + QUuid::createUuid().toString(QUuid::Id128)) +
                       "/tessaro.db"};
  SyncEventLogDao m_events{m_holder};
  std::unique_ptr<LocalKeyCopySteps> m_steps;
};

TEST_P(LocalKeyCopyStepsTest, WithNothingStoredEveryStepSucceedsWithNoRecords) {
  // Belongs to s2, so the run for s1 below has a key it must pass over rather than an empty box.
  settings().put("attendance_s2_Class_8_2024-05-01", json(QVariantMap{{"z", 1}}));
  const LocalKeyCopySteps::Outcome outcome = await(m_steps->runAll("s1"));
  EXPECT_EQ(outcome.records, 0);
  EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join("; ").toStdString();
  using Event = std::tuple<QString, QString, QString>;
  // Eight events in all, a start and a success for each of the four steps. A step that finds
  // nothing is still logged as a success, with a count of 0.
  std::vector<Event> expected;
  for (const char* step : {"legacy_attendance", "legacy_quiz", "legacy_homework", "legacy_marks"}) {
    expected.emplace_back(step, "start", "");
    expected.emplace_back(step, "success", "0 record(s)");
  }
  EXPECT_EQ(events(), expected);
  // Another school's attendance on this machine is not copied.
  EXPECT_FALSE(doc("schools/s2/attendance/2024-05-01").exists());
  EXPECT_FALSE(doc("schools/s1/attendance/2024-05-01").exists());
}

TEST_P(LocalKeyCopyStepsTest, TheClassesOfADayShareOneDocumentOneRecordPerClassAndStudent) {
  const QString day = "2024-05-01";
  // Attendance is held locally in two shapes. This key has a list of full records covering several
  // classes, while the per-class keys below map a student id straight to a status.
  settings().put("attendance_records_s1_" + day,
                 json(QVariantList{QVariantMap{{"studentId", "a"},
                                               {"studentName", "Aarav"},
                                               {"className", "Class_8"},
                                               {"date", day},
                                               {"status", 0},
                                               {"markedAt", day + "T09:00:00.000"},
                                               {"note", ""}},
                                   QVariantMap{{"studentId", "b"},
                                               {"studentName", "Bela"},
                                               {"className", "Class_9"},
                                               {"date", day},
                                               {"status", 1},
                                               {"markedAt", day + "T09:05:00.000"},
                                               {"note", ""}}}));
  // Student a has status 0 in the list and 2 here, and the class map wins. Student c is in no
  // list, so the map alone has to produce a record.
  settings().put("attendance_s1_Class_8_" + day, json(QVariantMap{{"a", 2}, {"c", 1}}));
  settings().put("attendance_s1_Class_9_" + day, json(QVariantMap{{"b", 1}, {"d", 0}}));
  settings().put("attendance_s2_Class_8_" + day, json(QVariantMap{{"z", 1}}));
  // School "s1_b" on the same machine: its keys begin with "s1"'s, and none of them is "s1"'s.
  settings().put("attendance_records_s1_b_" + day,
                 json(QVariantList{QVariantMap{{"studentId", "q"}, {"className", "Class_8"}, {"status", 0}}}));
  // A match on the prefix "attendance_s1_" alone would take this key too, and q would then turn up
  // among the records of s1.
  settings().put("attendance_s1_b_Class_8_" + day, json(QVariantMap{{"q", 0}, {"a", 1}}));
  // The day's document already exists in the cloud. Student x has no local copy and must survive
  // the merge, whereas a's stored status 1 must give way to the local 2.
  await(db().doc("schools/s1/attendance/" + day)
            .set(cloud::Map{
                {"date", day},
                {"records",
                 cloud::Array{cloud::Map{{"studentId", "x"}, {"className", "Class_10"}, {"status", 0}},
                              cloud::Map{{"studentId", "a"}, {"className", "Class_8"}, {"status", 1}}}}}));

  // Three matches the keys s1 has for this day, one list and two class maps. It is not the four
  // students they hold, nor the five records stored afterwards.
  EXPECT_EQ(await(m_steps->copyAttendance("s1")), 3);

  const cloud::DocumentSnapshot stored = doc("schools/s1/attendance/" + day);
  QStringList keys = stored.data().keys();
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"date", "records", "syncedAt"}));
  EXPECT_EQ(stored.data().value("date").toString(), day);
  std::set<std::tuple<QString, QString, qint64>> records;
  for (const cloud::Value& r : stored.data().value("records").toArray()) {
    // A missing status reads as -1, so it can't pass for 0, which x and d are expected to have.
    records.emplace(r.toMap().value("className").toString(), r.toMap().value("studentId").toString(),
                    r.toMap().value("status").toInt(-1));
  }
  const std::set<std::tuple<QString, QString, qint64>> expected{{"Class_10", "x", 0},
                                                                {"Class_8", "a", 2},
                                                                {"Class_8", "c", 1},
                                                                {"Class_9", "b", 1},
                                                                {"Class_9", "d", 0}};
  EXPECT_EQ(records, expected);
  // The set above swallows duplicates. Comparing the array's size with it catches a student stored
  // twice for the same class.
  EXPECT_EQ(stored.data().value("records").toArray().size(), expected.size());
  // The list's own fields stay on the record whose status the class map changed.
  for (const cloud::Value& r : stored.data().value("records").toArray()) {
    if (r.toMap().value("studentId").toString() == "a")
      EXPECT_EQ(r.toMap().value("studentName").toString(), "Aarav");
  }
  EXPECT_FALSE(doc("schools/s2/attendance/" + day).exists());

  // A second copy changes nothing.
  EXPECT_EQ(await(m_steps->copyAttendance("s1")), 3);
  // The second call counted 3 again, so the local keys are still there after a copy. Records are
  // matched by class and student; appending them would push the array past five.
  EXPECT_EQ(doc("schools/s1/attendance/" + day).data().value("records").toArray().size(), expected.size());
}

TEST_P(LocalKeyCopyStepsTest, OnlyTheLearningFlowsQuizKeysAreCopied) {
  const QVariantMap result{{"chapterId", "c1"}, {"score", 4}, {"total", 5}, {"percent", 80.0}};
  quizBox().put("quiz_1741945287350", json(result));
  // Shares the box but lacks the "quiz_" prefix, so it must neither be counted nor become a
  // document.
  quizBox().put("day_secs_2025-03-14", 1200);
  EXPECT_EQ(await(m_steps->copyQuizResults("s1")), 1);
  const cloud::DocumentSnapshot stored = doc("schools/s1/quiz_results/quiz_1741945287350");
  ASSERT_TRUE(stored.exists());
  // The box holds JSON text, but the document must hold the decoded map under "data", not the text
  // itself.
  EXPECT_EQ(stored.data().value("data"), cloud::Value::fromVariant(result));
  EXPECT_TRUE(stored.data().contains("syncedAt"));
  EXPECT_FALSE(doc("schools/s1/quiz_results/day_secs_2025-03-14").exists());
}

TEST_P(LocalKeyCopyStepsTest, TodaysHomeworkAsAListOrAsJsonTextGivesTheSameDocument) {
  const QVariantList items{QVariantMap{{"subject", "गणित"}, {"task", "Exercise 3.2"}, {"done", false}}};
  const QString path = "schools/s1/homework/" + today();
  // The items carry no assignedDate, so both copies are filed under today's date and the second
  // one goes to the same document.
  settings().put("homework_today", items);
  EXPECT_EQ(await(m_steps->copyHomework("s1")), 1);
  const cloud::Value fromList = doc(path).data().value("data");
  EXPECT_EQ(fromList, cloud::Value::fromVariant(items));
  settings().put("homework_today", json(items));
  EXPECT_EQ(await(m_steps->copyHomework("s1")), 1);
  EXPECT_EQ(doc(path).data().value("data"), fromList);
}

TEST_P(LocalKeyCopyStepsTest, HomeworkIsFiledUnderTheDayItsSetWasAssigned) {
  kit::ScopedFakeClock clock;
  // Today is set to 5 March and the item below is assigned on 4 March, so filing by the current
  // date would show up as the wrong document.
  clock.clock.setNowMicros(kit::LocalDateTime(2025, 3, 5, 9, 30).toUtcMicros());
  const auto item = [](const QString& assigned) {
    return QVariantMap{{"question", "Draw a diagram"}, {"level", 0}, {"subject", "Science"},
                       {"chapterName", "Light and Shadow"}, {"assignedDate", assigned}, {"isDone", false}};
  };
  settings().put("homework_today", json(QVariantList{item("2025-03-04T16:20:00.000")}));
  EXPECT_EQ(await(m_steps->copyHomework("s1")), 1);
  EXPECT_TRUE(doc("schools/s1/homework/2025-03-04").exists());
  EXPECT_FALSE(doc("schools/s1/homework/2025-03-05").exists());

  // An assignment day that is no day would name another document than a day's.
  settings().put("homework_today", json(QVariantList{item("2025/03/04/x")}));
  // The first ten characters, "2025/03/04", have the length of a day, but their slashes would
  // split the path into further levels. The step throws before anything is written there.
  EXPECT_THROW(await(m_steps->copyHomework("s1")), std::runtime_error);
  EXPECT_FALSE(doc("schools/s1/homework/2025/03/04").exists());
}

TEST_P(LocalKeyCopyStepsTest, AFailingStepIsReportedWhileTheLaterStepsStillRun) {
  // Breaks the second of the four steps, which leaves homework and marks to prove that the run
  // goes on.
  quizBox().put("quiz_1", "{not json");
  settings().put("homework_today", QVariantList{QVariantMap{{"task", "Read"}}});
  settings().put("manual_marks", json(QVariantList{QVariantMap{{"studentId", "a"}, {"marks", 18}}}));
  const LocalKeyCopySteps::Outcome outcome = await(m_steps->runAll("s1"));
  // The outcome puts the step's label before the message, while the event log further down has the
  // bare message, since its entity type already names the step.
  EXPECT_EQ(outcome.errors, (QStringList{"Quiz: The value of \"quiz_1\" is not valid JSON"}));
  // Only the steps that succeed add to the total: one for homework and one for marks.
  EXPECT_EQ(outcome.records, 2);
  EXPECT_TRUE(doc("schools/s1/homework/" + today()).exists());
  EXPECT_EQ(doc("schools/s1/marks/" + today()).data().value("data").toArray().size(), 1u);
  const auto logged = events();
  ASSERT_EQ(logged.size(), 8u);
  // Every step logs two events, so the step at position n, counted from 0, ends at index 2n + 1:
  // quiz at 3, homework at 5.
  EXPECT_EQ(logged[3], std::make_tuple(QString("legacy_quiz"), QString("failure"),
                                       QString("The value of \"quiz_1\" is not valid JSON")));
  EXPECT_EQ(logged[5],
            std::make_tuple(QString("legacy_homework"), QString("success"), QString("1 record(s)")));
}

// Each TEST_P above runs once per backend, so an expectation has to hold for both.
INSTANTIATE_TEST_SUITE_P(Backends, LocalKeyCopyStepsTest,
                         ::testing::Values(BackendKind::Embedded, BackendKind::Rest),
                         lumora::test::backendName);

}  // namespace
