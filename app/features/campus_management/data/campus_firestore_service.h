#pragma once

#include "core/admin/domain/admin_access.h"
#include "core/auth/domain/app_user.h"
#include "features/campus_management/domain/campus_models.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace cloud {
class CollectionReference;
class Firestore;
}  // namespace cloud

// One delivery of a campus list as its query stands, or why it could not be read (a document that does
// not read fails the whole list): the live lists' one feed.
template <class T>
using CampusFeed = AdminFeed<T>;

// The campus office's records in the cloud: the canteen's menu, wallets and purchases, the alert board,
// the document vault, lost and found, the school backups and the NGO's CSR projects. School and student
// ids must each be one path segment, else the call fails (std::invalid_argument naming the field) before
// anything is read or written. Database errors reach the caller.
class CampusFirestoreService {
 public:
  static constexpr const char* kNgoId = "ngo_001";
  static constexpr int kTransactionLimit = 50;
  static constexpr int kAlertLimit = 50;
  static constexpr int kBackupLimit = 20;

  // `caller` gives the signed-in user, whose role the wallet operations check.
  CampusFirestoreService(cloud::Firestore& db, std::function<AppUser()> caller)
      : m_db(db), m_caller(std::move(caller)) {}

  // Every menu document of the school, in the database's order.
  kit::BroadcastStream<CampusFeed<CanteenMenuItem>> watchCanteenMenu(const QString& schoolId) const;
  // The four starter dishes, only when the school's menu holds no document at all (a soft-deleted one
  // stops it too).
  QCoro::Task<> seedCanteenMenu(QString schoolId);

  // Balance 0 when the student has no wallet yet.
  QCoro::Task<StudentCanteenWallet> getWallet(QString schoolId, QString studentId) const;
  // Adds `amount` rupees (above 0, whole paise) atomically, making the wallet when there is none. Only a
  // principal or an administrator tops up; a refusal writes nothing (StateError for the caller,
  // ArgumentError naming the amount).
  QCoro::Task<> addWalletBalance(QString schoolId, QString studentId, double amount);
  // One database transaction reads the wallet, checks the balance, debits it and adds the purchase, so two
  // purchases never both pass on one balance and a record that fails leaves no debit. False when the
  // balance is below the price (nothing written). Sold by the same staff as top-ups.
  QCoro::Task<bool> purchaseCanteenItem(CanteenMenuItem item, QString schoolId, QString studentId,
                                        QString studentName);
  // The student's own purchases, newest first, at most 50.
  kit::BroadcastStream<CampusFeed<CanteenTransaction>> watchCanteenTransactions(const QString& schoolId,
                                                                               const QString& studentId) const;

  // The 50 newest alerts, resolved ones included.
  kit::BroadcastStream<CampusFeed<CampusAlert>> watchAlerts(const QString& schoolId) const;
  // Adds the test alert that names every channel.
  QCoro::Task<> createAlert(QString schoolId);
  // Fails when the alert does not exist.
  QCoro::Task<> resolveAlert(QString schoolId, QString alertId);

  // The vault's entries, newest upload first, without the soft-deleted ones.
  kit::BroadcastStream<CampusFeed<VaultDocument>> watchVaultDocuments(const QString& schoolId) const;
  QCoro::Task<> saveVaultDocument(VaultDocument document);

  // The open reports (every status but resolved), newest first.
  kit::BroadcastStream<CampusFeed<LostFoundItem>> watchLostFound(const QString& schoolId) const;
  // Gives the new report's id. A report without a title (trimmed) is refused with ArgumentError.
  QCoro::Task<QString> reportLostFound(LostFoundItem item);

  // The school's 20 latest backups.
  kit::BroadcastStream<CampusFeed<BackupRecord>> watchBackups(const QString& schoolId) const;

  // Every CSR project of the NGO, each with its document id.
  kit::BroadcastStream<CampusFeed<CsrProject>> watchCsrProjects() const;
  // Merges into the project's document, or a new one when its id is empty.
  QCoro::Task<> saveCsrProject(CsrProject project);

  // The roles that top up wallets and sell at the canteen.
  static bool mayRunCanteen(UserRole role);

 private:
  cloud::CollectionReference _schoolCol(const QString& schoolId, const QString& name) const;
  void _requireCanteenStaff(const char* what) const;

  cloud::Firestore& m_db;
  std::function<AppUser()> m_caller;
};

extern const kit::Provider<CampusFirestoreService> campusFirestoreServiceProvider;
