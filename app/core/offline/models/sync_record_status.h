#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

// What the sync queue stores about a record, each enumeration by its code (the priority by its
// number). Unknown or missing stored values read as the fallback named below.

// Fallback: student.
enum class SyncEntityType {
  student,
  attendance,
  marks,
  homework,
  timetable,
  fee,
  library,
  hostelAttendance,
  quiz,
  school
};
// Fallback: update.
enum class SyncOperation { create, update, delete_ };
// A smaller number is sent earlier. Fallback (and the column default): normal.
enum class SyncPriority { critical = 1, high = 2, normal = 3, low = 4 };
// Fallback: pending.
enum class SyncRecordStatus {
  synced,         // written to the cloud
  pending,        // waiting, possibly until its next retry time
  running,        // taken by a sync run that has not finished with it
  failed,         // retries exhausted; kept until the clean-up archives and deletes it
  needsApproval,  // a conflict rule refused to merge it; never retried automatically
};

QString syncCode(SyncEntityType type);
QString syncCode(SyncOperation operation);
QString syncCode(SyncRecordStatus status);
int syncNumber(SyncPriority priority);

SyncEntityType syncEntityTypeFromCode(const QVariant& code);
SyncOperation syncOperationFromCode(const QVariant& code);
SyncRecordStatus syncRecordStatusFromCode(const QVariant& code);
SyncPriority syncPriorityFromNumber(const QVariant& number);
// The same for codes read as UTF-8 bytes (a missing one reads as empty).
SyncEntityType syncEntityTypeFromCode(QByteArrayView code);
SyncOperation syncOperationFromCode(QByteArrayView code);
SyncRecordStatus syncRecordStatusFromCode(QByteArrayView code);
