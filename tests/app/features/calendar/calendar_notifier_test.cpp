// The calendar's stored list: the built-in events, what a stored value that cannot be read wholly
// gives, the backup that keeps it, the upcoming window, the months and adding an event.
#include "features/calendar/domain/calendar_notifier.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"

#include "../timetable/session_as.h"
#include "support/app_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUuid>

namespace {

using lumora::test::await;

// Local wall time as microseconds since the epoch: Qt gives milliseconds, so the result is
// multiplied by 1000. Without an hour it means 10:00, not midnight, and the window test relies on
// that.
qint64 calendarLocalMicros(int year, int month, int day, int hour = 10) {
  return QDateTime(QDate(year, month, day), QTime(hour, 0)).toMSecsSinceEpoch() * 1000;
}

QStringList idsOf(const QList<CalendarEvent>& events) {
  QStringList ids;
  for (const CalendarEvent& e : events) ids << e.id;
  return ids;
}

// One stored event as JSON text, with the id also worked into both titles. Extra text lands right
// before the closing brace, so it has to bring its own leading comma.
QString storedEvent(const char* id, const char* date, const char* extra = "") {
  return QStringLiteral(
             R"({"id":"%1","title":"Event %1","titleHi":"कार्यक्रम %1","date":"%2","type":"exam"%3})")
      .arg(QString::fromUtf8(id), QString::fromUtf8(date), QString::fromUtf8(extra));
}

// Runs a real notifier over the settings box with a fake clock standing at 10:00 on 1 March 2026.
// The session and the handed-on lists live here, so tests can change the one and look into the
// other.
class CalendarNotifierTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    m_clock.clock.setNowMicros(calendarLocalMicros(2026, 3, 1));
  }

  // Builds a new notifier over the same box, so a second call plays the next app start. The
  // session is fetched through a callback, which lets a test swap the user under a notifier that
  // already exists.
  std::unique_ptr<CalendarNotifier> load() {
    return std::make_unique<CalendarNotifier>([this] { return session; },
                                              [this](QList<CalendarEvent> events) { handedOn << events; });
  }
  QVariant stored() { return settings().get(CalendarNotifier::kKey); }
  QVariant backup() { return settings().get(CalendarNotifier::kBackupKey); }

  kit::ScopedFakeClock m_clock;
  AuthSessionState session{AuthPhase::authenticated, lumora::test::timetableUser(UserRole::teacher), false};
  // One entry for each list the notifier hands on, oldest first.
  QList<QList<CalendarEvent>> handedOn;
};

}  // namespace

TEST_F(CalendarNotifierTest, AFirstStartStoresTheBuiltInEventsAndTheNextStartSortsThem) {
  auto first = load();
  // The first start keeps the order in which the built-ins are listed; sorting by date shows when
  // they are read back from the store.
  EXPECT_EQ(idsOf(first->state()), (QStringList{"nd1", "nd2", "nd3", "nd4", "h1", "e1", "s1"}));
  for (const CalendarEvent& e : first->state()) {
    // Rebuilding the date from its year, month and day drops the time, so equality means local
    // midnight.
    EXPECT_EQ(e.date, kit::LocalDateTime(e.date.year(), e.date.month(), e.date.day())) << e.id.toStdString();
    EXPECT_EQ(e.date.year(), 2026);
    EXPECT_TRUE(e.reminderEnabled);
    EXPECT_FALSE(e.description);
  }
  EXPECT_EQ(first->state()[2].title, "Gandhi Jayanti");
  EXPECT_EQ(first->state()[2].titleHi, "गांधी जयंती");
  // Nothing was stored before, so there is nothing to back up.
  EXPECT_FALSE(settings().contains(CalendarNotifier::kBackupKey));

  auto next = load();
  EXPECT_EQ(idsOf(next->state()), (QStringList{"nd1", "nd4", "nd2", "e1", "nd3", "h1", "s1"}));
  // Every load hands its list on to the reminders.
  ASSERT_EQ(handedOn.size(), 2);
  // The list handed on is the sorted one, not the order in the store.
  EXPECT_EQ(handedOn[1], next->state());
}

TEST_F(CalendarNotifierTest, AStoredCalendarIsNeverLost) {
  // "a" stands before "b" in the text but is dated later, so the expected {"b", "a"} also proves
  // the sort. "26-01-2025" cannot be read as a date and drops out alone.
  const QString dayMonthYear = "[" + storedEvent("a", "2026-03-05T00:00:00.000") + "," +
                               storedEvent("bad", "26-01-2025") + "," +
                               storedEvent("b", "2026-02-01T09:30:00.000") + "]";
  struct Case {
    const char* name;
    QVariant value;
    QStringList ids;
    // the value found at load was copied to the backup key
    bool backedUp;
    bool replaced;  // the built-ins were stored over it
  };
  const QStringList builtIns{"nd1", "nd2", "nd3", "nd4", "h1", "e1", "s1"};
  // Three outcomes: a list read wholly is used without a backup, a partly readable one gives its
  // good events and a backup, and one with nothing readable gives the built-ins. An empty array
  // counts as read wholly, so it stays empty and does not bring the built-ins back.
  const QList<Case> cases{
      {"an empty array", "[]", {}, false, false},
      {"one day-month-year date among good ones", dayMonthYear, {"b", "a"}, true, false},
      {"an element that is not an object", "[" + storedEvent("a", "2026-03-05") + ",7]", {"a"}, true, false},
      {"an element without an id",
       R"([{"title":"x","date":"2026-03-05"},)" + storedEvent("a", "2026-03-05") + "]",
       {"a"},
       true,
       false},
      {"text that is not JSON", "not json", builtIns, true, true},
      {"a JSON object", R"({"id":"a"})", builtIns, true, true},
      {"a list without one readable element", R"([1,{"id":"a"}])", builtIns, true, true},
      {"a value that is not text", QVariant(qint64(5)), builtIns, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one box; a backup left by the case before would spoil the check that none
    // was made.
    settings().remove(CalendarNotifier::kBackupKey);
    settings().put(CalendarNotifier::kKey, c.value);
    auto notifier = load();
    EXPECT_EQ(idsOf(notifier->state()), c.ids);
    EXPECT_EQ(settings().contains(CalendarNotifier::kBackupKey), c.backedUp);
    // The backup equals the value that was put, whatever its kind: the number 5 is kept as well as
    // broken text.
    if (c.backedUp) EXPECT_EQ(backup(), c.value);
    if (c.replaced) {
      // The built-ins come back in date order on a second load, which shows they were written to
      // the store and not just held in memory.
      EXPECT_EQ(idsOf(load()->state()), (QStringList{"nd1", "nd4", "nd2", "e1", "nd3", "h1", "s1"}));
    } else {
      EXPECT_EQ(stored(), c.value) << "left as it was";
    }
  }
}

TEST_F(CalendarNotifierTest, StoredFieldsReadWithTheirDefaults) {
  // The first event has no Hindi title, no reminder flag and an unknown type; the second sets each
  // of these.
  settings().put(
      CalendarNotifier::kKey,
      R"([{"id":"p","title":"Parents Meeting","date":"2026-03-20T11:00:00.000","type":"festival"},)"
      R"({"id":"q","title":"Sports","titleHi":"खेल","date":"2026-03-21T00:00:00.000","type":"holiday",)"
      R"("description":"On the big ground","reminderEnabled":false}])");
  auto notifier = load();
  ASSERT_EQ(notifier->state().size(), 2);
  const CalendarEvent& p = notifier->state()[0];
  // A missing Hindi title takes the plain title.
  EXPECT_EQ(p.titleHi, "Parents Meeting");
  // An unknown type such as "festival" reads as a school event and does not cost the user the
  // event.
  EXPECT_EQ(p.type, CalendarEventType::schoolEvent);
  EXPECT_TRUE(p.reminderEnabled);
  EXPECT_EQ(p.date, kit::LocalDateTime(2026, 3, 20, 11));
  const CalendarEvent& q = notifier->state()[1];
  EXPECT_EQ(q.type, CalendarEventType::holiday);
  EXPECT_EQ(q.description, "On the big ground");
  EXPECT_FALSE(q.reminderEnabled);
  // Filling in defaults does not count as a failed read, so no backup is made.
  EXPECT_FALSE(settings().contains(CalendarNotifier::kBackupKey));
}

TEST(CalendarEventJson, WritesEveryMemberInItsOrderAndReadsItBack) {
  const CalendarEvent republic{.id = "nd1",
                               .title = "Republic Day",
                               .titleHi = "गणतंत्र दिवस",
                               .date = kit::LocalDateTime(2025, 1, 26),
                               .type = CalendarEventType::nationalDay};
  // The text is compared whole, so member order matters, an unset description is written as null,
  // and the date carries milliseconds but no zone.
  EXPECT_EQ(kit::encodeJson(QVariant::fromValue(republic.toJson())),
            R"({"id":"nd1","title":"Republic Day","titleHi":"गणतंत्र दिवस","date":"2025-01-26T00:00:00.000",)"
            R"("type":"nationalDay","description":null,"reminderEnabled":true})");
  // Going through text and back shows that the null description returns as unset, since the events
  // are compared whole.
  const std::optional<QVariant> decoded =
      kit::decodeJson(kit::encodeJson(QVariant::fromValue(republic.toJson())));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(CalendarEvent::fromJson(*decoded), republic);
}

TEST_F(CalendarNotifierTest, UpcomingRunsFromNowToFourteenDaysOnAndMonthsKeepTheirYear) {
  // At 10:00 on 1 March the window ends at 10:00 on 15 March. Midnight on the 15th is inside and
  // midnight on the 16th outside; "now" sits exactly on the start and counts, while "mar1" is ten
  // hours past.
  settings().put(CalendarNotifier::kKey, "[" + storedEvent("mar1", "2026-03-01T00:00:00.000") + "," +
                                             storedEvent("now", "2026-03-01T10:00:00.000") + "," +
                                             storedEvent("mar15", "2026-03-15T00:00:00.000") + "," +
                                             storedEvent("mar16", "2026-03-16T00:00:00.000") + "," +
                                             storedEvent("mar2025", "2025-03-10T00:00:00.000") + "]");
  auto notifier = load();
  EXPECT_EQ(idsOf(notifier->upcoming()), (QStringList{"now", "mar15"}));
  // Just the year and month of the argument matter: the 31st at 23:00 still finds the events from
  // the 1st on.
  EXPECT_EQ(idsOf(notifier->eventsForMonth(kit::LocalDateTime(2026, 3, 31, 23))),
            (QStringList{"mar1", "now", "mar15", "mar16"}));
  // The same month of another year is kept apart.
  EXPECT_EQ(idsOf(notifier->eventsForMonth(kit::LocalDateTime(2025, 3, 1))), (QStringList{"mar2025"}));
  EXPECT_TRUE(notifier->eventsForMonth(kit::LocalDateTime(2026, 4, 1)).isEmpty());
}

TEST_F(CalendarNotifierTest, StaffAddEventsUnderANewRandomIdInDateOrder) {
  auto notifier = load();
  await(notifier->addEvent(kit::LocalDateTime(2026, 3, 5), "Science Fair", "विज्ञान मेला",
                           CalendarEventType::schoolEvent));
  const QList<CalendarEvent> events = notifier->state();
  ASSERT_EQ(events.size(), 8);
  const CalendarEvent added = events[1];  // after Republic Day, before Ambedkar Jayanti
  EXPECT_EQ(added.title, "Science Fair");
  // A version 4 UUID, which is made from random bits.
  EXPECT_EQ(QUuid::fromString(added.id).version(), QUuid::Random);
  EXPECT_TRUE(added.reminderEnabled);
  EXPECT_FALSE(added.description);
  // A fresh load gives the same ids in the same order, so the new event was stored as well.
  EXPECT_EQ(idsOf(load()->state()), idsOf(events));

  await(notifier->addEvent(kit::LocalDateTime(2026, 3, 6), "Quiz", "प्रश्नोत्तरी", CalendarEventType::exam));
  // 6 March sorts right after the fair on the 5th, so the quiz is at index 2.
  EXPECT_NE(notifier->state()[2].id, added.id);
}

TEST_F(CalendarNotifierTest, OnlyStaffMayAddAndAnyoneElseChangesNothing) {
  auto notifier = load();
  // Loading has already stored the built-ins, so this is a real value to compare with later.
  const QVariant before = stored();
  for (const AuthSessionState& other :
       {AuthSessionState{AuthPhase::authenticated, lumora::test::timetableUser(UserRole::student), false},
        AuthSessionState{AuthPhase::authenticated, lumora::test::timetableUser(UserRole::parent), false},
        AuthSessionState::signedOut()}) {
    // The notifier stays the same; it asks for the session when an event is added, so the swap
    // takes effect at once.
    session = other;
    EXPECT_THROW(await(notifier->addEvent(kit::LocalDateTime(2026, 3, 5), "x", "x", CalendarEventType::exam)),
                 StateError);
  }
  EXPECT_EQ(notifier->state().size(), 7);
  EXPECT_EQ(stored(), before);
}

TEST_F(CalendarNotifierTest, AFailedWriteFailsTheAddAndKeepsTheEventForThisRun) {
  auto notifier = load();
  // Closed after the load, so that the write made by adding is the one that fails.
  kit::BoxStore::instance().closeAll();
  EXPECT_THROW(await(notifier->addEvent(kit::LocalDateTime(2026, 3, 5), "Fair", "मेला",
                                        CalendarEventType::schoolEvent)),
               kit::StoreError);
  // The seven built-ins and the new event: the failed write does not take it out of the list
  // again.
  EXPECT_EQ(notifier->state().size(), 8);
}
