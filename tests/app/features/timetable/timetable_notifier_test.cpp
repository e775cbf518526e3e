/*
 * Checks how a class's week is loaded, changed and saved, using real notifiers in a provider
 * container over a settings box. Tests steer school, class, session and clock from outside, apply
 * periods to days, and compare the notifier's state with what the box holds. The box is filled and
 * read directly as JSON, so a fault in the notifier can't hide itself. Tests that switch school,
 * class or session fetch the notifier again instead of relying on an earlier reference.
 */
#include "features/timetable/data/timetable_notifier.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "kit/clock.h"
#include "kit/json.h"

#include "support/app_fixture.h"
#include "support/test_util.h"

#include "session_as.h"
#include "timed_period.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using lumora::test::await;

// Stands in for the school context: the effective school follows this value.
const kit::Provider<kit::Notifier<std::optional<QString>>> chosenSchoolProvider{
    QStringLiteral("chosenSchoolProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<std::optional<QString>>>(); }};

// The built-in week has no teacher names; these periods have one, so stored weeks carry that field
// through JSON as well.
Period lesson(int number, const char* subject, int sh, int sm, int eh, int em) {
  Period p = lumora::test::timedPeriod(number, subject, sh, sm, eh, em);
  p.teacherName = QStringLiteral("AI Teacher");
  return p;
}

class TimetableNotifierTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    // The override watches chosenSchoolProvider, so setting that value in a test makes the
    // effective school, and what depends on it, follow. It starts without a school.
    container = std::make_unique<kit::ProviderContainer>(
        std::vector<kit::Override>{effectiveSchoolIdProvider.overrideWith([](kit::Ref& ref) {
          return std::make_shared<std::optional<QString>>(ref.watch(chosenSchoolProvider).state());
        })});
    // Changing a week needs a staff session, so tests start with one and replace it only where the
    // role matters.
    signIn(UserRole::teacher);
  }
  void TearDown() override {
    // The notifiers work on the box, so their container goes before the base fixture is torn down.
    container.reset();
    // The language is global. One test ends in English, while another expects a Hindi message
    // without setting it.
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }

  void signIn(UserRole role) { lumora::test::signInAs(*container, role); }
  TimetableNotifier& live() { return container->read(timetableProvider); }
  TimetableNotifier& builder() { return container->read(timetableBuilderProvider); }
  // Keys have the form timetable_, school, class, as in "timetable_school_001_Class_8". The class
  // in the key and the one in the week may differ, which one test relies on.
  void store(const QString& key, const WeeklyTimetable& week) {
    settings().put(key, QString::fromUtf8(kit::compactJson(week.toJson())));
  }
  // Text that doesn't parse gives an empty week, so a comparison fails instead of reading an empty
  // optional.
  WeeklyTimetable stored(const QString& key) {
    const auto json = kit::parseJson(settings().get(key).toString().toUtf8());
    return json ? WeeklyTimetable::fromJson(*json) : WeeklyTimetable{};
  }
  // Days 0 to 4 are Monday to Friday. Saturday, day 5, is left out, which sets this week apart
  // from the built-in one and leaves a day to add.
  WeeklyTimetable weekdaysOnly(const QString& className) {
    WeeklyTimetable week{.className = className};
    for (int d = 0; d <= 4; ++d) week.schedule.set(d, {lesson(1, "Hindi", 8, 0, 8, 45)});
    return week;
  }

  kit::ScopedFakeClock fake;
  std::unique_ptr<kit::ProviderContainer> container;
};

TEST_F(TimetableNotifierTest, NothingStoredGivesTheBuiltInWeek) {
  const WeeklyTimetable& week = live().state();
  // With no school chosen, the notifier falls back to school_001.
  EXPECT_EQ(live().schoolId(), "school_001");
  EXPECT_EQ(week.className, "Class_8");
  struct Slot {
    const char* subject;
    const char* start;
    const char* end;
  };
  // One table serves all days: Saturday is expected to have just its first four rows, up to the
  // first break.
  const Slot builtIn[] = {
      {"Assembly", "08:00", "08:20"}, {"Hindi", "08:20", "09:05"},   {"Maths", "09:05", "09:50"},
      {"Break", "09:50", "10:10"},    {"Science", "10:10", "10:55"}, {"Social", "10:55", "11:40"},
      {"Break", "11:40", "12:10"},    {"English", "12:10", "12:55"}, {"Computer", "12:55", "13:40"}};
  QList<int> days;
  for (const auto& [day, periods] : week.schedule.days()) {
    days << day;
    SCOPED_TRACE(day);
    // Must stop the test on a mismatch, since the loop below uses the size to index the nine rows
    // of the table.
    ASSERT_EQ(periods.size(), day == 5 ? 4 : 9);
    for (int i = 0; i < periods.size(); ++i) {
      const Period& p = periods[i];
      EXPECT_EQ(p.number, i + 1);
      EXPECT_EQ(p.subject, builtIn[i].subject);
      EXPECT_EQ(p.startTime(), builtIn[i].start);
      EXPECT_EQ(p.endTime(), builtIn[i].end);
      EXPECT_EQ(p.isBreak, p.subject == "Break");
      EXPECT_EQ(p.isAssembly, p.subject == "Assembly");
      EXPECT_FALSE(p.isGame || p.isExam);
      EXPECT_TRUE(p.teacherName.isEmpty() && p.room.isEmpty());
    }
  }
  // Checks the order too, and that Sunday, day 6, has no entry.
  EXPECT_EQ(days, (QList<int>{0, 1, 2, 3, 4, 5}));
  // The built-in week lives in memory only.
  EXPECT_FALSE(settings().contains("timetable_school_001_Class_8"));
}

TEST_F(TimetableNotifierTest, NotifiersFollowTheirSchoolAndClass) {
  // Each school has a week for one class only, so the result shows which school and class were
  // used for the lookup.
  store("timetable_school_002_Class_9", weekdaysOnly("Class_9"));
  store("timetable_school_001_Class_7", weekdaysOnly("Class_7"));

  container->read(selectedClassProvider).setState(QStringLiteral("Class_9"));
  EXPECT_EQ(live().state(), TimetableNotifier::_defaultTimetable("Class_9"));  // school_001 has none
  // The class stays Class_9 and only the school changes, which is enough to move from the built-in
  // week to the stored one.
  container->read(chosenSchoolProvider).setState(QStringLiteral("school_002"));
  EXPECT_EQ(live().schoolId(), "school_002");
  EXPECT_EQ(live().state(), weekdaysOnly("Class_9"));

  // The builder has a class of its own.
  EXPECT_EQ(builder().className(), "Class_8");
  // Clearing the choice leads back to school_001, the school that has the Class_7 week.
  container->read(chosenSchoolProvider).setState(std::nullopt);
  container->read(selectedTimetableClassProvider).setState(QStringLiteral("Class_7"));
  EXPECT_EQ(builder().state(), weekdaysOnly("Class_7"));
  EXPECT_EQ(live().state(), TimetableNotifier::_defaultTimetable("Class_9"));
}

TEST_F(TimetableNotifierTest, ApplyToDaysReplacesTheListedDaysOnceTheBoxTookThem) {
  store("timetable_school_001_Class_8", weekdaysOnly("Class_8"));
  TimetableNotifier& notifier = live();
  const WeeklyTimetable before = notifier.state();
  const QList<Period> art{lesson(1, "Art", 9, 0, 9, 40), lesson(2, "Music", 9, 40, 10, 20)};

  std::optional<WeeklyTimetable> seenAtWrite;
  // The box signals its change during the write, so the copy taken here is the state at that
  // moment. With the notifier as context object, the connection ends with it.
  QObject::connect(&settings(), &kit::Box::changed, &notifier,
                   [&](const QString&) { seenAtWrite = notifier.state(); });
  await(notifier.applyToDays({0, 2}, art));

  ASSERT_TRUE(seenAtWrite);
  EXPECT_EQ(*seenAtWrite, before);  // not yet changed while the box wrote
  // Only days 0 and 2 are replaced; 1, 3 and 4 must keep their Hindi lesson.
  WeeklyTimetable expected = before;
  expected.schedule.set(0, art);
  expected.schedule.set(2, art);
  EXPECT_EQ(notifier.state(), expected);
  EXPECT_EQ(stored("timetable_school_001_Class_8"), expected);

  // A day not yet in the week comes after the others.
  await(notifier.applyToDays({5}, art));
  QList<int> days;
  for (const auto& day : notifier.state().schedule.days()) days << day.first;
  EXPECT_EQ(days, (QList<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(TimetableNotifierTest, ADayOutsideMondayToSaturdayWritesNothing) {
  store("timetable_school_001_Class_8", weekdaysOnly("Class_8"));
  TimetableNotifier& notifier = live();
  const WeeklyTimetable before = notifier.state();
  // -1 and 6 lie just outside the range 0 to 5; 7 and 1000 lie further out.
  for (const int day : {-1, 6, 7, 1000}) {
    try {
      // The valid day 1 comes first, so days applied one by one before the check would show up as
      // a changed Tuesday.
      await(notifier.applyToDays({1, day}, {lesson(1, "Art", 9, 0, 9, 40)}));
      ADD_FAILURE() << day << " was taken";
    } catch (const StateError& e) {
      // The message names the refused day, not the valid one listed before it.
      EXPECT_EQ(e.message(), QStringLiteral("दिन %1 स्कूल का दिन नहीं है (0 से 5); कुछ सहेजा नहीं गया।").arg(day));
    }
    EXPECT_EQ(notifier.state(), before) << day;
    EXPECT_EQ(stored("timetable_school_001_Class_8"), before) << day;
  }
}

TEST_F(TimetableNotifierTest, AFailingWriteKeepsThePreviousWeek) {
  TimetableNotifier& notifier = live();
  const WeeklyTimetable before = notifier.state();
  // The week is already loaded, so closing the boxes makes only the write fail. The error has to
  // come out through await(), with the state left as it was.
  kit::BoxStore::instance().closeAll();
  EXPECT_THROW(await(notifier.applyToDays({0}, {lesson(1, "Art", 9, 0, 9, 40)})), kit::StoreError);
  EXPECT_EQ(notifier.state(), before);
}

TEST_F(TimetableNotifierTest, OnlyStaffChangeAWeek) {
  struct Case {
    const char* who;
    AuthSessionState session;
  };
  // The restoring case has a teacher as its user, so the role alone must not be enough: the
  // session has to be authenticated as well.
  const Case cases[] = {
      {"signed out (the demo profile)", AuthSessionState::signedOut()},
      {"still restoring",
       AuthSessionState{AuthPhase::loading, lumora::test::timetableUser(UserRole::teacher), false}},
      {"student",
       AuthSessionState{AuthPhase::authenticated, lumora::test::timetableUser(UserRole::student), false}},
      {"parent",
       AuthSessionState{AuthPhase::authenticated, lumora::test::timetableUser(UserRole::parent), false}},
      {"public user",
       AuthSessionState{AuthPhase::authenticated, lumora::test::timetableUser(UserRole::publicUser), false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    container->read(authSessionProvider).setState(c.session);
    // Fetched after the session has changed, so that each case works with the notifier for that
    // session.
    TimetableNotifier& notifier = live();
    const WeeklyTimetable before = notifier.state();
    for (bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      try {
        await(notifier.applyToDays({0}, {lesson(1, "Art", 9, 0, 9, 40)}));
        ADD_FAILURE() << "accepted";
      } catch (const StateError& e) {
        EXPECT_EQ(e.message(),
                  hindi ? "समय-सारणी केवल स्टाफ़ बदल सकता है।" : "Only staff can change the timetable.");
      }
    }
    EXPECT_EQ(notifier.state(), before);
    // The box never held a week in this test, so a key here would mean that a refused change was
    // written.
    EXPECT_FALSE(settings().contains("timetable_school_001_Class_8"));
  }
  // Runs last because these writes succeed and would break the check for a missing key above.
  for (UserRole role : {UserRole::teacher, UserRole::principal, UserRole::superAdmin}) {
    signIn(role);
    EXPECT_NO_THROW(await(live().applyToDays({0}, {lesson(1, "Art", 9, 0, 9, 40)})))
        << UserRoleX::name(role).toStdString();
  }
}

TEST_F(TimetableNotifierTest, AWeekNamingAnotherClassIsSavedUnderItsOwnKey) {
  // The key says Class_8 but the week inside says Class_9, so a save that went by the week's own
  // name would overwrite the Class_9 entry stored next.
  store("timetable_school_001_Class_8", weekdaysOnly("Class_9"));
  store("timetable_school_001_Class_9", TimetableNotifier::_defaultTimetable("Class_9"));
  TimetableNotifier& notifier = live();
  EXPECT_EQ(notifier.state().className, "Class_9");

  await(notifier.applyToDays({1}, {lesson(1, "Art", 9, 0, 9, 40)}));
  // Loading keeps the name found in the week; saving replaces it with the notifier's own class, in
  // the state and in the box.
  EXPECT_EQ(notifier.state().className, "Class_8");
  EXPECT_EQ(stored("timetable_school_001_Class_8"), notifier.state());
  EXPECT_EQ(stored("timetable_school_001_Class_9"), TimetableNotifier::_defaultTimetable("Class_9"));
}

TEST_F(TimetableNotifierTest, TodayAndTheCurrentPeriodFollowTheLiveWeek) {
  // 09:30 falls into the built-in Maths period, 09:05 to 09:50, and Monday has all nine slots.
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 12, 14, 9, 30).toUtcMicros());  // a Monday
  EXPECT_EQ(container->read(todayScheduleProvider).size(), 9);
  ASSERT_TRUE(container->read(currentPeriodProvider));
  EXPECT_EQ(container->read(currentPeriodProvider)->subject, "Maths");

  // The new Monday has one period, 09:00 to 10:00, which still covers 09:30, so the current period
  // changes without moving the clock.
  await(live().applyToDays({0}, {lesson(1, "Art", 9, 0, 10, 0)}));
  EXPECT_EQ(container->read(todayScheduleProvider).size(), 1);
  EXPECT_EQ(container->read(currentPeriodProvider)->subject, "Art");

  // A save through the builder reaches the live week only when that one is made again.
  await(builder().applyToDays({0}, {lesson(1, "Drama", 9, 0, 10, 0)}));
  EXPECT_EQ(container->read(currentPeriodProvider)->subject, "Art");
  // The class was Class_8 by default already; setting it explicitly makes the live notifier again,
  // and it then reads the builder's save from the box.
  container->read(selectedClassProvider).setState(QStringLiteral("Class_8"));
  EXPECT_EQ(container->read(currentPeriodProvider)->subject, "Drama");

  fake.clock.setNowMicros(kit::LocalDateTime(2026, 12, 20, 9, 30).toUtcMicros());  // a Sunday
  // Changing the selection again has the schedule worked out anew for the new date. Sunday has no
  // entry in the week, so there are no periods and no current one.
  container->read(selectedClassProvider).setState(std::nullopt);
  EXPECT_TRUE(container->read(todayScheduleProvider).isEmpty());
  EXPECT_FALSE(container->read(currentPeriodProvider));
}

}  // namespace
