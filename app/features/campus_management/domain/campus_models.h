#pragma once

#include "kit/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {
class Map;
}

// The campus office's cloud records. A missing or null key takes the value given for it; a value of
// another kind (a text where a number belongs, a real where an integer belongs, anything but a cloud
// timestamp where a time belongs) throws std::invalid_argument naming the key, also for the keys that
// are read without being kept. Amounts are rupee reals; times are local.

enum class LostFoundStatus { reported, found, claimed, resolved };
enum class VaultDocCategory {
  schoolRegistration,
  recognitionLetter,
  noc,
  auditReport,
  studentAadhaar,
  birthCertificate,
  transferCertificate,
  markSheet,
  teacherQualification,
  teacherExperience
};
enum class CampusAlertType {
  cctvOffline,
  unauthorizedAccess,
  backupFailure,
  deviceFailure,
  securityIncident,
  suspiciousActivity
};
enum class AlertChannel { push, whatsapp, sms, email };
enum class BackupType { full, incremental };

// Member names as stored; a name that is no member reads as the enumeration's fallback.
QString nameOf(LostFoundStatus value);
QString nameOf(VaultDocCategory value);
QString nameOf(CampusAlertType value);
QString nameOf(AlertChannel value);
QString nameOf(BackupType value);
LostFoundStatus lostFoundStatusNamed(const QString& name);
VaultDocCategory vaultDocCategoryNamed(const QString& name);
CampusAlertType campusAlertTypeNamed(const QString& name);
AlertChannel alertChannelNamed(const QString& name);
BackupType backupTypeNamed(const QString& name);
// Every member, in order.
QList<VaultDocCategory> allVaultDocCategories();
// The enumeration's name, a dot and the member's ("LostFoundStatus.reported").
QString textOf(LostFoundStatus value);

// A dish of the school canteen (schools/{schoolId}/canteen_menu).
struct CanteenMenuItem {
  QString name;    // English
  QString nameHi;  // Hindi
  double price = 0;

  static CanteenMenuItem fromFirestore(const cloud::Map& data);
  friend bool operator==(const CanteenMenuItem&, const CanteenMenuItem&) = default;
};

// A student's prepaid canteen balance (schools/{schoolId}/canteen_wallets/{studentId}).
struct StudentCanteenWallet {
  double balance = 0;

  static StudentCanteenWallet fromFirestore(const cloud::Map& data);
};

// One purchase paid from a wallet (schools/{schoolId}/canteen_transactions).
struct CanteenTransaction {
  QString schoolId;
  QString studentId;
  QString studentName;  // as the operator typed it
  QString itemName;     // the menu item's English name
  double amount = 0;
  QString paymentMethod = QStringLiteral("wallet");
  kit::LocalDateTime purchasedAt;

  static CanteenTransaction fromFirestore(const cloud::Map& data);
  cloud::Map toFirestore() const;
};

// A report of a lost or a found object (schools/{schoolId}/lost_found).
struct LostFoundItem {
  QString schoolId;
  bool isLostReport = true;  // false: the reporter found it
  QString title;
  QString description;
  std::optional<QString> photoUrl;
  QString reporterName;
  QString reporterContact;
  LostFoundStatus status = LostFoundStatus::reported;
  std::optional<double> aiMatchScore;  // 0 to 1
  std::optional<QString> matchedItemId;
  kit::LocalDateTime reportedAt;

  static LostFoundItem fromFirestore(const cloud::Map& data);
  // Twelve keys, the optional ones as explicit nulls, "softDeleted" false.
  cloud::Map toFirestore() const;
};

// An entry of the enciphered document vault (schools/{schoolId}/document_vault).
struct VaultDocument {
  QString schoolId;
  VaultDocCategory category = VaultDocCategory::schoolRegistration;
  QString title;
  std::optional<QString> encryptedPath;  // the enciphered content: Base64(IV) ":" Base64(cipher text)
  qint64 version = 1;
  std::optional<kit::LocalDateTime> expiryDate;
  kit::LocalDateTime uploadedAt;
  bool softDeleted = false;

  static VaultDocument fromFirestore(const cloud::Map& data);
  // Nine keys, "updatedAt" the server's time of the write.
  cloud::Map toFirestore() const;
  // Whole days (cut toward zero) from `now` to the expiry of at most 30; an expiry already past counts.
  bool isExpiringSoon(const kit::LocalDateTime& now) const;
  bool isExpiringSoon() const { return isExpiringSoon(kit::LocalDateTime::now()); }
};

// A company's CSR allocation to the NGO's programme (ngos/{ngoId}/csr_projects/{id}).
struct CsrProject {
  static constexpr const char* kDefaultNgo = "ngo_001";

  QString id;  // empty for a project not yet saved
  QString ngoId = QString::fromLatin1(kDefaultNgo);
  QString companyName;
  QString contactPerson;
  std::optional<QString> agreementDocUrl;
  QString projectName;
  std::optional<QString> schoolId;
  double allocatedAmount = 0;
  double utilizedAmount = 0;

  static CsrProject fromFirestore(const QString& id, const cloud::Map& data);
  // Ten keys, "softDeleted" false and "updatedAt" the server's time.
  cloud::Map toFirestore() const;
  // The share of the allocation spent, 0 to 1; 0 without an allocation above 0.
  double utilizationPercent() const;
};

// An alert of the campus alert board (schools/{schoolId}/campus_alerts).
struct CampusAlert {
  QString id;
  CampusAlertType type = CampusAlertType::securityIncident;
  QString title;
  QString message;
  QList<AlertChannel> channels{AlertChannel::push};
  bool isResolved = false;

  static CampusAlert fromFirestore(const QString& id, const cloud::Map& data);
};

// One run of the server's school backup (school_backups, written by the server only).
struct BackupRecord {
  BackupType type = BackupType::incremental;
  QString status = QStringLiteral("completed");
  qint64 recordCount = 0;
  kit::LocalDateTime completedAt;
  bool canRestore = true;

  static BackupRecord fromFirestore(const cloud::Map& data);
};

// A report that may describe the same object as the one asked about, with the share of the asked
// report's words it also has.
struct LostFoundMatch {
  LostFoundItem item;
  double score = 0;
};
