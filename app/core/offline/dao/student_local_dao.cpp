/*
 * Keeps each student as one row whose data_json text holds the record, while the school, sync
 * status, update time and deleted mark sit in columns that SQL can filter and sort on. Writes of a
 * profile go through _write, which encodes it with toLocalJson; the listings go through _list,
 * which rebuilds it with fromLocalJson, so both mappings must use the same key names. A profile
 * written by upsert stays pending until updateSyncStatus or upsertSynced marks it synced. To undo
 * a write, storedRow must be called before it, and its result, even when empty, goes to restore.
 */
#include "core/offline/dao/student_local_dao.h"

#include "core/database/sqlite/app_database.h"
#include "core/logging/app_logger.h"

#include <algorithm>

namespace {

const QString kStudentDaoTag = QStringLiteral("StudentLocalDao");

// An absent value becomes a variant holding nullptr, so its key stays in the map, and an empty
// string stays distinct from no value.
QVariant studentJsonText(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

QVariant studentJsonTime(const std::optional<kit::LocalDateTime>& time) {
  return time ? QVariant(time->toIso8601()) : QVariant::fromValue(nullptr);
}

// The type is checked first because QVariant::toString would turn a number such as 12 into "12". A
// missing key gives an invalid variant, which fails the same check, so missing, null and non-text
// values all read as nullopt.
std::optional<QString> studentText(const QVariantMap& json, const char* key) {
  const QVariant value = json.value(QLatin1String(key));
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

// The fallback stands in only for a missing or non-text value; a stored empty string is returned
// as it is.
QString studentTextOr(const QVariantMap& json, const char* key, const QString& fallback = {}) {
  return studentText(json, key).value_or(fallback);
}

// Only a real JSON boolean counts: the number 1 or the text "true" reads as false, as does a
// missing key.
bool studentFlag(const QVariantMap& json, const char* key) {
  const QVariant value = json.value(QLatin1String(key));
  return value.typeId() == QMetaType::Bool && value.toBool();
}

std::optional<kit::LocalDateTime> studentTime(const QVariantMap& json, const char* key) {
  const std::optional<QString> text = studentText(json, key);
  if (!text) return std::nullopt;
  return kit::LocalDateTime::parseLenient(*text);
}

}  // namespace

// The id is not among the keys: it lives in the row's own column, and fromLocalJson takes it as a
// separate argument. A new profile field has to be added both here and there, or it is lost on the
// next write and read.
kit::OrderedMap StudentLocalDao::toLocalJson(const StudentProfile& p) {
  return kit::OrderedMap{
      {"schoolId", p.schoolId},
      {"studentIdCode", p.studentIdCode},
      {"name", p.name},
      {"photoUrl", studentJsonText(p.photoUrl)},
      {"rollNumber", p.rollNumber},
      {"admissionNumber", p.admissionNumber},
      {"className", p.className},
      {"section", p.section},
      {"parentName", p.parentName},
      {"parentMobile", p.parentMobile},
      {"parentEmail", studentJsonText(p.parentEmail)},
      {"fatherName", studentJsonText(p.fatherName)},
      {"motherName", studentJsonText(p.motherName)},
      {"gender", studentJsonText(p.gender)},
      {"dateOfBirth", studentJsonText(p.dateOfBirth)},
      {"studentMobile", studentJsonText(p.studentMobile)},
      {"aadhaar", studentJsonText(p.aadhaar)},
      {"category", studentJsonText(p.category)},
      {"religion", studentJsonText(p.religion)},
      {"previousSchool", studentJsonText(p.previousSchool)},
      {"transportRequired", p.transportRequired},
      {"hostelRequired", p.hostelRequired},
      {"address", studentJsonText(p.address)},
      {"bloodGroup", studentJsonText(p.bloodGroup)},
      {"status", UserAccountStatusX::name(p.status)},
      {"linkedUserUid", studentJsonText(p.linkedUserUid)},
      {"createdAt", studentJsonTime(p.createdAt)},
      {"updatedAt", studentJsonTime(p.updatedAt)},
  };
}

// Never fails on a bad field: required texts fall back to empty, optional ones to nullopt and
// flags to false. A rollNumber stored as the number 7, for example, reads as empty text, because
// studentText accepts strings only.
StudentProfile StudentLocalDao::fromLocalJson(const QString& id, const QVariantMap& json) {
  StudentProfile p;
  p.id = id;
  p.schoolId = studentTextOr(json, "schoolId");
  p.studentIdCode = studentTextOr(json, "studentIdCode");
  p.name = studentTextOr(json, "name");
  p.photoUrl = studentText(json, "photoUrl");
  p.rollNumber = studentTextOr(json, "rollNumber");
  p.admissionNumber = studentTextOr(json, "admissionNumber");
  p.className = studentTextOr(json, "className");
  // The one text with a fallback of its own: a missing section reads as "A", but one stored as ""
  // stays empty.
  p.section = studentTextOr(json, "section", QStringLiteral("A"));
  p.parentName = studentTextOr(json, "parentName");
  p.parentMobile = studentTextOr(json, "parentMobile");
  p.parentEmail = studentText(json, "parentEmail");
  p.fatherName = studentText(json, "fatherName");
  p.motherName = studentText(json, "motherName");
  p.gender = studentText(json, "gender");
  p.dateOfBirth = studentText(json, "dateOfBirth");
  p.studentMobile = studentText(json, "studentMobile");
  p.aadhaar = studentText(json, "aadhaar");
  p.category = studentText(json, "category");
  p.religion = studentText(json, "religion");
  p.previousSchool = studentText(json, "previousSchool");
  p.transportRequired = studentFlag(json, "transportRequired");
  p.hostelRequired = studentFlag(json, "hostelRequired");
  p.address = studentText(json, "address");
  p.bloodGroup = studentText(json, "bloodGroup");
  // A missing status is passed on as nullopt, so fromFirestore decides what it means.
  p.status = UserAccountStatusX::fromFirestore(studentText(json, "status"));
  p.linkedUserUid = studentText(json, "linkedUserUid");
  p.createdAt = studentTime(json, "createdAt");
  p.updatedAt = studentTime(json, "updatedAt");
  return p;
}

// Not a coroutine itself: it returns the task of _list, whose by-value parameters keep the school
// id alive across the suspension.
QCoro::Task<std::vector<StudentProfile>> StudentLocalDao::listBySchool(QString schoolId) {
  return _list(std::move(schoolId), std::nullopt);
}

QCoro::Task<std::vector<StudentProfile>> StudentLocalDao::listPendingBySchool(QString schoolId) {
  return _list(std::move(schoolId), QStringLiteral("pending"));
}

QCoro::Task<std::vector<StudentProfile>> StudentLocalDao::_list(QString schoolId,
                                                                std::optional<QString> syncStatus) {
  kit::sql::Database* db = co_await m_database.database();
  QString sql = QStringLiteral("SELECT id, data_json FROM students WHERE school_id = ? AND deleted = 0");
  QVariantList args{schoolId};
  if (syncStatus) {
    // The condition and its argument are added together, so the question marks and the bound
    // values stay equal in number and order.
    sql += QStringLiteral(" AND sync_status = ?");
    args << *syncStatus;
  }
  // This order survives only among equal roll numbers, since the list is sorted again below.
  sql += QStringLiteral(" ORDER BY updated_at DESC");
  std::vector<StudentProfile> students;
  for (const QVariantList& row : db->rows(sql, args)) {
    const QString id = row.value(0).toString();
    const std::optional<QVariant> json = kit::decodeJson(row.value(1).toString());
    // Valid JSON of another shape, such as an array, is skipped like unreadable text. Skipping the
    // row keeps one damaged record from hiding the rest of the school.
    if (!json || json->typeId() != QMetaType::QVariantMap) {
      AppLogger::warning(
          QStringLiteral("The local record of student ") + id + QStringLiteral(" is not a JSON object"),
          kStudentDaoTag);
      continue;
    }
    students.push_back(fromLocalJson(id, json->toMap()));
  }
  // The sort is stable, so students sharing a roll number keep the query's order, latest
  // updated_at first. Roll numbers are compared as text: "10" comes before "2".
  std::stable_sort(students.begin(), students.end(), [](const StudentProfile& a, const StudentProfile& b) {
    return a.rollNumber < b.rollNumber;
  });
  co_return students;
}

// The replacement rewrites the whole row with deleted = 0, so writing a student whose row was
// marked deleted makes it listed again. The updated_at column takes the time of this write, while
// the profile's own updatedAt goes unchanged into the JSON.
QCoro::Task<> StudentLocalDao::_write(StudentProfile profile, QString syncStatus) {
  kit::sql::Database* db = co_await m_database.database();
  db->exec(
      QStringLiteral("INSERT OR REPLACE INTO students (id, school_id, data_json, sync_status, updated_at, "
                     "deleted) VALUES (?, ?, ?, ?, ?, 0)"),
      {profile.id, profile.schoolId, kit::encodeJson(QVariant::fromValue(toLocalJson(profile))), syncStatus,
       kit::LocalDateTime::now().toIso8601()});
}

// Also turns a row that was already synced back to pending, so an edited student shows up in
// listPendingBySchool again.
QCoro::Task<> StudentLocalDao::upsert(StudentProfile profile) {
  const QString status = QStringLiteral("pending");
  co_await _write(std::move(profile), status);
}

QCoro::Task<> StudentLocalDao::upsertSynced(StudentProfile profile) {
  const QString status = QStringLiteral("synced");
  co_await _write(std::move(profile), status);
}

// Leaves updated_at and the JSON alone, so marking a row synced does not change its place in the
// listings.
QCoro::Task<> StudentLocalDao::updateSyncStatus(QString id) {
  kit::sql::Database* db = co_await m_database.database();
  db->exec(QStringLiteral("UPDATE students SET sync_status = ? WHERE id = ?"),
           {QStringLiteral("synced"), id});
}

// Edits one key inside the stored JSON; the sync_status and updated_at columns keep their values.
QCoro::Task<> StudentLocalDao::replaceProvisionalCode(QString id, QString code) {
  kit::sql::Database* db = co_await m_database.database();
  const std::vector<QVariantList> rows =
      db->rows(QStringLiteral("SELECT data_json FROM students WHERE id = ?"), {id});
  if (rows.empty()) co_return;
  // Decoded as an ordered map and not through StudentProfile, so the keys keep their order and
  // those the profile does not know survive the rewrite.
  const std::optional<QVariant> decoded = kit::decodeJson(rows.front().value(0).toString(), kit::JsonObjects::Ordered);
  if (!decoded || decoded->metaType() != QMetaType::fromType<kit::OrderedMap>()) co_return;
  kit::OrderedMap json = decoded->value<kit::OrderedMap>();
  const QString key = QStringLiteral("studentIdCode");
  // A row holding "STU-1700000000000" gets the new code, one holding "2024-017" is left alone. A
  // missing key reads as empty text, which lacks the prefix, so it is left alone too.
  if (!json.value(key).toString().startsWith(QLatin1String(kProvisionalCodePrefix))) co_return;
  json.insert(key, code);
  db->exec(QStringLiteral("UPDATE students SET data_json = ? WHERE id = ?"),
           {kit::encodeJson(QVariant::fromValue(json)), id});
}

// Unlike the listings, this also finds rows marked deleted, and it takes data_json as plain text,
// so even a record that cannot be parsed can be put back unchanged.
QCoro::Task<std::optional<StudentLocalDao::StoredRow>> StudentLocalDao::storedRow(QString id) {
  kit::sql::Database* db = co_await m_database.database();
  const std::vector<QVariantList> rows = db->rows(
      QStringLiteral(
          "SELECT id, school_id, data_json, sync_status, updated_at, deleted FROM students WHERE id = ?"),
      {id});
  if (rows.empty()) co_return std::nullopt;
  const QVariantList& r = rows.front();
  co_return StoredRow{.id = r.value(0).toString(),
                      .schoolId = r.value(1).toString(),
                      .dataJson = r.value(2).toString(),
                      .syncStatus = r.value(3).toString(),
                      .updatedAt = r.value(4).toString(),
                      .deleted = r.value(5).toLongLong()};
}

QCoro::Task<> StudentLocalDao::restore(QString id, std::optional<StoredRow> previous) {
  kit::sql::Database* db = co_await m_database.database();
  // No previous row means the write being undone created it, so undoing it is a delete.
  if (!previous) {
    db->exec(QStringLiteral("DELETE FROM students WHERE id = ?"), {id});
    co_return;
  }
  // Every column comes from the saved row, including its old updated_at and deleted mark, which
  // _write would have reset. The row is written under previous->id; the id argument serves only
  // the delete above.
  db->exec(
      QStringLiteral("INSERT OR REPLACE INTO students (id, school_id, data_json, sync_status, updated_at, "
                     "deleted) VALUES (?, ?, ?, ?, ?, ?)"),
      {previous->id, previous->schoolId, previous->dataJson, previous->syncStatus, previous->updatedAt,
       previous->deleted});
}
