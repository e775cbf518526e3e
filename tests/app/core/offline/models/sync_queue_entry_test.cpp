/*
 * Checks the conversions between queue entries, event log entries and their database rows. An
 * entry can be read from a map, from a list of boxed values or straight from a SQLite statement,
 * and the tests require these paths to agree on both the result and the reason for a refusal.
 * Unknown codes fall back to a default, while the required columns and the creation time must be
 * readable. Two helper rows, one with every column set and one with just the required columns, are
 * the starting point for most cases.
 */
#include "core/offline/models/sync_event_log_entry.h"
#include "core/offline/models/sync_queue_entry.h"

#include "kit/sqlite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace {

// A row as the table gives it back, all fifteen columns set.
SyncQueueEntry fullEntry() {
  SyncQueueEntry e;
  e.id = "3f2c8a1e-0000-4000-8000-000000000001";
  e.schoolId = "school_001";
  e.entityType = SyncEntityType::hostelAttendance;
  e.entityId = "att-7";
  e.operation = SyncOperation::delete_;
  e.payloadJson = R"({"iv":"AAEC","data":"ZmFrZQ=="})";
  e.status = SyncRecordStatus::needsApproval;
  e.retryCount = 4;
  e.lastError = "Conflict: newer on server";
  // The extra 123 microseconds make this time print with six decimals, while nextRetryAt below has
  // whole milliseconds and prints with three. The round trip thus covers both forms.
  e.createdAt = kit::LocalDateTime(2026, 3, 5, 9, 7, 0, 250, 123);
  e.syncedAt = kit::LocalDateTime(2026, 3, 5, 9, 8);
  e.nextRetryAt = kit::LocalDateTime(2026, 3, 5, 9, 9, 30, 1);
  e.priority = SyncPriority::critical;
  e.checksum = QString(64, 'a');
  e.archivedAt = kit::LocalDateTime(2026, 4, 5);
  return e;
}

// Holds just the seven required columns. Status, priority and retry count are left out on purpose,
// so reading this row also exercises their defaults.
QVariantMap minimalRow() {
  return {{"id", "q1"},
          {"school_id", "s1"},
          {"entity_type", "attendance"},
          {"entity_id", "e1"},
          {"operation", "create"},
          {"payload_json", "p"},
          {"created_at", "2026-01-02T03:04:05.006"}};
}

TEST(SyncQueueEntryTest, StoredCodesDecodeWithTheirFallbacks) {
  struct Case {
    const char* column;
    QVariant stored;
    // These initialisers are the expected fallbacks, so a case that names just a column and a
    // stored value expects the fallback for it.
    SyncEntityType type = SyncEntityType::student;
    SyncOperation operation = SyncOperation::update;
    SyncRecordStatus status = SyncRecordStatus::pending;
    SyncPriority priority = SyncPriority::normal;
  };
  // Priority takes the numbers 1 to 4 and also a numeric text such as "4"; 0, 9, null and "high"
  // all become normal.
  const Case cases[] = {
      {.column = "entity_type", .stored = "x"},
      {.column = "entity_type", .stored = "hostel_attendance", .type = SyncEntityType::hostelAttendance},
      {.column = "entity_type", .stored = "hostelAttendance"},  // the member's name is not its code
      {.column = "entity_type", .stored = "School"},            // case counts
      {.column = "entity_type", .stored = "school", .type = SyncEntityType::school},
      {.column = "operation", .stored = "x"},
      {.column = "operation", .stored = "delete", .operation = SyncOperation::delete_},
      {.column = "operation", .stored = "create", .operation = SyncOperation::create},
      {.column = "status", .stored = QVariant()},
      {.column = "status", .stored = "x"},
      {.column = "status", .stored = "needs_approval", .status = SyncRecordStatus::needsApproval},
      {.column = "status", .stored = "running", .status = SyncRecordStatus::running},
      {.column = "priority", .stored = 9},
      {.column = "priority", .stored = 0},
      {.column = "priority", .stored = QVariant()},
      {.column = "priority", .stored = "high"},
      {.column = "priority", .stored = 1, .priority = SyncPriority::critical},
      {.column = "priority", .stored = "4", .priority = SyncPriority::low},
  };
  for (const Case& c : cases) {
    QVariantMap row = minimalRow();
    row.insert(c.column, c.stored);
    const SyncQueueEntry e = SyncQueueEntry::fromMap(row);
    const std::string label = std::string(c.column) + " = " + c.stored.toString().toStdString();
    // When another column is under test, the type must still be the attendance of the minimal row,
    // not the fallback. Status and priority need no such switch below, because the minimal row
    // lacks them and they take their defaults anyway.
    EXPECT_EQ(e.entityType, QString(c.column) == "entity_type" ? c.type : SyncEntityType::attendance)
        << label;
    EXPECT_EQ(e.operation, QString(c.column) == "operation" ? c.operation : SyncOperation::create) << label;
    EXPECT_EQ(e.status, c.status) << label;
    EXPECT_EQ(e.priority, c.priority) << label;
  }
}

TEST(SyncQueueEntryTest, EveryCodeEncodesAndDecodesToItsMember) {
  // Counts up to school, so this covers the whole enum as long as school stays the last member and
  // the values have no gaps. The event types below rely on failure in the same way.
  for (int i = 0; i <= static_cast<int>(SyncEntityType::school); ++i) {
    const auto member = static_cast<SyncEntityType>(i);
    EXPECT_EQ(syncEntityTypeFromCode(syncCode(member)), member) << i;
  }
  for (auto member : {SyncRecordStatus::synced, SyncRecordStatus::pending, SyncRecordStatus::running,
                      SyncRecordStatus::failed, SyncRecordStatus::needsApproval}) {
    EXPECT_EQ(syncRecordStatusFromCode(syncCode(member)), member);
  }
  for (int i = 0; i <= static_cast<int>(SyncEventType::failure); ++i) {
    const auto member = static_cast<SyncEventType>(i);
    EXPECT_EQ(syncEventTypeFromCode(syncCode(member)), member) << i;
  }
  // An event type that cannot be decoded reads as a failure.
  EXPECT_EQ(syncEventTypeFromCode("unknown"), SyncEventType::failure);
  EXPECT_EQ(syncEventTypeFromCode(QVariant()), SyncEventType::failure);
}

TEST(SyncQueueEntryTest, AllFifteenColumnsRoundTrip) {
  const SyncQueueEntry full = fullEntry();
  const QVariantMap row = full.toMap();
  // The size together with the loop below proves that the map has exactly the listed columns, none
  // missing and none extra.
  EXPECT_EQ(row.size(), 15);
  for (const QString& column : SyncQueueEntry::columns())
    EXPECT_TRUE(row.contains(column)) << column.toStdString();
  EXPECT_EQ(row["entity_type"], "hostel_attendance");
  EXPECT_EQ(row["operation"], "delete");
  EXPECT_EQ(row["status"], "needs_approval");
  EXPECT_EQ(row["priority"], 1);
  EXPECT_EQ(row["created_at"], "2026-03-05T09:07:00.250123");
  EXPECT_EQ(row["next_retry_at"], "2026-03-05T09:09:30.001");
  EXPECT_EQ(SyncQueueEntry::fromMap(row), full);

  SyncQueueEntry bare = full;
  bare.lastError.reset();
  bare.syncedAt.reset();
  bare.nextRetryAt.reset();
  bare.checksum.reset();
  bare.archivedAt.reset();
  const QVariantMap bareRow = bare.toMap();
  // An absent value must still be present as a key with null. Checking for null alone would not
  // show this, because looking up a missing key also gives a null value.
  for (const char* column : {"last_error", "synced_at", "next_retry_at", "checksum", "archived_at"}) {
    EXPECT_TRUE(bareRow.contains(column) && bareRow[column].isNull()) << column;
  }
  EXPECT_EQ(SyncQueueEntry::fromMap(bareRow), bare);
}

TEST(SyncQueueEntryTest, RequiredColumnsAndTheEnqueueTimeMustBeReadable) {
  struct Case {
    const char* column;
    QVariant value;
    const char* reason;
  };
  // The creation time is read strictly: a space in place of the "T" is refused, and so is 30
  // February, a date that has the right form but does not exist.
  const Case cases[] = {
      {"id", QVariant(), "missing id"},
      {"school_id", QVariant(), "missing school_id"},
      {"entity_type", QVariant(), "missing entity_type"},
      {"entity_id", QVariant(), "missing entity_id"},
      {"operation", QVariant(), "missing operation"},
      {"payload_json", QVariant(), "missing payload_json"},
      {"created_at", QVariant(), "missing created_at"},
      {"created_at", "yesterday", "created_at is not a date-time: \"yesterday\""},
      {"created_at", "2026-01-02 03:04:05", "created_at is not a date-time: \"2026-01-02 03:04:05\""},
      {"created_at", "2026-02-30T00:00:00.000", "created_at is not a date-time: \"2026-02-30T00:00:00.000\""},
  };
  for (const Case& c : cases) {
    QVariantMap row = minimalRow();
    row.insert(c.column, c.value);
    try {
      SyncQueueEntry::fromMap(row);
      // Reached when nothing was thrown, so a row that is wrongly accepted fails the test instead
      // of passing silently.
      ADD_FAILURE() << c.reason;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.reason);
    }
  }
  // The other times are read leniently; what does not read is absent.
  QVariantMap row = minimalRow();
  // The same form with a space that created_at refuses is accepted here, even without seconds.
  row.insert("synced_at", "2026-01-02 03:04");
  row.insert("next_retry_at", "soon");
  // There is no month 13, so this reads as absent and the rest of the row is kept.
  row.insert("archived_at", "2026-13-01T00:00:00.000");
  const SyncQueueEntry e = SyncQueueEntry::fromMap(row);
  EXPECT_EQ(e.syncedAt, kit::LocalDateTime(2026, 1, 2, 3, 4));
  EXPECT_FALSE(e.nextRetryAt.has_value());
  EXPECT_FALSE(e.archivedAt.has_value());
  EXPECT_EQ(e.retryCount, 0);
  EXPECT_EQ(e.status, SyncRecordStatus::pending);
}

// What a statement's row reads as, or the reason it does not read.
std::variant<SyncQueueEntry, std::string> queueRowOutcome(const std::function<SyncQueueEntry()>& read) {
  // Turns a refusal into a value, so two ways of reading can be compared even when both fail.
  // Other exception types are not caught and fail the test.
  try {
    return read();
  } catch (const std::invalid_argument& e) {
    return std::string(e.what());
  }
}

// A row read straight from a statement is the row read from its boxed values, whatever each column
// holds (the table has no column types, so values stay as they were stored), with or without payload,
// and with or without the row read before it (whose texts it may share).
TEST(SyncQueueEntryTest, RowsReadFromAStatementAreTheRowsReadFromTheirValues) {
  const QStringList columns = SyncQueueEntry::columns();
  const QVariantMap full = fullEntry().toMap();
  std::vector<QVariantMap> rows;
  rows.push_back(full);
  rows.push_back(minimalRow());
  // Each pair replaces one column of the full row, so a mismatch points to a single value. They
  // cover wrong storage types, bytes that are not valid UTF-8, non-ASCII digits, a text with 60
  // trailing spaces and 1LL << 40, which is 1099511627776 and does not fit in 32 bits.
  const std::pair<const char*, QVariant> oddities[] = {
      {"id", QVariant::fromValue<qint64>(17)},         {"school_id", 2.5},
      {"entity_type", QByteArray("marks")},            {"entity_type", 3},
      {"operation", QVariant()},                       {"status", QVariant::fromValue<qint64>(1)},
      {"status", QByteArray("failed")},                {"retry_count", "7"},
      {"retry_count", 2.9},                            {"retry_count", QVariant()},
      {"last_error", QVariant::fromValue<qint64>(5)},  {"created_at", "2026-01-02T03:04:05.006+05:30"},
      {"created_at", 20260102},                        {"created_at", QByteArray("2026-01-02T03:04:05.006")},
      {"synced_at", 1.5},                              {"next_retry_at", "2026-01-02"},
      {"priority", "2"},                               {"priority", 1.0},
      {"priority", "high"},                            {"priority", QVariant()},
      {"checksum", QByteArray("\xff\xfe", 2)},        {"payload_json", QVariant()},
      {"payload_json", QVariant::fromValue<qint64>(0)}, {"created_at", "२०२६-01-02T03:04:05.006"},
      {"created_at", "2026-01-02T03:04:05.006" + QString(60, ' ')}, {"school_id", "another school"},
      {"school_id", QByteArray("s1")},                 {"retry_count", QVariant::fromValue<qint64>(1LL << 40)}};
  for (const auto& [column, value] : oddities) {
    QVariantMap row = full;
    row.insert(column, value);
    rows.push_back(row);
  }
  kit::sql::Database db(":memory:");
  db.execScript("CREATE TABLE q (" + columns.join(", ") + ")");
  for (const QVariantMap& row : rows) {
    QVariantList values;
    // A column missing from the minimal row yields an invalid QVariant here, which is stored as
    // NULL.
    for (const QString& column : columns) values << row.value(column);
    db.exec("INSERT INTO q VALUES (" + QStringList(columns.size(), "?").join(", ") + ")", values);
  }
  QStringList withoutPayload = columns;
  withoutPayload.removeAll("payload_json");
  for (const bool payloadSelected : {true, false}) {
    // Starts empty for each pass, so the first row is read without a predecessor.
    std::optional<SyncQueueEntry> previous;
    // rowid takes column 0 and serves just to label the trace, which is why the entry's columns
    // start at 1 everywhere below. Ordering by it brings the rows back as they were inserted, the
    // full one first.
    kit::sql::Statement st(
        db, "SELECT rowid, " + (payloadSelected ? columns : withoutPayload).join(", ") + " FROM q ORDER BY rowid");
    const kit::sql::HeldConnection held(db);
    while (st.step()) {
      SCOPED_TRACE(testing::Message() << "row " << st.integer(0) << (payloadSelected ? "" : " without payload"));
      QVariantList boxed;
      for (int i = 1; i < st.columnCount(); ++i) boxed << st.value(i);
      if (!payloadSelected) boxed.insert(columns.indexOf("payload_json"), QStringLiteral(""));
      const auto straight = queueRowOutcome([&] { return SyncQueueEntry::fromStatement(st, held, 1, payloadSelected); });
      const auto fromValues = queueRowOutcome([&] { return SyncQueueEntry::fromValues(boxed); });
      EXPECT_EQ(straight, fromValues);
      const SyncQueueEntry* before = previous ? &*previous : nullptr;
      // Reads the same row again with an earlier entry at hand. Whatever may be shared between the
      // two, the outcome must equal the plain read; the cases with another school id check that a
      // differing text is not taken over.
      const auto afterAnother =
          queueRowOutcome([&] { return SyncQueueEntry::fromStatement(st, held, 1, payloadSelected, before); });
      EXPECT_EQ(afterAnother, fromValues);
      // A row that does not read leaves the older entry in place, so the row after it is still
      // compared with a complete one. The entry is a copy, independent of this iteration's result.
      if (const auto* read = std::get_if<SyncQueueEntry>(&afterAnother)) previous = *read;
    }
  }
}

TEST(SyncEventLogEntryTest, ARowHasTheEightColumnsWithNullForWhatIsAbsent) {
  SyncEventLogEntry e;
  e.id = "ev1";
  e.schoolId = "s1";
  // The entity type of a log entry is set as plain text, so it can hold a value outside the
  // queue's enum.
  e.entityType = "legacy_attendance";
  e.eventType = SyncEventType::conflict;
  e.durationMs = 1234;
  e.createdAt = kit::LocalDateTime(2026, 3, 5, 9, 7);
  const QVariantMap row = e.toMap();
  EXPECT_EQ(row.size(), 8);
  // Needed for the null checks at the end, since a missing key would look null as well.
  for (const QString& column : SyncEventLogEntry::columns())
    EXPECT_TRUE(row.contains(column)) << column.toStdString();
  EXPECT_EQ(row["event_type"], "conflict");
  EXPECT_EQ(row["duration_ms"].toLongLong(), 1234);
  EXPECT_EQ(row["created_at"], "2026-03-05T09:07:00.000");
  EXPECT_TRUE(row["entity_id"].isNull());
  EXPECT_TRUE(row["message"].isNull());
}

}  // namespace
