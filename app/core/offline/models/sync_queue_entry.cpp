/*
 * Turns sync_queue rows into entries and entries back into column maps. The rules for required,
 * defaulted and lenient columns stand once, in the template queueEntryOf, which reads through one
 * of two row adapters: one over boxed values from a map or list, one over the current row of a
 * statement. Both adapters offer the same calls, taking a column's place and its name, and each
 * uses whichever suits its source. The places are positions in columns(), so that list, the place
 * numbers in queueEntryOf and the payload place must change together.
 */
#include "core/offline/models/sync_queue_entry.h"

#include "kit/sqlite.h"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <stdexcept>

namespace {

bool absentValue(const QVariant& v) {
  return !v.isValid() || v.isNull();
}

QVariant queueTextOrNull(const std::optional<QString>& v) {
  return v ? QVariant(*v) : QVariant();
}

QVariant queueTimeOrNull(const std::optional<kit::LocalDateTime>& v) {
  return v ? QVariant(v->toIso8601()) : QVariant();
}

// A row's columns by their place in `columns()` and their name. Rows come as maps and value lists (each
// value boxed) and straight from a statement (read by their storage class, boxed only when unusual).
class BoxedQueueRow {
 public:
  using Read = std::function<QVariant(int place, const char* name)>;
  // The callback runs again at each access, so whatever it refers to must outlive the adapter.
  explicit BoxedQueueRow(Read read) : m_read(std::move(read)) {}

  QVariant value(int place, const char* name) const { return m_read(place, name); }
  bool absent(int place, const char* name) const { return absentValue(value(place, name)); }
  QString text(int place, const char* name) const { return value(place, name).toString(); }
  // The hint is accepted only so that queueEntryOf can make the same call on either adapter; here
  // it has no effect.
  QString text(int place, const char* name, const QString*) const { return text(place, name); }
  std::optional<kit::LocalDateTime> strictTime(int place, const char* name) const {
    return kit::LocalDateTime::parseStrict(text(place, name));
  }
  int integer(int place, const char* name) const { return value(place, name).toInt(); }
  // Returning a QVariant here and a byte view in the other adapter is what selects the matching
  // overload of the FromCode functions.
  QVariant code(int place, const char* name) const { return value(place, name); }

 private:
  Read m_read;
};

// Takes hold of the columns once, in the constructor, and answers later calls from them; text is
// decoded only when a call asks for it.
class StatementQueueRow {
 public:
  StatementQueueRow(const kit::sql::Statement& row, const kit::sql::HeldConnection& held, int first,
                    bool payloadSelected) {
    for (int place = 0; place < kPlaces; ++place) {
      if (payloadSelected || place < kPayloadPlace) {
        m_columns[place] = row.column(first + place, held);
      } else if (place > kPayloadPlace) {
        // Without the payload the later columns sit one to the left: with `first` 2, operation
        // (place 4) is column 6 and status (place 6) is column 7. Place 5 stays unset.
        m_columns[place] = row.column(first + place - 1, held);
      }
    }
  }

  QVariant value(int place, const char*) const {
    return m_columns[place] ? m_columns[place]->value() : QVariant(QStringLiteral(""));
  }
  // An unselected payload is reported as present, otherwise the required-column check on
  // payload_json would reject the row.
  bool absent(int place, const char*) const { return m_columns[place] && m_columns[place]->isNull(); }
  QString text(int place, const char* name) const {
    const std::optional<kit::sql::ColumnValue>& column = m_columns[place];
    if (!column) return QStringLiteral("");
    // Numbers and other non-text values go through the boxed value, so they turn into text by the
    // same QVariant conversion as in the boxed adapter.
    if (column->type() != kit::sql::ColumnValue::Type::text) return value(place, name).toString();
    const QByteArrayView bytes = column->utf8();
    return QString::fromUtf8(bytes.data(), bytes.size());
  }
  // The same text as `known` when the column holds it: the row takes a share of it instead of a copy
  // (every row of a school's list has the same school).
  QString text(int place, const char* name, const QString* known) const {
    const std::optional<kit::sql::ColumnValue>& column = m_columns[place];
    if (known && column && column->type() == kit::sql::ColumnValue::Type::text) {
      const QByteArrayView bytes = column->utf8();
      // Compares the UTF-8 bytes with the known string without building a new one; the copy
      // returned shares its data through QString's implicit sharing.
      if (QAnyStringView::equal(QUtf8StringView(bytes.data(), bytes.size()), *known)) return *known;
    }
    return text(place, name);
  }
  // A time as this program writes it, read from the column's bytes without making a string of them.
  std::optional<kit::LocalDateTime> strictTime(int place, const char* name) const {
    const std::optional<kit::sql::ColumnValue>& column = m_columns[place];
    if (!column || column->type() != kit::sql::ColumnValue::Type::text) {
      return kit::LocalDateTime::parseStrict(text(place, name));
    }
    const QByteArrayView bytes = column->utf8();
    // Left uninitialised on purpose of the loop below: only the first bytes.size() units are
    // filled, and only those are handed to the parser.
    std::array<char16_t, 64> wide;
    // A text that does not fit the buffer is not rejected here; it takes the slower way through a
    // QString and the parser decides.
    if (bytes.size() > static_cast<qsizetype>(wide.size())) return kit::LocalDateTime::parseStrict(text(place, name));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      // Widening byte by byte is right only for ASCII, where one byte is one UTF-16 unit. From
      // 0x80 on a byte is part of a longer UTF-8 sequence and needs real decoding.
      if (byte >= 0x80) return kit::LocalDateTime::parseStrict(text(place, name));
      wide[static_cast<std::size_t>(i)] = byte;
    }
    return kit::LocalDateTime::parseStrict(QStringView(wide.data(), bytes.size()));
  }
  int integer(int place, const char* name) const {
    const std::optional<kit::sql::ColumnValue>& column = m_columns[place];
    if (column && column->type() == kit::sql::ColumnValue::Type::integer) {
      const qint64 n = column->integer();
      // A value outside int's range, such as 3000000000, is not cast but falls through to
      // QVariant's conversion, the one the boxed adapter uses.
      if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return static_cast<int>(n);
    }
    return value(place, name).toInt();
  }
  // An empty view matches none of the stored codes, so it decodes to the fallback of the
  // enumeration.
  QByteArrayView code(int place, const char*) const {
    return m_columns[place] ? m_columns[place]->utf8() : QByteArrayView();
  }

 private:
  static constexpr int kPlaces = 15;
  static constexpr int kPayloadPlace = 5;

  // None for the payload when it was not selected: it reads as empty text, never as missing.
  std::array<std::optional<kit::sql::ColumnValue>, kPlaces> m_columns;
};

// Only absence is refused: an empty text counts as present and passes.
template <class Row>
void requirePresent(const Row& row, int place, const char* column) {
  if (row.absent(place, column)) throw std::invalid_argument(std::string("missing ") + column);
}

template <class Row>
std::optional<QString> readQueueText(const Row& row, int place, const char* column) {
  if (row.absent(place, column)) return std::nullopt;
  return row.text(place, column);
}

// None can mean two things here, a null column or a text that does not parse; the caller cannot
// tell them apart.
template <class Row>
std::optional<kit::LocalDateTime> readQueueTime(const Row& row, int place, const char* column) {
  if (row.absent(place, column)) return std::nullopt;
  return kit::LocalDateTime::parseLenient(row.text(place, column));
}

template <class Row>
QString requiredText(const Row& row, int place, const char* column, const QString* known = nullptr) {
  requirePresent(row, place, column);
  return row.text(place, column, known);
}

// Columns are checked in the order written, so when several are missing the exception names the
// first one reached; created_at is checked ahead of the optional columns.
template <class Row>
SyncQueueEntry queueEntryOf(const Row& row, const SyncQueueEntry* previous = nullptr) {
  SyncQueueEntry e;
  e.id = requiredText(row, 0, "id");
  // Only the school id is offered for sharing with the previous row; the other texts are made
  // anew.
  e.schoolId = requiredText(row, 1, "school_id", previous ? &previous->schoolId : nullptr);
  requirePresent(row, 2, "entity_type");
  // The column must be present, but its code need not be known: an unknown entity type becomes
  // student, and an unknown operation below becomes update.
  e.entityType = syncEntityTypeFromCode(row.code(2, "entity_type"));
  e.entityId = requiredText(row, 3, "entity_id");
  requirePresent(row, 4, "operation");
  e.operation = syncOperationFromCode(row.code(4, "operation"));
  e.payloadJson = requiredText(row, 5, "payload_json");
  requirePresent(row, 9, "created_at");
  // Read strictly, unlike the three other times, because a row without a creation time is refused
  // while the others may be empty.
  const std::optional<kit::LocalDateTime> createdAt = row.strictTime(9, "created_at");
  if (!createdAt) {
    throw std::invalid_argument("created_at is not a date-time: \"" + row.text(9, "created_at").toStdString() +
                                "\"");
  }
  e.createdAt = *createdAt;
  // Status has no presence check: a null or unknown one reads as pending.
  e.status = syncRecordStatusFromCode(row.code(6, "status"));
  e.retryCount = row.absent(7, "retry_count") ? 0 : row.integer(7, "retry_count");
  e.lastError = readQueueText(row, 8, "last_error");
  e.syncedAt = readQueueTime(row, 10, "synced_at");
  e.nextRetryAt = readQueueTime(row, 11, "next_retry_at");
  // Passed boxed, since the priority is looked up by number and the lookup itself handles null and
  // unknown values.
  e.priority = syncPriorityFromNumber(row.value(12, "priority"));
  e.checksum = readQueueText(row, 13, "checksum");
  e.archivedAt = readQueueTime(row, 14, "archived_at");
  return e;
}

}  // namespace

// The index of a name here is the `place` used by both adapters and by fromValues, so a reordering
// would make values land in the wrong fields.
const QStringList& SyncQueueEntry::columns() {
  static const QStringList names{
      QStringLiteral("id"),         QStringLiteral("school_id"),   QStringLiteral("entity_type"),
      QStringLiteral("entity_id"),  QStringLiteral("operation"),   QStringLiteral("payload_json"),
      QStringLiteral("status"),     QStringLiteral("retry_count"), QStringLiteral("last_error"),
      QStringLiteral("created_at"), QStringLiteral("synced_at"),   QStringLiteral("next_retry_at"),
      QStringLiteral("priority"),   QStringLiteral("checksum"),    QStringLiteral("archived_at")};
  return names;
}

QVariantMap SyncQueueEntry::toMap() const {
  return {
      {QStringLiteral("id"), id},
      {QStringLiteral("school_id"), schoolId},
      {QStringLiteral("entity_type"), syncCode(entityType)},
      {QStringLiteral("entity_id"), entityId},
      {QStringLiteral("operation"), syncCode(operation)},
      {QStringLiteral("payload_json"), payloadJson},
      {QStringLiteral("status"), syncCode(status)},
      {QStringLiteral("retry_count"), retryCount},
      {QStringLiteral("last_error"), queueTextOrNull(lastError)},
      {QStringLiteral("created_at"), createdAt.toIso8601()},
      {QStringLiteral("synced_at"), queueTimeOrNull(syncedAt)},
      {QStringLiteral("next_retry_at"), queueTimeOrNull(nextRetryAt)},
      {QStringLiteral("priority"), syncNumber(priority)},
      {QStringLiteral("checksum"), queueTextOrNull(checksum)},
      {QStringLiteral("archived_at"), queueTimeOrNull(archivedAt)},
  };
}

SyncQueueEntry SyncQueueEntry::fromMap(const QVariantMap& row) {
  // A key missing from the map yields an invalid QVariant and so counts as absent. The adapter is
  // gone when the statement ends, so it can hold `row` by reference.
  return queueEntryOf(BoxedQueueRow([&row](int, const char* name) { return row.value(QLatin1String(name)); }));
}

SyncQueueEntry SyncQueueEntry::fromValues(const QVariantList& values) {
  // QList::value gives a default QVariant past the end, so a list that is too short reads as if
  // its last columns were null.
  return queueEntryOf(BoxedQueueRow([&values](int place, const char*) { return values.value(place); }));
}

SyncQueueEntry SyncQueueEntry::fromStatement(const kit::sql::Statement& row, const kit::sql::HeldConnection& held,
                                             int first, bool payloadSelected, const SyncQueueEntry* previous) {
  // The fields read come out as owned values, so the entry does not depend on the statement once
  // it moves to its next row.
  return queueEntryOf(StatementQueueRow(row, held, first, payloadSelected), previous);
}
