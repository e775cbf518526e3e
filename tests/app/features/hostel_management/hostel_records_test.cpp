// The hostel records as stored: defaults of missing keys, refusal of values of the wrong kind (a count
// stored as a real), reals read from integers, and the explicit null of a visitor still inside.
#include "features/hostel_management/domain/hostel_models.h"

#include "kit/clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks the conversion between hostel records and database maps, without a database or a
// signed-in account. Reading fills absent keys with defaults and throws on a value of the wrong
// kind; writing puts an explicit null for a time not set and keeps counts as integers and amounts
// as reals. Each test builds its own records, so none depends on another.
TEST(HostelRecordsTest, MissingKeysTakeTheirDefaults) {
  const HostelRoom room = HostelRoom::fromFirestore("r1", {{"roomNumber", "R-101"}});
  EXPECT_EQ(room.roomNumber, "R-101");
  EXPECT_EQ(room.totalBeds, 4);
  EXPECT_EQ(room.occupiedBeds, 0);
  EXPECT_EQ(room.floor, "1");
  EXPECT_EQ(room.freeBeds(), 4);

  // Amounts are more lenient than counts: the integer 15000 is read as 15000.0, and an explicit
  // null for paid counts as missing and gives 0.
  const HostelFeeRecord fee = HostelFeeRecord::fromFirestore({{"totalDue", 15000}, {"paid", cloud::Value()}});
  EXPECT_EQ(fee.totalDue, 15000.0);
  EXPECT_EQ(fee.paid, 0.0);
  EXPECT_FALSE(fee.nextDueDate);

  // A visitor without an entry time gets the current one. The fake clock stands still, so the two
  // times can be compared to the microsecond.
  kit::ScopedFakeClock clock;
  const HostelVisitor visitor = HostelVisitor::fromFirestore("v1", {{"visitorName", "Suresh Verma (Father)"}});
  EXPECT_EQ(visitor.entryTime.toUtcMicros(), clock.clock.nowMicros());
  EXPECT_TRUE(visitor.inside());
}

TEST(HostelRecordsTest, ValuesOfTheWrongKindFailTheRead) {
  // Each read is wrapped in a function so that it runs inside EXPECT_THROW. Run while the table is
  // built, the first exception would end the test.
  const struct {
    const char* what;
    std::function<void()> read;
  } cases[] = {
      {"beds as a whole real", [] { HostelRoom::fromFirestore("r", {{"totalBeds", 4.0}}); }},
      {"occupied as text", [] { HostelRoom::fromFirestore("r", {{"occupiedBeds", "2"}}); }},
      {"hostel rooms as a real", [] { Hostel::fromFirestore("h", {{"totalRooms", 3.0}}); }},
      {"entry time as a number", [] { HostelVisitor::fromFirestore("v", {{"entryTime", 1700000000}}); }},
      {"amount as text", [] { HostelFeeRecord::fromFirestore({{"paid", "100"}}); }},
      {"name as a number", [] { HostelStudent::fromFirestore("s", {{"studentName", 7}}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(c.read(), std::invalid_argument);
  }
}

TEST(HostelRecordsTest, StoredFormsKeepTheirNullsAndKinds) {
  HostelVisitor inside;
  inside.visitorName = "Suresh Verma (Father)";
  inside.entryTime = kit::LocalDateTime(2025, 3, 7, 9, 5);
  const cloud::Map visitor = inside.toFirestore();
  // find() tells an absent key (no pointer) from a stored null. This check is fatal because the
  // next line follows the pointer.
  ASSERT_NE(visitor.find("exitTime"), nullptr);
  EXPECT_TRUE(visitor.find("exitTime")->isNull());

  HostelFeeRecord fee;
  fee.studentId = "s02";
  fee.totalDue = 15000;
  const cloud::Map stored = fee.toFirestore();
  // The amount was assigned as a whole number but must be stored as a real, while the bed count
  // below must stay an integer, since reading refuses a count stored as a real.
  EXPECT_EQ(stored.value("totalDue").type(), cloud::Value::Type::Double);
  EXPECT_TRUE(stored.find("nextDueDate")->isNull());

  HostelRoom room;
  EXPECT_EQ(room.toFirestore().value("totalBeds").type(), cloud::Value::Type::Integer);
  // A room read back from its own stored form is the same room.
  room.roomNumber = "R-104";
  room.occupiedBeds = 3;
  cloud::Map roomMap = room.toFirestore();
  // updatedAt is taken out so that the round trip covers only the room's own values.
  roomMap.remove("updatedAt");
  const HostelRoom again = HostelRoom::fromFirestore("x", roomMap);
  EXPECT_EQ(again.roomNumber, "R-104");
  EXPECT_EQ(again.occupiedBeds, 3);
  EXPECT_EQ(again.freeBeds(), 1);
}

TEST(HostelRecordsTest, RollCallIdsUseTheLocalDateWithoutLeadingZeros) {
  HostelAttendanceRecord mark;
  mark.studentId = "s02";
  mark.date = kit::LocalDateTime(2025, 3, 7, 6, 30);
  // The type was not set, so this also fixes morning as the default. 7 March gives "2025-3-7", not
  // "2025-03-07"; padding it would give the same roll call a second document.
  EXPECT_EQ(mark.documentId(), "s02_morning_2025-3-7");
  mark.type = HostelAttendanceType::night;
  mark.date = kit::LocalDateTime(2025, 12, 31, 23, 59);
  EXPECT_EQ(mark.documentId(), "s02_night_2025-12-31");
  EXPECT_EQ(mark.toFirestore().value("type").toString(), "night");
}

}  // namespace
