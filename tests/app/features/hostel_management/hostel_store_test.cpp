// The hostel store against the embedded cloud and its messaging server: roll calls with their one
// document per day and their alerts to the one student's guardians, fee reminders by what is owed
// and when, resident codes that clash with no other, the fixed Monday menu, and lists that fail whole.
#include "hostel_fixture.h"

#include "core/l10n/app_locale.h"

#include <gtest/gtest.h>

namespace {

using namespace hostel_test;

// Runs the hostel service against the test cloud and checks what it leaves behind: documents under
// schools/s1 and messages in the outbox. Service calls are awaited, so their effects can be read
// straight after, and lists are taken as the first feed a stream delivers, holding items or an
// error. Where a test needs a particular starting state, it writes raw documents through db(). The
// principal is signed in after the base fixture has stored the students and parents; a parent's
// childIds link them to the student an alert is about.
class HostelStoreTest : public HostelTest {
 protected:
  void SetUp() override {
    HostelTest::SetUp();
    signIn();
  }
  static HostelAttendanceRecord mark(HostelAttendanceType type, kit::LocalDateTime at, bool present) {
    // The marks are all for s02, whose one guardian in the fixture is p2, so the alert checks can
    // name a single expected recipient.
    return HostelAttendanceRecord{.studentId = "s02", .studentName = "Rohan Verma", .type = type, .date = at,
                                  .present = present};
  }
  // Returns the first feed the stream delivers. If none comes in time, the expectation fails and
  // an empty feed is returned, so the caller never reads an unset optional. The listener holds a
  // reference to got, which is declared before the subscription and therefore outlives it.
  template <class T>
  HostelFeed<T> firstFeed(kit::BroadcastStream<HostelFeed<T>> stream) {
    std::optional<HostelFeed<T>> got;
    kit::Subscription sub = stream.listen([&got](const HostelFeed<T>& f) { got = f; });
    EXPECT_TRUE(spinUntil([&got] { return got.has_value(); }));
    return got.value_or(HostelFeed<T>{});
  }
};

TEST_F(HostelStoreTest, AbsenceAlertsReachOnlyTheStudentsGuardiansAndPresenceSendsNothing) {
  AppLocale::setHindi(false);
  const kit::LocalDateTime morning(2025, 3, 7, 6, 30);
  await(hostel().markAttendance("s1", mark(HostelAttendanceType::morning, morning, false)));
  // addDays(0) gives the same day again: the repeated mark falls on the same document but sends a
  // second alert, hence one id and two messages below.
  await(hostel().markAttendance("s1", mark(HostelAttendanceType::morning, morning.addDays(0), false)));
  EXPECT_EQ(documentIds("hostel_attendance"), QStringList{"s02_morning_2025-3-7"});
  const QList<OutboxMessage> sent = outbox();
  ASSERT_EQ(sent.size(), 2);
  for (const OutboxMessage& m : sent) {
    EXPECT_EQ(m.recipientType, "guardian");
    EXPECT_EQ(m.recipientId, "s02");
    // Only p2 has s02 among the childIds; p1, the parent of the other student, must not be
    // reached.
    EXPECT_EQ(reached(m), QStringList{"parent:p2"});
    EXPECT_EQ(m.title, "Hostel Absence");
    EXPECT_EQ(m.body, "Rohan Verma absent in सुबह attendance.");
    EXPECT_EQ(m.channels, (QStringList{"sms", "whatsapp", "push"}));
  }

  await(hostel().markAttendance("s1", mark(HostelAttendanceType::morning, morning, true)));
  const cloud::Map stored = await(db().doc("schools/s1/hostel_attendance/s02_morning_2025-3-7").get()).data();
  // The default of false makes a missing field fail as well. This third mark replaced the absence
  // in the same document, and the outbox stays at 2.
  EXPECT_TRUE(stored.value("present").toBool(false));
  EXPECT_EQ(outbox().size(), 2);

  // The night's word stays Hindi in English mode; 23:59 and 00:01 fall on two days.
  await(hostel().markAttendance("s1", mark(HostelAttendanceType::morning, kit::LocalDateTime(2025, 3, 8, 23, 59), true)));
  await(hostel().markAttendance("s1", mark(HostelAttendanceType::night, kit::LocalDateTime(2025, 3, 9, 0, 1), false)));
  // Five marks leave three documents: the three of the 7th share one, and the two made two minutes
  // apart around midnight have one each.
  EXPECT_EQ(documentIds("hostel_attendance"),
            (QStringList{"s02_morning_2025-3-7", "s02_morning_2025-3-8", "s02_night_2025-3-9"}));
  EXPECT_EQ(sentTo().last(), "guardian:s02|Rohan Verma absent in रात attendance.");
  for (const OutboxMessage& m : outbox()) EXPECT_NE(m.recipientType, "parents");
}

TEST_F(HostelStoreTest, AFailedRollCallWriteSendsNoAlert) {
  cloudApp->faults().failNext("unavailable");
  // The record is written before the alert goes out. In the other order, guardians would hear of
  // an absence that was never stored.
  EXPECT_ANY_THROW(await(hostel().markAttendance("s1", mark(HostelAttendanceType::night, kit::LocalDateTime(2025, 3, 7), false))));
  EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(HostelStoreTest, FeeRemindersGoToTheGuardiansOfThoseWhoOweSoon) {
  // The clock is held still so that the due dates worked out here and the service's own idea of
  // now cannot drift apart during the test.
  kit::ScopedFakeClock clock;
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const auto account = [&](const QString& student, const QString& name, double due, double paid,
                           std::optional<kit::LocalDateTime> at) {
    await(hostel().saveHostelFee("s1", HostelFeeRecord{.studentId = student, .studentName = name, .totalDue = due,
                                                       .paid = paid, .nextDueDate = at}));
  };
  // 3 days and 20 hours are 92 hours, or 331,200,000,000 microseconds. That does not fit in 32
  // bits, so the product starts from a 64-bit 3.
  const kit::LocalDateTime soon = kit::LocalDateTime::fromMicrosSinceEpoch(
      now.toUtcMicros() + (3LL * 24 + 20) * 3600 * 1'000'000);
  // A reminder needs an amount still owed and a date that is near, past or not set. The first and
  // third cases each miss just one of the two conditions.
  const struct {
    const char* what;
    std::optional<kit::LocalDateTime> due;
    double total, paid;
    bool reminded;
  } cases[] = {
      {"due in 10 days", now.addDays(10), 15000, 10000, false},
      {"due in 3 days and 20 hours", soon, 15000, 10000, true},
      {"nothing owed", now, 15000, 15000, false},
      {"overpaid", now, 15000, 16000, false},
      {"no due date", std::nullopt, 1200.5, 200, true},
      {"overdue", now.addDays(-30), 500, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const cloud::QuerySnapshot old = await(db().collection("schools/s1/hostel_fees").get());
    // Reminders go over the accounts of the whole school, so those of earlier cases are removed;
    // otherwise one could be reminded again and be counted for this case.
    for (const cloud::DocumentSnapshot& d : old.docs()) await(d.reference().remove());
    // The outbox keeps growing over the cases, so each one looks only at the messages added after
    // this count.
    const int before = int(outbox().size());
    account("s02", "Rohan Verma", c.total, c.paid, c.due);
    await(hostel().sendFeeDueReminders("s1"));
    const QList<OutboxMessage> sent = outbox().mid(before);
    ASSERT_EQ(sent.size(), c.reminded ? 1 : 0);
    if (!c.reminded) continue;
    EXPECT_EQ(sent[0].recipientType, "guardian");
    EXPECT_EQ(reached(sent[0]), QStringList{"parent:p2"});
    // Half a rupee rounds up: 1200.5 less 200 is 1000.5, adding 0.5 gives 1001, and the cast drops
    // any fraction left.
    EXPECT_EQ(sent[0].body, "Rohan Verma: ₹" +
                                QString::number(qint64(c.total - c.paid + 0.5)) + " pending.");
  }
  // A fixed text backs up the computed one above. The first message comes from the second case, as
  // the first sends none: 15000 less 10000 is 5000.
  EXPECT_EQ(sentTo().at(0), "guardian:s02|Rohan Verma: ₹5000 pending.");
}

TEST_F(HostelStoreTest, ResidentsKeepTheirCodeOrGetOneNoOtherHolds) {
  kit::ScopedFakeClock clock;
  HostelStudent kept;
  kept.studentId = "s01";
  // A code already set on the record is stored as it is; one is made only for a record that has
  // none, as in the loop below.
  kept.hostelStudentId = "HST-42";
  const QString keptId = await(hostel().allocateBed("s1", kept));
  EXPECT_EQ(await(db().doc("schools/s1/hostel_students/" + keptId).get()).data().value("hostelStudentId").toString(),
            "HST-42");

  // Another resident holds the code of this very millisecond: the new one is moved on.
  const QString now = HostelFirestoreService::residentCode(clock.clock.nowMicros() / 1000);
  await(db().doc("schools/s1/hostel_students/older").set({{"hostelStudentId", now}}));
  QSet<QString> codes{"HST-42", now};
  // The clock does not move, so each round starts from the same taken code. The new one must also
  // avoid the codes given in the rounds before, which the set collects.
  for (int i = 0; i < 3; ++i) {
    HostelStudent fresh;
    fresh.studentId = "s02";
    const QString id = await(hostel().allocateBed("s1", fresh));
    const QString code =
        await(db().doc("schools/s1/hostel_students/" + id).get()).data().value("hostelStudentId").toString();
    EXPECT_TRUE(code.startsWith("HST-")) << code.toStdString();
    EXPECT_FALSE(codes.contains(code)) << code.toStdString();
    codes.insert(code);
  }
  // residentCode() takes milliseconds, and the number in the code is not padded: a time ending in
  // 007 gives "HST-7".
  EXPECT_EQ(HostelFirestoreService::residentCode(1'700'000'000'007), "HST-7");
}

TEST_F(HostelStoreTest, TheMondayMenuIsFixedAndDaysComeInNameOrder) {
  // Monday already exists with another breakfast and a special meal, so the save below has
  // something to replace.
  await(db().doc("schools/s1/hostel_mess_menu/Monday")
            .set({{"day", "Monday"}, {"breakfast", "Bread"}, {"specialMeal", "Kheer"}}));
  await(db().doc("schools/s1/hostel_mess_menu/Wednesday").set({{"day", "Wednesday"}}));
  await(db().doc("schools/s1/hostel_mess_menu/Friday").set({{"day", "Friday"}}));
  await(hostel().saveMessDay("s1"));
  const HostelFeed<MessMenuDay> feed = firstFeed(hostel().watchMessMenu("s1"));
  ASSERT_FALSE(feed.error);
  QStringList days;
  for (const MessMenuDay& d : feed.items) days << d.day;
  // The order is by name, neither that of the week nor that in which the days were stored.
  EXPECT_EQ(days, (QStringList{"Friday", "Monday", "Wednesday"}));
  const MessMenuDay& monday = feed.items.at(1);
  EXPECT_EQ(monday.breakfast, "Poha & Milk");
  EXPECT_EQ(monday.lunch, "Dal, Rice, Roti");
  EXPECT_EQ(monday.dinner, "Khichdi");
  // The special meal is gone, so saving replaces the whole document; a merge would have kept
  // "Kheer".
  EXPECT_FALSE(monday.specialMeal);
}

TEST_F(HostelStoreTest, ARoomOfTheWrongShapeFailsItsWholeList) {
  await(db().doc("schools/s1/hostels/h1/rooms/a").set({{"roomNumber", "R-101"}}));
  // Room a is valid by itself. Room b stores its beds as the real 4.0, and that alone must turn
  // the feed into an error without items, so that no shortened list passes for the full one.
  await(db().doc("schools/s1/hostels/h1/rooms/b").set({{"roomNumber", "R-102"}, {"totalBeds", 4.0}}));
  const HostelFeed<HostelRoom> feed = firstFeed(hostel().watchRooms("s1", "h1"));
  EXPECT_TRUE(feed.error);
  EXPECT_TRUE(feed.items.isEmpty());
  // An id that would leave the school's documents is refused, not followed.
  EXPECT_TRUE(firstFeed(hostel().watchRooms("s1", "h1/rooms/a")).error);
  // The school id is held to the same rule as the hostel id. For a write, the refusal arrives as
  // an exception from the awaited call, not as an error in a feed.
  EXPECT_ANY_THROW(await(hostel().saveHostelFee("../s2", HostelFeeRecord{.studentId = "s02"})));
}

TEST_F(HostelStoreTest, VisitorsComeNewestFirstAndLeaveAtTheServersTime) {
  HostelVisitor early;
  early.visitorName = "Early";
  early.entryTime = kit::LocalDateTime(2025, 3, 7, 9, 5);
  // The copy differs from the first visitor only in name and entry time, so nothing but the time
  // can decide the order.
  HostelVisitor late = early;
  late.visitorName = "Late";
  late.entryTime = kit::LocalDateTime(2025, 3, 7, 17, 40);
  const QString earlyId = await(hostel().logVisitor("s1", early));
  await(hostel().logVisitor("s1", late));
  // Only the early visitor leaves, by the id that logVisitor returned. The late one has to stay
  // inside, which shows that the exit touched a single record.
  await(hostel().exitVisitor("s1", earlyId));
  const HostelFeed<HostelVisitor> feed = firstFeed(hostel().watchVisitors("s1"));
  ASSERT_EQ(feed.items.size(), 2);
  // Logged second but entered at 17:40, so it stands before the visitor of 9:05.
  EXPECT_EQ(feed.items[0].visitorName, "Late");
  EXPECT_TRUE(feed.items[0].inside());
  EXPECT_FALSE(feed.items[1].inside());
  // An exit for an id that has no record must fail, so that the caller learns of it.
  EXPECT_ANY_THROW(await(hostel().exitVisitor("s1", "missing")));
}

}  // namespace
