/*
 * Finds known schools by the beginning of their code or name and writes entries back to Firestore.
 * search picks the field from the text, and searchByCode and searchByName both hand a cleaned
 * prefix to _prefixSearch, which runs one ordered and limited range query. upsert stores an entry
 * under its trimmed code, so writing the same code again updates the same document.
 * stateFromUdiseCode stands apart: it reads a fixed table and needs no database.
 */
#include "core/school_context/data/udise_directory_service.h"

#include "core/cloud/cloud_app_provider.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QHash>

const kit::Provider<UdiseDirectoryService> udiseDirectoryServiceProvider{
    "udiseDirectoryServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<UdiseDirectoryService>(ref.read(cloudAppProvider).firestore());
    }};

namespace {

// Above every character a school name or code holds, so "<prefix>" .. "<prefix>\uF8FF" is the prefix range.
const QChar kPrefixEnd(0xF8FF);

// Accepts only ASCII 0 to 9. Digits of other scripts, such as Devanagari, make the text a name
// search.
bool digitsOnly(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

}  // namespace

QCoro::Task<QList<UdiseDirectoryEntry>> UdiseDirectoryService::search(QString text) const {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) co_return QList<UdiseDirectoryEntry>{};
  // "0912" searches the codes, while "09 Public" holds a blank and letters and so searches the
  // names.
  if (digitsOnly(trimmed)) co_return co_await searchByCode(trimmed);
  co_return co_await searchByName(trimmed);
}

QCoro::Task<QList<UdiseDirectoryEntry>> UdiseDirectoryService::searchByName(QString name) const {
  // Firestore compares text by case, so the lower-cased prefix only matches a field that is stored
  // in lower case: "DEL" is searched as "del".
  co_return co_await _prefixSearch(QStringLiteral("nameLower"), name.trimmed().toLower());
}

QCoro::Task<QList<UdiseDirectoryEntry>> UdiseDirectoryService::searchByCode(QString code) const {
  co_return co_await _prefixSearch(QStringLiteral("code"), code.trimmed());
}

QCoro::Task<QList<UdiseDirectoryEntry>> UdiseDirectoryService::_prefixSearch(QString field,
                                                                             QString prefix) const {
  QList<UdiseDirectoryEntry> entries;
  if (prefix.isEmpty()) co_return entries;
  const cloud::Query query = m_db.collection(QLatin1String(kCollection))
                                 .orderBy(field)
                                 .startAt(cloud::Array{cloud::Value(prefix)})
                                 .endAt(cloud::Array{cloud::Value(prefix + kPrefixEnd)})
                                 .limit(kSearchLimit);
  const cloud::QuerySnapshot found = co_await query.get();
  for (const cloud::DocumentSnapshot& doc : found.docs())
    entries << UdiseDirectoryEntry::fromMap(doc.id(), doc.data());
  co_return entries;
}

QCoro::Task<> UdiseDirectoryService::upsert(UdiseDirectoryEntry entry) {
  const QString id = entry.code.trimmed();
  // Checked before the document is addressed, because an empty id names no document.
  if (id.isEmpty()) co_return;
  // The code names one document: a "/" inside it would address another collection's document.
  if (id.contains(QLatin1Char('/'))) {
    throw cloud::CloudException(QStringLiteral("invalid-argument"),
                                QStringLiteral("A UDISE code cannot hold \"/\": ") + id);
  }
  cloud::Map data = entry.toMap();
  // A placeholder that the server replaces with its own time, so a wrong device clock does not
  // reach the document.
  data.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
  co_await m_db.collection(QLatin1String(kCollection)).doc(id).set(data, cloud::SetOptions::merged());
}

std::optional<QString> stateFromUdiseCode(const QString& udiseCode) {
  // Keyed by text, so the leading zero counts: "09" is found, a bare "9" is not. Being static, the
  // table is built once, on the first call.
  static const QHash<QString, QString> kStates{
      {"01", "Jammu and Kashmir"},
      {"02", "Himachal Pradesh"},
      {"03", "Punjab"},
      {"04", "Chandigarh"},
      {"05", "Uttarakhand"},
      {"06", "Haryana"},
      {"07", "Delhi"},
      {"08", "Rajasthan"},
      {"09", "Uttar Pradesh"},
      {"10", "Bihar"},
      {"11", "Sikkim"},
      {"12", "Arunachal Pradesh"},
      {"13", "Nagaland"},
      {"14", "Manipur"},
      {"15", "Mizoram"},
      {"16", "Tripura"},
      {"17", "Meghalaya"},
      {"18", "Assam"},
      {"19", "West Bengal"},
      {"20", "Jharkhand"},
      {"21", "Odisha"},
      {"22", "Chhattisgarh"},
      {"23", "Madhya Pradesh"},
      {"24", "Gujarat"},
      {"25", "Daman and Diu"},
      {"26", "Dadra and Nagar Haveli"},
      {"27", "Maharashtra"},
      {"28", "Andhra Pradesh"},
      {"29", "Karnataka"},
      {"30", "Goa"},
      {"31", "Lakshadweep"},
      {"32", "Kerala"},
      {"33", "Tamil Nadu"},
      {"34", "Puducherry"},
      {"35", "Andaman and Nicobar Islands"},
      {"36", "Telangana"},
      {"37", "Ladakh"},
  };
  const QString code = udiseCode.trimmed();
  if (code.size() < 2) return std::nullopt;
  // Only the first two characters decide, and the rest is not checked: " 0912 " gives "09" and
  // Uttar Pradesh, while "3812" gives none.
  const auto it = kStates.constFind(code.left(2));
  if (it == kStates.constEnd()) return std::nullopt;
  return *it;
}
