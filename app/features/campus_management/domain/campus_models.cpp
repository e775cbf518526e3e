/*
 * Converts the campus records between cloud maps and plain structs, and enumerations between
 * members and their stored names. Each fromFirestore wraps the map in a DocumentReader, which
 * checks the kind of every value read, and fills the gaps with defaults; the toFirestore methods
 * build the map to be written. The name tables serve both directions, so what nameOf writes the
 * matching reader function finds again. Two small calculations, the expiry window of a vault
 * document and the spent share of a CSR project, work on the structs alone.
 */
#include "features/campus_management/domain/campus_models.h"

#include "core/cloud/document_reader.h"

#include "cloud/value.h"

#include <array>
#include <chrono>
#include <cmath>

namespace {

template <class E, std::size_t N>
QString campusMemberName(const std::array<const char*, N>& names, E value) {
  // The member's number is its place in the table. at() throws std::out_of_range for a value
  // beyond the table instead of reading past it.
  return QString::fromLatin1(names.at(static_cast<std::size_t>(value)));
}

template <class E, std::size_t N>
E campusMemberNamed(const std::array<const char*, N>& names, const QString& name, E fallback) {
  for (std::size_t i = 0; i < N; ++i) {
    // The match is exact, including case: "Claimed" is not "claimed" and gives the fallback. The
    // place found is cast back to the member, the reverse of campusMemberName.
    if (name == QLatin1String(names[i])) return static_cast<E>(i);
  }
  return fallback;
}

// In this and the following tables the names stand in the order of the enumeration's members in
// the header, because both lookups go by position. Inserting or moving a member in one place only
// would shift the meaning of stored records; renaming an entry makes records stored under the old
// name read as the fallback.
constexpr std::array<const char*, 4> kLostFoundStatusNames{"reported", "found", "claimed", "resolved"};
constexpr std::array<const char*, 10> kVaultCategoryNames{
    "schoolRegistration", "recognitionLetter",   "noc",       "auditReport",          "studentAadhaar",
    "birthCertificate",   "transferCertificate", "markSheet", "teacherQualification", "teacherExperience"};
constexpr std::array<const char*, 6> kAlertTypeNames{"cctvOffline",    "unauthorizedAccess", "backupFailure",
                                                     "deviceFailure",  "securityIncident",   "suspiciousActivity"};
constexpr std::array<const char*, 4> kChannelNames{"push", "whatsapp", "sms", "email"};
constexpr std::array<const char*, 2> kBackupTypeNames{"full", "incremental"};

kit::LocalDateTime campusTimeOr(const DocumentReader& read, const QString& key) {
  const std::optional<cloud::Timestamp> stamp = read.timestamp(key);
  // A missing time becomes the moment of reading, so such a record shows a different time at each
  // read.
  return stamp ? kit::LocalDateTime::fromMicrosSinceEpoch(stamp->micros) : kit::LocalDateTime::now();
}

std::optional<kit::LocalDateTime> campusOptionalTime(const DocumentReader& read, const QString& key) {
  const std::optional<cloud::Timestamp> stamp = read.timestamp(key);
  // Unlike campusTimeOr, a missing time stays empty: for an expiry, "none" has a meaning of its
  // own and must not turn into today.
  if (!stamp) return std::nullopt;
  return kit::LocalDateTime::fromMicrosSinceEpoch(stamp->micros);
}

cloud::Value campusStamp(const kit::LocalDateTime& time) {
  // The local time is stored as UTC microseconds, which the two readers above turn back into local
  // time.
  return cloud::Timestamp::fromMicros(time.toUtcMicros());
}

// Read for their kind only: the keys a record does not keep still fail the read when mistyped.
void checkTexts(const DocumentReader& read, std::initializer_list<const char*> keys) {
  // The result is dropped on purpose; the call is made for the exception a value of another kind
  // raises.
  for (const char* key : keys) read.text(QString::fromLatin1(key));
}

}  // namespace

QString nameOf(LostFoundStatus value) { return campusMemberName(kLostFoundStatusNames, value); }
QString nameOf(VaultDocCategory value) { return campusMemberName(kVaultCategoryNames, value); }
QString nameOf(CampusAlertType value) { return campusMemberName(kAlertTypeNames, value); }
QString nameOf(AlertChannel value) { return campusMemberName(kChannelNames, value); }
QString nameOf(BackupType value) { return campusMemberName(kBackupTypeNames, value); }

LostFoundStatus lostFoundStatusNamed(const QString& name) {
  // An unknown status reads as the first stage, so the report still counts as open.
  return campusMemberNamed(kLostFoundStatusNames, name, LostFoundStatus::reported);
}
VaultDocCategory vaultDocCategoryNamed(const QString& name) {
  return campusMemberNamed(kVaultCategoryNames, name, VaultDocCategory::schoolRegistration);
}
CampusAlertType campusAlertTypeNamed(const QString& name) {
  // The fallback is not the first member here: an unknown alert type reads as a security incident,
  // as a missing one does.
  return campusMemberNamed(kAlertTypeNames, name, CampusAlertType::securityIncident);
}
AlertChannel alertChannelNamed(const QString& name) {
  return campusMemberNamed(kChannelNames, name, AlertChannel::push);
}
BackupType backupTypeNamed(const QString& name) {
  // An unknown backup type is not taken for a full backup.
  return campusMemberNamed(kBackupTypeNames, name, BackupType::incremental);
}

QList<VaultDocCategory> allVaultDocCategories() {
  QList<VaultDocCategory> all;
  // Counting over the name table gives places 0 to 9, so the list follows the table's length.
  for (std::size_t i = 0; i < kVaultCategoryNames.size(); ++i) all << static_cast<VaultDocCategory>(i);
  return all;
}

QString textOf(LostFoundStatus value) { return QStringLiteral("LostFoundStatus.") + nameOf(value); }

CanteenMenuItem CanteenMenuItem::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  checkTexts(read, {"schoolId"});
  // Checked for its kind and not kept: the struct has no availability, so a dish marked
  // unavailable reads like any other.
  read.boolean(QStringLiteral("isAvailable"));
  // Absent names become empty texts and an absent price becomes 0, so an incomplete dish still
  // reads.
  return {.name = read.text(QStringLiteral("name"), {}),
          .nameHi = read.text(QStringLiteral("nameHi"), {}),
          .price = read.number(QStringLiteral("price")).value_or(0)};
}

StudentCanteenWallet StudentCanteenWallet::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  checkTexts(read, {"studentId", "schoolId"});
  // Only the balance is kept. The ids are checked for their kind but not compared with the wallet
  // that was asked for.
  return {.balance = read.number(QStringLiteral("balance")).value_or(0)};
}

CanteenTransaction CanteenTransaction::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  // A purchase without a payment method reads as paid from the wallet, the same default a new
  // struct has.
  return {.schoolId = read.text(QStringLiteral("schoolId"), {}),
          .studentId = read.text(QStringLiteral("studentId"), {}),
          .studentName = read.text(QStringLiteral("studentName"), {}),
          .itemName = read.text(QStringLiteral("itemName"), {}),
          .amount = read.number(QStringLiteral("amount")).value_or(0),
          .paymentMethod = read.text(QStringLiteral("paymentMethod"), QStringLiteral("wallet")),
          .purchasedAt = campusTimeOr(read, QStringLiteral("purchasedAt"))};
}

cloud::Map CanteenTransaction::toFirestore() const {
  // The keys mirror those fromFirestore reads, so a purchase comes back with the same fields. The
  // time is the struct's own and not the server's, so the caller must set purchasedAt before
  // writing.
  return {{"schoolId", schoolId},
          {"studentId", studentId},
          {"studentName", studentName},
          {"itemName", itemName},
          {"amount", static_cast<double>(amount)},
          {"paymentMethod", paymentMethod},
          {"purchasedAt", campusStamp(purchasedAt)}};
}

LostFoundItem LostFoundItem::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  // Read as an optional first, since lostFoundStatusNamed needs a text. A missing status and an
  // unknown one both end as reported.
  const std::optional<QString> status = read.text(QStringLiteral("status"));
  // A report that does not say its kind counts as a lost one. Photo, score and matched id stay
  // empty when absent, so "no score" remains distinct from a score of 0.
  return {.schoolId = read.text(QStringLiteral("schoolId"), {}),
          .isLostReport = read.boolean(QStringLiteral("isLostReport")).value_or(true),
          .title = read.text(QStringLiteral("title"), {}),
          .description = read.text(QStringLiteral("description"), {}),
          .photoUrl = read.text(QStringLiteral("photoUrl")),
          .reporterName = read.text(QStringLiteral("reporterName"), {}),
          .reporterContact = read.text(QStringLiteral("reporterContact"), {}),
          .status = status ? lostFoundStatusNamed(*status) : LostFoundStatus::reported,
          .aiMatchScore = read.number(QStringLiteral("aiMatchScore")),
          .matchedItemId = read.text(QStringLiteral("matchedItemId")),
          .reportedAt = campusTimeOr(read, QStringLiteral("reportedAt"))};
}

cloud::Map LostFoundItem::toFirestore() const {
  // The struct has no deletion mark, so the map always says false: writing it over a report marked
  // as deleted would clear the mark. An absent score is written as an explicit null, not as 0.
  return {{"schoolId", schoolId},
          {"isLostReport", isLostReport},
          {"title", title},
          {"description", description},
          {"photoUrl", nullableText(photoUrl)},
          {"reporterName", reporterName},
          {"reporterContact", reporterContact},
          {"status", nameOf(status)},
          {"aiMatchScore", aiMatchScore ? cloud::Value(*aiMatchScore) : cloud::Value()},
          {"matchedItemId", nullableText(matchedItemId)},
          {"reportedAt", campusStamp(reportedAt)},
          {"softDeleted", false}};
}

VaultDocument VaultDocument::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  const std::optional<QString> category = read.text(QStringLiteral("category"));
  // The version must be stored as an integer: a real such as 2.0 fails the read instead of being
  // rounded, and a missing one counts as version 1. A missing expiry stays empty, while a missing
  // upload time becomes now.
  return {.schoolId = read.text(QStringLiteral("schoolId"), {}),
          .category = category ? vaultDocCategoryNamed(*category) : VaultDocCategory::schoolRegistration,
          .title = read.text(QStringLiteral("title"), {}),
          .encryptedPath = read.text(QStringLiteral("encryptedPath")),
          .version = read.strictInteger(QStringLiteral("version")).value_or(1),
          .expiryDate = campusOptionalTime(read, QStringLiteral("expiryDate")),
          .uploadedAt = campusTimeOr(read, QStringLiteral("uploadedAt")),
          .softDeleted = read.boolean(QStringLiteral("softDeleted")).value_or(false)};
}

cloud::Map VaultDocument::toFirestore() const {
  // Here the deletion mark comes from the struct, so a document read as deleted is written back as
  // deleted. "updatedAt" is a placeholder the server fills in at the write; fromFirestore does not
  // read it.
  return {{"schoolId", schoolId},
          {"category", nameOf(category)},
          {"title", title},
          {"encryptedPath", nullableText(encryptedPath)},
          {"version", version},
          {"expiryDate", expiryDate ? campusStamp(*expiryDate) : cloud::Value()},
          {"uploadedAt", campusStamp(uploadedAt)},
          {"softDeleted", softDeleted},
          {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

bool VaultDocument::isExpiringSoon(const kit::LocalDateTime& now) const {
  // A document without an expiry never counts as expiring.
  if (!expiryDate) return false;
  constexpr qint64 kMicrosPerDay = 86'400'000'000;
  // Cutting the fraction makes the window almost 31 days wide: 30 days and 23 hours gives 30 and
  // counts, exactly 31 days gives 31 and does not. A past expiry gives 0 or a negative number, so
  // it counts as well.
  const qint64 days = (*expiryDate - now).count() / kMicrosPerDay;  // cut toward zero
  return days <= 30;
}

CsrProject CsrProject::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  // The id comes from the caller because the map does not hold it: toFirestore leaves it out too.
  // An absent school stays empty, so a project tied to no school can be told from one with an id.
  return {.id = id,
          .ngoId = read.text(QStringLiteral("ngoId"), QString::fromLatin1(kDefaultNgo)),
          .companyName = read.text(QStringLiteral("companyName"), {}),
          .contactPerson = read.text(QStringLiteral("contactPerson"), {}),
          .agreementDocUrl = read.text(QStringLiteral("agreementDocUrl")),
          .projectName = read.text(QStringLiteral("projectName"), {}),
          .schoolId = read.text(QStringLiteral("schoolId")),
          .allocatedAmount = read.number(QStringLiteral("allocatedAmount")).value_or(0),
          .utilizedAmount = read.number(QStringLiteral("utilizedAmount")).value_or(0)};
}

cloud::Map CsrProject::toFirestore() const {
  // Both amounts are written as they stand; the spent share is not stored but worked out from them
  // by utilizationPercent. The deletion mark is always false, as the struct does not carry one.
  return {{"ngoId", ngoId},
          {"companyName", companyName},
          {"contactPerson", contactPerson},
          {"agreementDocUrl", nullableText(agreementDocUrl)},
          {"projectName", projectName},
          {"schoolId", nullableText(schoolId)},
          {"allocatedAmount", static_cast<double>(allocatedAmount)},
          {"utilizedAmount", static_cast<double>(utilizedAmount)},
          {"softDeleted", false},
          {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

double CsrProject::utilizationPercent() const {
  // Written as a negated comparison so that NaN is caught along with 0 and negative amounts;
  // `allocatedAmount <= 0` would let NaN through to the division.
  if (!(allocatedAmount > 0)) return 0;
  const double share = utilizedAmount / allocatedAmount;
  // Still possible after the check above, when the utilized amount is NaN or both amounts are
  // infinite. std::clamp would hand NaN on unchanged.
  if (std::isnan(share)) return 0;
  // The result is a fraction, despite the name: 30000 of 120000 gives 0.25. Spending above the
  // allocation stops at 1, and a negative utilized amount gives 0.
  return std::clamp(share, 0.0, 1.0);
}

CampusAlert CampusAlert::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  checkTexts(read, {"schoolId"});
  // The creation time is checked for its kind only; the struct has no place for it.
  read.timestamp(QStringLiteral("createdAt"));
  const std::optional<QString> type = read.text(QStringLiteral("type"));
  CampusAlert alert{.id = id,
                    .type = type ? campusAlertTypeNamed(*type) : CampusAlertType::securityIncident,
                    .title = read.text(QStringLiteral("title"), {}),
                    .message = read.text(QStringLiteral("message"), {}),
                    .isResolved = read.boolean(QStringLiteral("isResolved")).value_or(false)};
  // A missing or null list keeps the struct's default of push alone, whereas a list that is
  // present replaces it, even an empty one, which leaves the alert without channels.
  if (data.find(QStringLiteral("channels")) && !data.find(QStringLiteral("channels"))->isNull()) {
    // Without this the default push would stay in front of the stored channels.
    alert.channels.clear();
    // Order and repeats are kept, and an unknown name turns into push: "sms" and "pager" give sms
    // and push.
    for (const QString& name : read.textList(QStringLiteral("channels"))) alert.channels << alertChannelNamed(name);
  }
  return alert;
}

BackupRecord BackupRecord::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  checkTexts(read, {"schoolId"});
  const std::optional<QString> type = read.text(QStringLiteral("type"));
  // A record without these keys reads as a completed, restorable, incremental run of 0 records.
  // The status stays free text, so an unknown one is passed on as stored, unlike the type. The
  // record count must be an integer; a real fails the read.
  return {.type = type ? backupTypeNamed(*type) : BackupType::incremental,
          .status = read.text(QStringLiteral("status"), QStringLiteral("completed")),
          .recordCount = read.strictInteger(QStringLiteral("recordCount")).value_or(0),
          .completedAt = campusTimeOr(read, QStringLiteral("completedAt")),
          .canRestore = read.boolean(QStringLiteral("canRestore")).value_or(true)};
}
