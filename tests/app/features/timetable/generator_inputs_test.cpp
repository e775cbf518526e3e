/*
 * Checks what the timetable generator works from and what it leaves behind: the subject loads of a
 * class, the teacher roster, the days blocked by leave and the saved weeks. Most tests put JSON
 * into the settings box, create a notifier that reads it once, change it through its methods and
 * compare both its state and the stored text. The session is looked up when a change is made, so a
 * test can swap the user under a living notifier. The last test takes its leaves from documents on
 * the test device's cloud instead.
 */
#include "features/timetable/data/generator_inputs.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "features/timetable/data/generator_storage.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/clock.h"

#include "support/app_fixture.h"
#include "support/app_test_device.h"
#include "support/test_util.h"

#include "session_as.h"
#include "timed_period.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using lumora::test::await;

AuthSessionState sessionOf(UserRole role) {
  return AuthSessionState{AuthPhase::authenticated, lumora::test::timetableUser(role), false};
}

// The subject is optional so that a teacher without the field can be told from one whose subject
// is empty; the seeding test uses both.
StaffProfile staffTeacher(const char* id, const char* name, std::optional<QString> subject) {
  return StaffProfile{.id = id, .schoolId = "school_001", .name = name, .subject = std::move(subject)};
}

// The staff list as a source the test completes when it likes; counts how often it was asked.
struct StaffSource {
  int asked = 0;
  // One future stands behind each request, so completing or failing it once settles the read a
  // notifier is waiting for.
  kit::Future<QList<StaffProfile>> list;

  TeacherRosterNotifier::TeacherSource source() {
    // The task keeps a pointer to this object while it waits. The tests therefore declare the
    // source before the notifier, so that it is destroyed after it.
    return [this](QString) -> QCoro::Task<QList<StaffProfile>> {
      ++asked;
      co_return co_await list;
    };
  }
};

class GeneratorInputsTest : public lumora::test::BoxesFixture {
 protected:
  TeacherRosterNotifier::SessionSource sessionSource() {
    // Reads the fixture's session at each call instead of copying it, so assigning to that member
    // changes what existing notifiers are allowed to do.
    return [this] { return session; };
  }
  // Each call makes a new notifier that reads the box afresh, which is how the tests tell what was
  // stored from what is merely in memory.
  std::unique_ptr<SubjectRequirementsNotifier> loads(const QString& className = "Class_8") {
    return std::make_unique<SubjectRequirementsNotifier>("school_001", className, sessionSource());
  }
  std::unique_ptr<TeacherRosterNotifier> roster(StaffSource& staff) {
    return std::make_unique<TeacherRosterNotifier>("school_001", sessionSource(), staff.source());
  }
  QVariant stored(const QString& key) { return settings().get(key); }

  AuthSessionState session = sessionOf(UserRole::principal);
};

TEST_F(GeneratorInputsTest, StoredLoadsAreReadOrGiveAnEmptyList) {
  const QString key = "subject_requirements_school_001_Class_8";
  EXPECT_EQ(SubjectRequirementsNotifier::_key("school_001", "Class_8"), key);
  // A list is taken whole or not at all: one element of the wrong shape also drops the good one
  // before it. Missing fields are no error, though: {"periodsPerWeek":3} becomes an empty subject
  // with 3 periods, and a missing count becomes 1.
  struct Case {
    const char* what;
    QVariant value;
    QList<SubjectRequirement> want;
  };
  const Case cases[] = {
      {"nothing stored", {}, {}},
      {"a count missing counts one period",
       QString(R"([{"subject":"Maths"},{"periodsPerWeek":3}])"),
       {{"Maths", 1}, {"", 3}}},
      {"not text", QVariantList{}, {}},
      {"not JSON", QString("[{"), {}},
      {"not a list", QString(R"({"subject":"Maths"})"), {}},
      {"an element of another shape",
       QString(R"([{"subject":"Maths","periodsPerWeek":2},{"subject":7}])"),
       {}},
      {"a count that is not whole", QString(R"([{"subject":"Maths","periodsPerWeek":2.5}])"), {}},
  };
  for (const Case& c : cases) {
    // An invalid variant means nothing is stored. The key has to be removed then, or the value of
    // the case before would still be there.
    if (c.value.isValid()) {
      settings().put(key, c.value);
    } else {
      settings().remove(key);
    }
    EXPECT_EQ(loads()->state(), c.want) << c.what;
  }
}

TEST_F(GeneratorInputsTest, AddingAndRemovingSubjects) {
  auto notifier = loads();
  // An empty answer means there was no failure to report. It is also the answer when there was
  // nothing to add, so it does not prove that a line was written.
  EXPECT_EQ(notifier->add(" Maths ", 4), std::nullopt);
  EXPECT_EQ(stored("subject_requirements_school_001_Class_8"),
            QVariant(QString(R"([{"subject":"Maths","periodsPerWeek":4}])")));
  // Nothing to add: no write, no change.
  EXPECT_EQ(notifier->add("  ", 4), std::nullopt);
  EXPECT_EQ(notifier->add("Art", 0), std::nullopt);
  EXPECT_EQ(notifier->state().size(), 1);
  // The same subject again is a second line; the generator adds them up.
  notifier->add("Maths", 2);
  notifier->add("Hindi", 5);
  EXPECT_EQ(notifier->state(), (QList<SubjectRequirement>{{"Maths", 4}, {"Maths", 2}, {"Hindi", 5}}));
  notifier->removeAt(1);
  // After the second "Maths" line is gone two lines are left, so 3 and -1 are both outside the
  // list and are ignored without an error.
  notifier->removeAt(3);
  notifier->removeAt(-1);
  EXPECT_EQ(notifier->state(), (QList<SubjectRequirement>{{"Maths", 4}, {"Hindi", 5}}));
  EXPECT_EQ(loads()->state(), notifier->state());
  // Another class's load is its own.
  EXPECT_TRUE(loads("Class_9")->state().isEmpty());
}

TEST_F(GeneratorInputsTest, OnlyStaffChangeLoadsAndTheRoster) {
  // One teacher and one subject are stored beforehand so that removing or editing index 0 would
  // really change something if it were let through. A stored roster also keeps the staff list from
  // being read.
  settings().put("teacher_subjects_school_001",
                 QString(R"([{"staffId":"","name":"A","subjects":["Maths"]}])"));
  settings().put("subject_requirements_school_001_Class_8",
                 QString(R"([{"subject":"Maths","periodsPerWeek":4}])"));
  StaffSource staff;
  auto load = loads();
  auto teachers = roster(staff);
  const QVariantMap before = settings().toMap();
  const std::function<void()> changes[] = {
      [&] { load->add("Hindi", 3); },        [&] { load->removeAt(0); },
      [&] { teachers->addTeacher("B"); },    [&] { teachers->removeTeacher(0); },
      [&] { teachers->setSubjects(0, {}); },
  };
  // The notifiers were made for a principal, so the refusal has to come from the check at the time
  // of the change. The last session is a default one, without a role given to it.
  for (AuthSessionState refused :
       {sessionOf(UserRole::student), sessionOf(UserRole::parent), AuthSessionState{}}) {
    session = refused;
    for (const auto& change : changes) EXPECT_THROW(change(), StateError);
  }
  EXPECT_EQ(settings().toMap(), before);
  // The lists in memory are untouched as well, so the check comes before the change and not just
  // before the write.
  EXPECT_EQ(load->state().size(), 1);
  EXPECT_EQ(teachers->state().size(), 1);
}

TEST_F(GeneratorInputsTest, AFailedWriteIsAnsweredAndTheChangeStays) {
  auto load = loads();
  // The stores are closed after the notifier has read its list, so only the write can fail. The
  // failure comes back as text rather than as an exception, and the line stays in memory although
  // it was not stored.
  kit::BoxStore::instance().closeAll();
  const std::optional<QString> failure = load->add("Maths", 4);
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->isEmpty());
  EXPECT_EQ(load->state(), (QList<SubjectRequirement>{{"Maths", 4}}));
}

TEST_F(GeneratorInputsTest, EditingTheRoster) {
  StaffSource staff;
  // Only the name is stored; the staff id and the subjects are read as empty, so older or shorter
  // entries do not spoil the roster.
  settings().put("teacher_subjects_school_001", QString(R"([{"name":"A"}])"));
  auto teachers = roster(staff);
  EXPECT_EQ(staff.asked, 0);  // a stored roster is not seeded
  EXPECT_EQ(teachers->state(), (QList<TeacherSubjects>{{"", "A", {}}}));
  EXPECT_EQ(teachers->addTeacher("  "), std::nullopt);
  teachers->addTeacher(" Ravi Kumar ");
  // Index 1 is the teacher just added, behind the stored "A". The repeated subject is kept as
  // given, while index 2 in the next line is past the end and changes nothing.
  teachers->setSubjects(1, {"Maths", "Maths"});
  teachers->setSubjects(2, {"Art"});
  teachers->removeTeacher(0);
  teachers->removeTeacher(5);
  EXPECT_EQ(teachers->state(), (QList<TeacherSubjects>{{"", "Ravi Kumar", {"Maths", "Maths"}}}));
  EXPECT_EQ(stored("teacher_subjects_school_001"),
            QVariant(QString(R"([{"staffId":"","name":"Ravi Kumar","subjects":["Maths","Maths"]}])")));
}

TEST_F(GeneratorInputsTest, AnEmptyRosterIsSeededFromTheStaffTeachers) {
  StaffSource staff;
  auto teachers = roster(staff);
  // The staff list is asked for while the notifier is being created, before the test lets it
  // answer.
  EXPECT_EQ(staff.asked, 1);
  // A teacher added by hand while the staff list is read stays, after the seeded ones.
  teachers->addTeacher("Hand Added");
  // The four subjects cover the ways one can be given: plain, a null string, with a space in
  // front, and absent. The null and the absent one both give a teacher with no subjects, and the
  // space is trimmed away.
  staff.list.complete({staffTeacher("s1", "Asha", "Maths"), staffTeacher("s2", "Bina", QString()),
                       staffTeacher("s3", "Chetan", " Hindi"), staffTeacher("s4", "Dev", std::nullopt)});
  // Seeding goes on only after the future completes, so the test has to run the event loop. Five
  // is the four staff teachers and the one added by hand.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return teachers->state().size() == 5; }));
  const QList<TeacherSubjects> want{{"s1", "Asha", {"Maths"}},
                                    {"s2", "Bina", {}},
                                    {"s3", "Chetan", {"Hindi"}},
                                    {"s4", "Dev", {}},
                                    {"", "Hand Added", {}}};
  EXPECT_EQ(teachers->state(), want);
  // The merged roster was stored, so a new notifier finds it and does not ask the staff list
  // again; the count stays at 1.
  TeacherRosterNotifier reread("school_001", sessionSource(), staff.source());
  EXPECT_EQ(reread.state(), want);
  EXPECT_EQ(staff.asked, 1);
}

TEST_F(GeneratorInputsTest, NoStaffTeachersOrAFailedReadWriteNothing) {
  {
    StaffSource staff;
    auto teachers = roster(staff);
    staff.list.complete({});
    lumora::test::drainEvents();
    EXPECT_TRUE(teachers->state().isEmpty());
    // An empty list must not be stored as a roster, because a stored one is not seeded and later
    // staff would not be picked up.
    EXPECT_FALSE(settings().contains("teacher_subjects_school_001"));
    // The next creation tries again.
    auto again = roster(staff);
    EXPECT_EQ(staff.asked, 2);
  }
  {
    StaffSource staff;
    auto teachers = roster(staff);
    // The failed read does not reach the code that made the notifier; the roster just stays empty
    // and unstored.
    staff.list.fail(std::make_exception_ptr(std::runtime_error("offline")));
    lumora::test::drainEvents();
    EXPECT_TRUE(teachers->state().isEmpty());
    EXPECT_FALSE(settings().contains("teacher_subjects_school_001"));
  }
  {
    // Seeding writes the roster: not for someone who may not.
    session = sessionOf(UserRole::student);
    StaffSource staff;
    auto teachers = roster(staff);
    EXPECT_EQ(staff.asked, 0);
  }
}

TEST_F(GeneratorInputsTest, ALeaveBlocksEachDayOfThisWeekItTouches) {
  kit::ScopedFakeClock fake;
  auto leave = [](const char* name, kit::LocalDateTime from, kit::LocalDateTime to) {
    return StaffLeave{.staffName = name, .fromDate = from, .toDate = to, .status = LeaveStatus::approved};
  };
  using T = kit::LocalDateTime;
  struct Case {
    const char* what;
    T now;
    QList<StaffLeave> leaves;
    // Entries are the name, a bar and the day with Monday as 0. Being a set, it holds "A|0" once
    // even when two leaves fall on the same Monday.
    QSet<QString> want;
  };
  // This Thursday's week runs from Monday 9 to Saturday 14 March. A leave from Tuesday 10 at 15:00
  // to Wednesday 11 at 08:00 blocks days 1 and 2 in full, although it covers only part of each.
  const T thursday(2026, 3, 12, 10, 0);
  // Sunday 15 March still belongs to the week that began on the 9th, so a leave from the 16th
  // blocks nothing yet. Sunday itself has no entry: a leave running past Saturday stops at day 5.
  const T sunday(2026, 3, 15, 18, 0);
  const Case cases[] = {
      {"Tuesday afternoon to Wednesday morning",
       thursday,
       {leave("A", T(2026, 3, 10, 15), T(2026, 3, 11, 8))},
       {"A|1", "A|2"}},
      {"ended last Saturday", thursday, {leave("A", T(2026, 3, 2), T(2026, 3, 7, 17))}, {}},
      {"from last week into Monday, twice",
       thursday,
       {leave("A", T(2026, 3, 5), T(2026, 3, 9, 9)), leave("A", T(2026, 3, 9, 12), T(2026, 3, 9, 13))},
       {"A|0"}},
      {"past Saturday into Sunday", thursday, {leave("B", T(2026, 3, 14, 9), T(2026, 3, 16))}, {"B|5"}},
      {"on a Sunday the week ending that day",
       sunday,
       {leave("A", T(2026, 3, 14), T(2026, 3, 14)), leave("B", T(2026, 3, 16), T(2026, 3, 17))},
       {"A|5"}},
      {"on a Monday", T(2026, 3, 9, 7), {leave("A", T(2026, 3, 9, 8), T(2026, 3, 9, 9))}, {"A|0"}},
  };
  for (const Case& c : cases) {
    fake.clock.setNowMicros(c.now.toUtcMicros());
    EXPECT_EQ(unavailableTeachersThisWeek(c.leaves), c.want) << c.what;
  }
}

TEST_F(GeneratorInputsTest, SavingWritesExactlyTheGeneratedWeeks) {
  // Kept as raw text so that the comparison at the end would notice even a rewrite with the same
  // meaning.
  const QString untouched = QStringLiteral(R"({"className":"Class_5","schedule":{}})");
  settings().put("timetable_school_001_Class_5", untouched);
  WeekSchedule week;
  week.set(0, {lumora::test::timedPeriod(1, "Maths", 8, 0, 8, 45)});
  GeneratedSchedules schedules;
  schedules.set("Class_6", week);
  schedules.set("Class_3", week);
  const QStringList keysBefore = settings().keys();

  // The role is checked before the first week is written, so a refused save leaves no class half
  // done.
  EXPECT_THROW(await(saveGeneratedSchedules(sessionOf(UserRole::student), "school_001", schedules)),
               StateError);
  EXPECT_EQ(settings().keys(), keysBefore);

  await(saveGeneratedSchedules(sessionOf(UserRole::principal), "school_001", schedules));
  QStringList added = settings().keys();
  // Taking away the earlier keys leaves just what the save added, so an extra key would show up as
  // well as a missing one.
  for (const QString& k : keysBefore) added.removeOne(k);
  EXPECT_EQ(added, (QStringList{"timetable_school_001_Class_3", "timetable_school_001_Class_6"}));
  EXPECT_EQ(settings().get("timetable_school_001_Class_5"), QVariant(untouched));
  // Read back through the timetable's own loader, which shows that the stored form is one the
  // timetable understands.
  const WeeklyTimetable six = TimetableNotifier::_loadOrDefaultTimetable("school_001", "Class_6");
  EXPECT_EQ(six, (WeeklyTimetable{.className = "Class_6", .schedule = week}));

  // Unlike adding a subject, which answers with a text, saving lets the store's error out to the
  // caller.
  kit::BoxStore::instance().closeAll();
  EXPECT_THROW(await(saveGeneratedSchedules(sessionOf(UserRole::principal), "school_001", schedules)),
               kit::StoreError);
}

// The leaves as the live listener delivers them from the school's documents.
class ApprovedLeavesTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    actAs("principal", "school_001");  // the school's leaves are its staff's to read
  }
  // Writes a leave of one day, from midnight to 18:00 in March 2026, on the server side, so that
  // it reaches the provider through the listener. The wait makes sure each document is there
  // before the next is written.
  void addLeave(const char* id, const char* name, int fromDay, const char* status) {
    const cloud::Map doc{
        {"staffName", name},
        {"fromDate", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, fromDay).toUtcMicros())},
        {"toDate", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, fromDay, 18).toUtcMicros())},
        {"reason", "Family"},
        {"status", status}};
    await(cloudApp->serverFirestore().doc(QStringLiteral("schools/school_001/staff_leaves/") + id).set(doc));
  }
};

TEST_F(ApprovedLeavesTest, OnlyApprovedLeavesNewestFirst) {
  kit::Notifier<QList<StaffLeave>>& leaves = read(approvedLeavesProvider);
  EXPECT_TRUE(leaves.state().isEmpty());  // none delivered yet
  addLeave("l1", "Asha", 9, "approved");
  addLeave("l2", "Bina", 11, "pending");
  addLeave("l3", "Chetan", 12, "approved");
  addLeave("l4", "Dev", 10, "cancelled");  // an unknown state is pending
  // The documents arrive through the event loop, so the test waits for both approved leaves
  // instead of reading the list straight away.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return leaves.state().size() == 2; }));
  EXPECT_EQ(leaves.state()[0].staffName, "Chetan");
  EXPECT_EQ(leaves.state()[1].staffName, "Asha");
  // The start was stored as a UTC timestamp and has to come back as the same local midnight; a
  // shift would move the leave to another day.
  EXPECT_EQ(leaves.state()[1].fromDate, kit::LocalDateTime(2026, 3, 9));
}

}  // namespace
