/*
 * Translates the sync queue's enumerations to and from what is stored: texts for entity type,
 * operation and status, a number for priority. Each text enumeration has one table used for both
 * directions and for both decoding overloads, boxed value and raw UTF-8 bytes, so the two ways of
 * reading a row agree. Decoding does not fail on an unknown value but gives a fixed fallback,
 * which is repeated in both overloads and has to be kept the same in them.
 */
#include "core/offline/models/sync_record_status.h"

#include "core/offline/models/stored_code.h"

namespace {

// Stored texts, compared exactly and with case: "hostel_attendance" is found, "hostelAttendance"
// falls back to student. A member left out of the table would encode as an empty string.
constexpr std::array<stored_code::Table<SyncEntityType>, 10> kSyncEntityTypeCodes{{
    {SyncEntityType::student, "student"},
    {SyncEntityType::attendance, "attendance"},
    {SyncEntityType::marks, "marks"},
    {SyncEntityType::homework, "homework"},
    {SyncEntityType::timetable, "timetable"},
    {SyncEntityType::fee, "fee"},
    {SyncEntityType::library, "library"},
    {SyncEntityType::hostelAttendance, "hostel_attendance"},
    {SyncEntityType::quiz, "quiz"},
    {SyncEntityType::school, "school"},
}};

// The member carries an underscore because delete is a C++ keyword; the stored text does not.
constexpr std::array<stored_code::Table<SyncOperation>, 3> kSyncOperationCodes{{
    {SyncOperation::create, "create"},
    {SyncOperation::update, "update"},
    {SyncOperation::delete_, "delete"},
}};

constexpr std::array<stored_code::Table<SyncRecordStatus>, 5> kSyncRecordStatusCodes{{
    {SyncRecordStatus::synced, "synced"},
    {SyncRecordStatus::pending, "pending"},
    {SyncRecordStatus::running, "running"},
    {SyncRecordStatus::failed, "failed"},
    {SyncRecordStatus::needsApproval, "needs_approval"},
}};

}  // namespace

QString syncCode(SyncEntityType type) {
  return stored_code::encode(kSyncEntityTypeCodes, type);
}
QString syncCode(SyncOperation operation) {
  return stored_code::encode(kSyncOperationCodes, operation);
}
QString syncCode(SyncRecordStatus status) {
  return stored_code::encode(kSyncRecordStatusCodes, status);
}
// The enumerators' own values are the stored numbers, so renumbering them changes the meaning of
// existing rows.
int syncNumber(SyncPriority priority) {
  return static_cast<int>(priority);
}

SyncEntityType syncEntityTypeFromCode(const QVariant& code) {
  return stored_code::decode(kSyncEntityTypeCodes, code, SyncEntityType::student);
}
SyncOperation syncOperationFromCode(const QVariant& code) {
  return stored_code::decode(kSyncOperationCodes, code, SyncOperation::update);
}
SyncRecordStatus syncRecordStatusFromCode(const QVariant& code) {
  return stored_code::decode(kSyncRecordStatusCodes, code, SyncRecordStatus::pending);
}

// Same tables and fallbacks as the QVariant overloads, but the bytes are compared directly,
// without making a QString for each column.
SyncEntityType syncEntityTypeFromCode(QByteArrayView code) {
  return stored_code::decode(kSyncEntityTypeCodes, code, SyncEntityType::student);
}
SyncOperation syncOperationFromCode(QByteArrayView code) {
  return stored_code::decode(kSyncOperationCodes, code, SyncOperation::update);
}
SyncRecordStatus syncRecordStatusFromCode(QByteArrayView code) {
  return stored_code::decode(kSyncRecordStatusCodes, code, SyncRecordStatus::pending);
}

// Accepts whatever QVariant can convert to a whole number: 2 and the text "2" both give high,
// while "abc", 0 and 7 give normal.
SyncPriority syncPriorityFromNumber(const QVariant& number) {
  if (!number.isValid() || number.isNull()) return SyncPriority::normal;
  bool ok = false;
  const qlonglong n = number.toLongLong(&ok);
  if (!ok) return SyncPriority::normal;
  // Matching against the listed members, rather than casting, keeps a stored number outside 1 to 4
  // from becoming a value the enumeration does not name. A new priority must be added to this list
  // too.
  for (SyncPriority p :
       {SyncPriority::critical, SyncPriority::high, SyncPriority::normal, SyncPriority::low}) {
    if (n == syncNumber(p)) return p;
  }
  return SyncPriority::normal;
}
