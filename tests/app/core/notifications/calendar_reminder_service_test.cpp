#include "core/notifications/calendar_reminder_service.h"

#include "core/l10n/app_locale.h"
#include "core/notifications/local_notification_client.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using lumora::test::await;

namespace {

struct Shown {
  int id;
  QString title;
  QString body;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and uses it when a comparison
// fails, so a mismatch prints the number and both texts instead of raw bytes.
void PrintTo(const Shown& s, std::ostream* os) {
  *os << s.id << " " << s.title.toStdString() << " | " << s.body.toStdString();
}

// Records what would have reached the desktop; can be told to refuse.
class RecordingNotifications final : public LocalNotificationClient {
 public:
  QCoro::Task<> initialize() override {
    // Counted before the possible throw, so failed attempts are included; the test of a failed
    // initialisation relies on that when it expects 2.
    ++initializeCalls;
    if (failInitialize) throw std::runtime_error("no notification service");
    co_return;
  }
  QCoro::Task<> show(int id, QString title, QString body) override {
    // The count of recorded notifications is the index of the next one, because a refused one is
    // not recorded. With failAtShow at 1 the first call passes (size 0) and the second throws
    // (size 1). Later calls go on being refused until the field is reset, and -1 matches no size.
    if (failAtShow == static_cast<int>(shown.size())) throw std::runtime_error("refused");
    shown.push_back({id, title, body});
    co_return;
  }

  int initializeCalls = 0;
  bool failInitialize = false;
  int failAtShow = -1;  // the index of the notification to refuse
  std::vector<Shown> shown;
};

const kit::LocalDateTime kMorning(2026, 12, 15, 8, 30);

// The id defaults to empty, so tests that care about identity across calls have to pass one. The
// date doubles as a time of day: leaving out the hour gives midnight.
CalendarEvent event(QString title, QString titleHi, kit::LocalDateTime date, CalendarEventType type,
                    bool reminder = true, QString id = {}) {
  return CalendarEvent{.id = std::move(id),
                       .title = std::move(title),
                       .titleHi = std::move(titleHi),
                       .date = date,
                       .type = type,
                       .reminderEnabled = reminder};
}

// A desktop that takes each notification only when the test lets it, so that calls overlap.
class HeldNotifications final : public LocalNotificationClient {
 public:
  QCoro::Task<> initialize() override { co_return; }
  QCoro::Task<> show(int id, QString title, QString body) override {
    // The call waits on a copy of the gate, while the test completes the member, so both must
    // refer to the same pending result. The texts are taken by value, which keeps them alive in
    // the coroutine while it is suspended.
    kit::Future<kit::Unit> wait = gate;
    co_await wait;
    shown.push_back({id, title, body});
  }
  kit::Future<kit::Unit> gate;
  std::vector<Shown> shown;
};

class CalendarReminders : public ::testing::Test {
 protected:
  // The clock counts in UTC microseconds, so the local morning is converted first; the service
  // then sees 15 December in whatever time zone the test runs.
  void SetUp() override { m_clock.clock.setNowMicros(kMorning.toUtcMicros()); }

  kit::ScopedFakeClock m_clock;
  // Members are built in the order they are declared: the clock, then the client, then the service
  // that is given the client. Moving m_service above m_desktop would hand it a pointer that has
  // not been built yet.
  std::shared_ptr<RecordingNotifications> m_desktop = std::make_shared<RecordingNotifications>();
  CalendarReminderService m_service{m_desktop};
};

}  // namespace

TEST_F(CalendarReminders, AnnouncesTodaysEntriesThatAskForAReminderInListOrder) {
  // The dates sit close to the edges of the day: 14 December 23:59 is a minute too early and 16
  // December 00:00 is the first moment too late. Two more entries match the day of the month but
  // differ in year or month, so comparing the day number alone would let them through.
  const QList<CalendarEvent> events{
      event("Maths test", "Maths test", kit::LocalDateTime(2026, 12, 15), CalendarEventType::exam),
      event("Diwali Holiday", "दीवाली अवकाश", kit::LocalDateTime(2026, 12, 15), CalendarEventType::holiday),
      event("Sports Day", "खेल दिवस", kit::LocalDateTime(2026, 12, 15, 9), CalendarEventType::schoolEvent,
            false),
      event("Annual Day", "वार्षिक दिवस", kit::LocalDateTime(2026, 12, 15, 23),
            CalendarEventType::schoolEvent),
      event("Republic Day", "गणतंत्र दिवस", kit::LocalDateTime(2026, 12, 14, 23, 59),
            CalendarEventType::nationalDay),
      event("Tomorrow's test", "कल की परीक्षा", kit::LocalDateTime(2026, 12, 16), CalendarEventType::exam),
      event("Last year", "पिछला साल", kit::LocalDateTime(2025, 12, 15), CalendarEventType::reminder),
      event("Other month", "दूसरा महीना", kit::LocalDateTime(2026, 11, 15), CalendarEventType::reminder),
  };
  // Numbers start at 100 and count the entries that are shown, not their places in the list.
  // Annual Day is fourth in the list but gets 102, since Sports Day before it has its reminder
  // switched off.
  const std::vector<Shown> expected{
      {100, "📅 Maths test", "परीक्षा — Maths test"},
      {101, "📅 दीवाली अवकाश", "अवकाश — Diwali Holiday"},
      {102, "📅 वार्षिक दिवस", "स्कूल कार्यक्रम — Annual Day"},  // 23:00 today, announced in the morning
  };
  // The texts are the same whatever the program's language (each language a run of its own, since a
  // run shows an entry once a day).
  for (const bool hindi : {true, false}) {
    AppLocale::setHindi(hindi);
    m_desktop->shown.clear();
    CalendarReminderService run(m_desktop);
    await(run.notifyTodayEvents(events));
    EXPECT_EQ(m_desktop->shown, expected) << "hindi " << hindi;
  }
  // The language is set on the class and not on an object of this test, so the loop's last choice,
  // false, is replaced before the test ends.
  AppLocale::setHindi(true);
  EXPECT_EQ(m_desktop->initializeCalls, 2);  // once per run
}

TEST_F(CalendarReminders, EveryKindHasItsHindiLabel) {
  const struct {
    CalendarEventType type;
    const char* label;
  } cases[] = {
      {CalendarEventType::holiday, "अवकाश"},
      {CalendarEventType::exam, "परीक्षा"},
      {CalendarEventType::nationalDay, "राष्ट्रीय दिवस"},
      {CalendarEventType::birthday, "जयंती"},
      {CalendarEventType::schoolEvent, "स्कूल कार्यक्रम"},
      {CalendarEventType::reminder, "अनुस्मारक"},
  };
  for (const auto& c : cases) {
    // The body is asked for directly, without a client or a clock, so a wrong label is reported
    // for the kind at fault.
    EXPECT_EQ(CalendarReminderService::reminderBody(event("X", "X", kMorning, c.type)),
              QString::fromUtf8(c.label) + " — X");
  }
}

TEST_F(CalendarReminders, NothingTodayStillInitialisesTheDesktop) {
  await(m_service.notifyTodayEvents({}));
  EXPECT_TRUE(m_service.isInitialized());
  const QList<CalendarEvent> notToday{
      event("Republic Day", "गणतंत्र दिवस", kit::LocalDateTime(2026, 1, 26), CalendarEventType::nationalDay)};
  // The second call has an entry, but for January, so still nothing is shown. The count staying at
  // 1 shows that a service that is already initialised does not initialise the client again.
  await(m_service.notifyTodayEvents(notToday));
  EXPECT_TRUE(m_desktop->shown.empty());
  EXPECT_EQ(m_desktop->initializeCalls, 1);
}

TEST_F(CalendarReminders, AnEntryIsShownOnceADayAndNewOnesTakeTheNextNumber) {
  const CalendarEvent maths =
      event("Maths test", "गणित परीक्षा", kit::LocalDateTime(2026, 12, 15), CalendarEventType::exam, true, "e-maths");
  const CalendarEvent sports = event("Sports Day", "खेल दिवस", kit::LocalDateTime(2026, 12, 15, 9),
                                     CalendarEventType::schoolEvent, true, "e-sports");
  await(m_service.notifyTodayEvents({maths}));
  // Same service, same day, same id: the repeat adds nothing, so the size below stays at 1.
  await(m_service.notifyTodayEvents({maths}));
  ASSERT_EQ(m_desktop->shown.size(), 1u);
  EXPECT_EQ(m_desktop->shown[0].id, 100);
  // An entry added later that day gets a number of its own, so it replaces nothing shown before.
  await(m_service.notifyTodayEvents({maths, sports}));
  ASSERT_EQ(m_desktop->shown.size(), 2u);
  EXPECT_EQ(m_desktop->shown[1], (Shown{101, "📅 खेल दिवस", "स्कूल कार्यक्रम — Sports Day"}));
  // The next day the same entry counts as not shown.
  const CalendarEvent tomorrow =
      event("Maths test", "गणित परीक्षा", kit::LocalDateTime(2026, 12, 16), CalendarEventType::exam, true, "e-maths");
  // Only the clock and the entry's date move on; the service and the id "e-maths" stay the same.
  // This shows that the record of shown entries depends on the day as well as on the id.
  m_clock.clock.setNowMicros(kit::LocalDateTime(2026, 12, 16, 8).toUtcMicros());
  await(m_service.notifyTodayEvents({tomorrow}));
  ASSERT_EQ(m_desktop->shown.size(), 3u);
  // Numbering runs on over midnight: 100 and 101 were used the day before, so this one is 102 and
  // does not start again at 100.
  EXPECT_EQ(m_desktop->shown[2].id, 102);
}

TEST(CalendarRemindersOverlapping, TwoCallsOfOneDayShowEachEntryOnce) {
  kit::ScopedFakeClock clock;
  clock.clock.setNowMicros(kMorning.toUtcMicros());
  auto desktop = std::make_shared<HeldNotifications>();
  CalendarReminderService service(desktop);
  // Entries made without an id are told apart by their content.
  const QList<CalendarEvent> today{
      event("Maths test", "गणित परीक्षा", kit::LocalDateTime(2026, 12, 15), CalendarEventType::exam),
      event("Annual Day", "वार्षिक दिवस", kit::LocalDateTime(2026, 12, 15), CalendarEventType::schoolEvent),
  };
  // Both calls start before the gate opens, so neither has had a notification accepted when the
  // second one begins. Marking entries as shown without regard to a call still under way would
  // produce four notifications here.
  service.startNotifyTodayEvents(today);
  service.startNotifyTodayEvents(today);
  // The gate stays complete from here on, so a notification that is only requested after this line
  // passes straight through as well.
  desktop->gate.complete({});
  ASSERT_TRUE(lumora::test::spinUntil([&] { return desktop->shown.size() >= 2u; }));
  // The wait above ends as soon as two have arrived. Running the remaining events gives a late
  // duplicate the chance to appear, and the comparison below would then find it.
  lumora::test::drainEvents();
  const std::vector<Shown> expected{{100, "📅 गणित परीक्षा", "परीक्षा — Maths test"},
                                    {101, "📅 वार्षिक दिवस", "स्कूल कार्यक्रम — Annual Day"}};
  EXPECT_EQ(desktop->shown, expected);
}

TEST_F(CalendarReminders, AFailedInitialisationEndsTheCallAndIsTriedAgain) {
  const QList<CalendarEvent> today{
      event("Maths test", "गणित परीक्षा", kit::LocalDateTime(2026, 12, 15), CalendarEventType::exam)};
  m_desktop->failInitialize = true;
  EXPECT_THROW(await(m_service.notifyTodayEvents(today)), std::runtime_error);
  EXPECT_FALSE(m_service.isInitialized());
  EXPECT_TRUE(m_desktop->shown.empty());
  m_desktop->failInitialize = false;
  await(m_service.notifyTodayEvents(today));
  // One failed attempt and one that worked. The entry appears after the second, so the failed call
  // did not mark it as shown.
  EXPECT_EQ(m_desktop->initializeCalls, 2);
  EXPECT_EQ(m_desktop->shown.size(), 1u);
}

TEST_F(CalendarReminders, ARefusedNotificationEndsTheCallAndIsTriedAgainLater) {
  const QList<CalendarEvent> today{
      event("First", "पहला", kit::LocalDateTime(2026, 12, 15), CalendarEventType::reminder),
      event("Second", "दूसरा", kit::LocalDateTime(2026, 12, 15), CalendarEventType::reminder),
      event("Third", "तीसरा", kit::LocalDateTime(2026, 12, 15), CalendarEventType::reminder),
  };
  // Index 1 is the second entry: "First" is recorded, "Second" throws, and "Third" is not
  // attempted because the call ends there.
  m_desktop->failAtShow = 1;
  EXPECT_THROW(await(m_service.notifyTodayEvents(today)), std::runtime_error);
  ASSERT_EQ(m_desktop->shown.size(), 1u);
  EXPECT_EQ(m_desktop->shown[0].title, "📅 पहला");
  m_desktop->failAtShow = -1;
  await(m_service.notifyTodayEvents(today));
  // Three and not four: the retry leaves out "First", which was already shown, and goes on with
  // the two that were not.
  ASSERT_EQ(m_desktop->shown.size(), 3u);
  EXPECT_EQ(m_desktop->shown[1].title, "📅 दूसरा");
  EXPECT_EQ(m_desktop->shown[2].title, "📅 तीसरा");
}

TEST(CalendarReminderProvider, UsesTheProgramsNotificationClient) {
  auto desktop = std::make_shared<RecordingNotifications>();
  // The client is replaced in the container before the service is read from it, so the service
  // that the provider builds receives the recording client.
  kit::ProviderContainer container({localNotificationClientProvider.overrideWithValue(desktop)});
  kit::ScopedFakeClock clock;
  clock.clock.setNowMicros(kMorning.toUtcMicros());
  const QList<CalendarEvent> today{
      event("Maths test", "गणित परीक्षा", kit::LocalDateTime(2026, 12, 15), CalendarEventType::exam)};
  await(container.read(calendarReminderServiceProvider).notifyTodayEvents(today));
  ASSERT_EQ(desktop->shown.size(), 1u);
  EXPECT_EQ(desktop->shown[0], (Shown{100, "📅 गणित परीक्षा", "परीक्षा — Maths test"}));
}
