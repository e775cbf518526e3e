#pragma once

#include "core/people/student_profile.h"
#include "kit/json.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

class AppDatabase;

// The students table: one row per student, the record as its local JSON. Each call awaits the
// database first; database errors reach the caller.
class StudentLocalDao {
 public:
  explicit StudentLocalDao(AppDatabase& database) : m_database(database) {}

  // A row as stored, to put back after a write that could not be completed.
  struct StoredRow {
    QString id;
    QString schoolId;
    QString dataJson;
    QString syncStatus;
    QString updatedAt;
    qint64 deleted = 0;

    bool operator==(const StoredRow&) const = default;
  };

  // The school's rows that are not deleted, sorted by roll number text (code-unit order). A row whose
  // JSON cannot be read is left out and logged.
  QCoro::Task<std::vector<StudentProfile>> listBySchool(QString schoolId);
  // The same, only the rows still waiting to reach the cloud (written or changed here, not yet sent).
  QCoro::Task<std::vector<StudentProfile>> listPendingBySchool(QString schoolId);
  // Writes the row pending at the current time, replacing any row with the same id.
  QCoro::Task<> upsert(StudentProfile profile);
  // The same, but the row is marked synced: a record the cloud already holds.
  QCoro::Task<> upsertSynced(StudentProfile profile);
  // Marks the row synced; no row is no error.
  QCoro::Task<> updateSyncStatus(QString id);
  // Gives the row the cloud's real code in place of the provisional one it was made with offline; a row
  // that already holds another code, or no row, is left as it is.
  QCoro::Task<> replaceProvisionalCode(QString id, QString code);

  // Codes given to students made without the cloud begin with this ("STU-" and the time in ms).
  static constexpr const char* kProvisionalCodePrefix = "STU-";

  QCoro::Task<std::optional<StoredRow>> storedRow(QString id);
  // Puts a row back as `previous` holds it, or removes the row of `id` when there was none.
  QCoro::Task<> restore(QString id, std::optional<StoredRow> previous);

  // The 28 keys of the local JSON, in their fixed order; times as ISO-8601 local text or null.
  static kit::OrderedMap toLocalJson(const StudentProfile& profile);
  // The record from its local JSON, with `id` as its id; missing keys read with their defaults.
  static StudentProfile fromLocalJson(const QString& id, const QVariantMap& json);

 private:
  QCoro::Task<> _write(StudentProfile profile, QString syncStatus);
  QCoro::Task<std::vector<StudentProfile>> _list(QString schoolId, std::optional<QString> syncStatus);

  AppDatabase& m_database;
};
