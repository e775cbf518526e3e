#pragma once

#include "core/auth/domain/app_user.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/people/import_row_counts.h"
#include "kit/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// What the student, staff and parent imports share between the server's checks and the audit entry.
namespace ImportPipeline {

// The text of a refusal when nobody is signed in: the demo profile shown then writes nothing.
inline const char* const kLoginRequired = "Login required";
inline const char* const kServerValidationFailed = "Server validation failed";
inline const char* const kNoValidRows = "No valid rows";

// The signed-in user; std::runtime_error "Login required" while nobody is (the demo profile).
AppUser requireSignedIn(const AuthSessionState& session);
// The signed-in user who acts, named and identified as the page gives them; std::runtime_error
// "Login required" while nobody is signed in.
AppUser actingUser(const AuthSessionState& session, const QString& name, const QString& uid);

// The number after the first "Row " followed by digits (the capital R counts); none without one.
std::optional<int> rowNumberOf(const QString& text);

// Whether the server's check answered "valid" with the boolean true.
bool answerValid(const QVariantMap& answer);
// The server's "errors" as texts; none when it sent no list.
QStringList answerErrors(const QVariantMap& answer);
// The answer's "provisioned" as a whole number, 0 when it is missing or not a number.
int provisionedCount(const QVariantMap& answer);

// The rows' validation maps as the server receives them.
template <class Row>
QVariantList validationMaps(const QList<Row>& rows) {
  QVariantList out;
  out.reserve(rows.size());
  for (const Row& row : rows) {
    const kit::OrderedMap fields = row.toValidationMap();
    QVariantMap map;
    for (const auto& [key, value] : fields.entries()) map.insert(key, value);
    out << map;
  }
  return out;
}

// Each error of a refusing answer added to the first row whose index its "Row <n>" names; a text that
// names no row, or a row the file does not have, is left out.
template <class Row>
void attachServerErrors(QList<Row>& rows, const QVariantMap& answer) {
  if (answerValid(answer)) return;
  for (const QString& text : answerErrors(answer)) {
    const std::optional<int> number = rowNumberOf(text);
    if (!number) continue;
    for (Row& row : rows) {
      if (row.rowIndex == *number) {
        row.errors << text;
        break;
      }
    }
  }
}

// The rows with the errors of the server's check (`check` (maps) answers it) of those still active.
template <class Row, class Check>
QCoro::Task<QList<Row>> withServerErrors(QList<Row> rows, Check check) {
  const QVariantMap answer = co_await check(validationMaps(ImportRowCounts::active(rows)));
  attachServerErrors(rows, answer);
  co_return rows;
}

// The ids of the written records, in their order: what the batch keeps for a rollback.
template <class Record>
QStringList createdIds(const QList<Record>& records, QString Record::*id) {
  QStringList out;
  out.reserve(records.size());
  for (const Record& record : records) out << record.*id;
  return out;
}

// The photo address each written record's row gave, with the record's id; rows without one are left out.
template <class Address, class Record>
QList<Address> photoAddresses(const QList<Record>& records, QString Record::*id) {
  QList<Address> out;
  for (const Record& record : records) {
    if (record.row.photoUrl && !record.row.photoUrl->isEmpty())
      out << Address{record.*id, *record.row.photoUrl};
  }
  return out;
}

// The outcome of an import the second server check refused: every valid row failed, nothing written.
template <class FullResult>
FullResult refusedByServer(int validRows, const QVariantMap& answer) {
  FullResult out;
  out.createResult.failed = validRows;
  const QStringList errors = answerErrors(answer);
  out.createResult.errors = errors.isEmpty() ? QStringList{QString::fromLatin1(kServerValidationFailed)} : errors;
  return out;
}

// The outcome of a file without one valid row.
template <class FullResult>
FullResult noValidRows() {
  FullResult out;
  out.createResult.errors = QStringList{QString::fromLatin1(kNoValidRows)};
  return out;
}

}  // namespace ImportPipeline
