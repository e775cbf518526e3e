/*
 * Reads and writes the campus records in Firestore: canteen menu, wallets and sales, alerts, vault
 * documents, lost and found, backups and CSR projects. The watch methods hand campusWatch() a
 * function that makes the query and one that reads a document, and get a stream of whole lists;
 * the other operations are coroutines that run once. Collections below a school are reached
 * through _schoolCol(), which checks the id before it enters a path. Balances change by a
 * server-side increment for a top-up and by a transaction for a sale, with amounts reduced to
 * whole paise.
 */
#include "features/campus_management/data/campus_firestore_service.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/live_list.h"
#include "core/people/student_firestore_service.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "cloud/value.h"

#include <cmath>
#include <exception>
#include <memory>

const kit::Provider<CampusFirestoreService> campusFirestoreServiceProvider{
    "campusFirestoreServiceProvider", [](kit::Ref& ref) {
      // The lambda looks the user up at each call, so a role check sees whoever is signed in at
      // that moment. It holds the container by reference, which must outlive the service.
      kit::ProviderContainer& container = ref.container();
      return std::make_shared<CampusFirestoreService>(
          ref.read(cloudAppProvider).firestore(), [&container] { return container.read(currentUserProvider); });
    }};

namespace {

// A live campus query as whole lists (see watchLiveList): `read` gives the item of a document, or
// nullopt to leave it out.
template <class T>
kit::BroadcastStream<CampusFeed<T>> campusWatch(
    const std::function<cloud::Query()>& makeQuery,
    std::function<std::optional<T>(const cloud::DocumentSnapshot&)> read) {
  // Items keep the order of the query. Documents that `read` leaves out still count towards the
  // query's limit, so a list can be shorter than that limit.
  return watchLiveList<CampusFeed<T>>(
      makeQuery, [read = std::move(read)](const cloud::QuerySnapshot& snap, CampusFeed<T>& feed) {
        for (const auto& doc : snap.docs()) {
          if (std::optional<T> item = read(doc)) feed.items << std::move(*item);
        }
      });
}

// The names are UTF-8 bytes and need fromUtf8() on their way into a document. The price is in
// rupees.
struct StarterDish {
  const char* name;
  const char* nameHi;
  double price;
};

const StarterDish kStarterMenu[] = {
    {"Samosa", "समोसा", 10}, {"Fruit Bowl", "फल", 25}, {"Milk", "दूध", 15}, {"Lunch Thali", "थाली", 40}};

// The largest top-up taken: twelve whole digits of rupees, as typed amounts allow.
constexpr double kMaxTopUpRupees = 1e12;

}  // namespace

// The one rule behind both top-ups and sales: teachers, parents and students are refused.
bool CampusFirestoreService::mayRunCanteen(UserRole role) {
  return role == UserRole::principal || role == UserRole::superAdmin || role == UserRole::ngoAdmin;
}

// `what` ends the sentence of the message: "top up a wallet" gives "Only the principal or an
// administrator may top up a wallet". It is read as Latin-1. The callers are coroutines, so the
// error reaches whoever awaits their task.
void CampusFirestoreService::_requireCanteenStaff(const char* what) const {
  if (!mayRunCanteen(m_caller().role)) {
    throw StateError(QStringLiteral("Only the principal or an administrator may %1").arg(QLatin1String(what)));
  }
}

// The id becomes one segment of the path, as in "schools/s1/canteen_menu" for the id "s1". It is
// checked first because a slash inside it would make the path point somewhere else.
cloud::CollectionReference CampusFirestoreService::_schoolCol(const QString& schoolId, const QString& name) const {
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  return m_db.collection(QStringLiteral("schools/") + schoolId + u'/' + name);
}

kit::BroadcastStream<CampusFeed<CanteenMenuItem>> CampusFirestoreService::watchCanteenMenu(
    const QString& schoolId) const {
  // The query maker captures `this`, here and in the other watch methods, so the service must
  // outlive the streams it hands out.
  return campusWatch<CanteenMenuItem>(
      [this, schoolId] { return cloud::Query(_schoolCol(schoolId, QStringLiteral("canteen_menu"))); },
      [](const cloud::DocumentSnapshot& doc) { return CanteenMenuItem::fromFirestore(doc.data()); });
}

QCoro::Task<> CampusFirestoreService::seedCanteenMenu(QString schoolId) {
  const cloud::CollectionReference menu = _schoolCol(schoolId, QStringLiteral("canteen_menu"));
  // One document is enough to know that the menu is not empty. A dish that is unavailable or
  // marked as deleted counts too, so the starter dishes do not come back over an existing menu.
  const cloud::QuerySnapshot existing = co_await menu.limit(1).get();
  if (!existing.empty()) co_return;
  for (const StarterDish& dish : kStarterMenu) {
    const cloud::Map data{{"schoolId", schoolId},
                          {"name", QString::fromUtf8(dish.name)},
                          {"nameHi", QString::fromUtf8(dish.nameHi)},
                          {"price", dish.price},
                          {"isAvailable", true},
                          {"softDeleted", false}};
    co_await menu.add(data);
  }
}

QCoro::Task<StudentCanteenWallet> CampusFirestoreService::getWallet(QString schoolId, QString studentId) const {
  StudentFirestoreService::requireDocumentId(studentId, "student id");
  const cloud::DocumentReference wallet = _schoolCol(schoolId, QStringLiteral("canteen_wallets")).doc(studentId);
  const cloud::DocumentSnapshot doc = co_await wallet.get();
  // A student without a wallet document gets a default wallet. Nothing is written; the first
  // top-up creates the document.
  if (!doc.exists()) co_return StudentCanteenWallet{};
  co_return StudentCanteenWallet::fromFirestore(doc.data());
}

QCoro::Task<> CampusFirestoreService::addWalletBalance(QString schoolId, QString studentId, double amount) {
  _requireCanteenStaff("top up a wallet");
  StudentFirestoreService::requireDocumentId(studentId, "student id");
  // The order matters: NaN passes every comparison with a limit as false, so it needs its own
  // test, and the upper limit is checked before the amount becomes an integer. An amount that
  // comes to 0 paise is refused as well.
  if (!std::isfinite(amount) || amount > kMaxTopUpRupees || kit::paiseOf(amount) <= 0) {
    throw ArgumentError(QStringLiteral("The amount must be a number of rupees above 0"));
  }
  const cloud::DocumentReference wallet = _schoolCol(schoolId, QStringLiteral("canteen_wallets")).doc(studentId);
  // The server adds the increment to the balance it holds, so simultaneous top-ups all count: 100
  // with two top-ups of 50 becomes 200. Going through paise and back drops fractions of a paisa.
  const cloud::Map data{{"studentId", studentId},
                        {"schoolId", schoolId},
                        {"balance", cloud::FieldValue::increment(kit::rupeesOf(kit::paiseOf(amount)))},
                        {"updatedAt", cloud::FieldValue::serverTimestamp()}};
  // Merging creates a missing wallet, where the increment starts from 0, and leaves other fields
  // of an existing one alone.
  co_await wallet.set(data, cloud::SetOptions::merged());
}

// Gives false only when the balance is too low. A caller without the right role, a bad id or a bad
// price throws before the wallet is read.
QCoro::Task<bool> CampusFirestoreService::purchaseCanteenItem(CanteenMenuItem item, QString schoolId,
                                                              QString studentId, QString studentName) {
  _requireCanteenStaff("sell at the canteen");
  StudentFirestoreService::requireDocumentId(studentId, "student id");
  // A price of 0 or less would pay the student; no dish of the menu is sold for that.
  if (!std::isfinite(item.price) || kit::paiseOf(item.price) <= 0) {
    throw ArgumentError(QStringLiteral("The price of \"%1\" is not above 0").arg(item.name));
  }
  const cloud::DocumentReference wallet = _schoolCol(schoolId, QStringLiteral("canteen_wallets")).doc(studentId);
  // The record's id is fixed before the transaction starts, so a repeated attempt writes the same
  // record and not a second sale.
  const cloud::DocumentReference record = _schoolCol(schoolId, QStringLiteral("canteen_transactions")).doc();
  const CanteenTransaction purchase{.schoolId = schoolId,
                                    .studentId = studentId,
                                    .studentName = studentName,
                                    .itemName = item.name,
                                    .amount = item.price,
                                    .paymentMethod = QStringLiteral("wallet"),
                                    .purchasedAt = kit::LocalDateTime::now()};
  const qint64 price = kit::paiseOf(item.price);
  // Firestore may run this function again when the wallet changes meanwhile, so it must do nothing
  // outside `tx`. Everything it needs is captured by value.
  std::function<QCoro::Task<bool>(cloud::Transaction&)> pay =
      [wallet, record, purchase, price](cloud::Transaction& tx) -> QCoro::Task<bool> {
    // Firestore wants the reads of a transaction before its writes. Reading the wallet through
    // `tx` is also what ties the debit to this very balance.
    const cloud::DocumentSnapshot doc = co_await tx.get(wallet);
    const StudentCanteenWallet current =
        doc.exists() ? StudentCanteenWallet::fromFirestore(doc.data()) : StudentCanteenWallet{};
    const qint64 balance = kit::paiseOf(current.balance);
    // Whole paise make the comparison exact. For a price of 40 rupees, a balance of 40 passes as
    // 4000 against 4000 and leaves 0; 39.99 is 3999, and the sale ends with nothing written.
    if (balance < price) co_return false;
    const cloud::Map debit{{"balance", kit::rupeesOf(balance - price)}};
    tx.update(wallet, debit);
    // The debit and the sale record are committed together or not at all.
    tx.set(record, purchase.toFirestore());
    co_return true;
  };
  const bool paid = co_await m_db.runTransaction<bool>(std::move(pay));
  co_return paid;
}

kit::BroadcastStream<CampusFeed<CanteenTransaction>> CampusFirestoreService::watchCanteenTransactions(
    const QString& schoolId, const QString& studentId) const {
  return campusWatch<CanteenTransaction>(
      [this, schoolId, studentId] {
        StudentFirestoreService::requireDocumentId(studentId, "student id");
        // Filtering on one field and ordering by another needs a composite index in Firestore; a
        // change to either field needs a matching index.
        return _schoolCol(schoolId, QStringLiteral("canteen_transactions"))
            .whereEqualTo(QStringLiteral("studentId"), studentId)
            .orderBy(QStringLiteral("purchasedAt"), true)
            .limit(kTransactionLimit);
      },
      [](const cloud::DocumentSnapshot& doc) { return CanteenTransaction::fromFirestore(doc.data()); });
}

kit::BroadcastStream<CampusFeed<CampusAlert>> CampusFirestoreService::watchAlerts(const QString& schoolId) const {
  // The reader passes the document id along because resolveAlert() needs it to find the alert
  // again.
  return campusWatch<CampusAlert>(
      [this, schoolId] {
        return _schoolCol(schoolId, QStringLiteral("campus_alerts"))
            .orderBy(QStringLiteral("createdAt"), true)
            .limit(kAlertLimit);
      },
      [](const cloud::DocumentSnapshot& doc) { return CampusAlert::fromFirestore(doc.id(), doc.data()); });
}

// Writes one fixed test alert that names four channels; this method only stores the document and
// sends nothing itself. The server sets createdAt, so the order in watchAlerts() does not depend
// on this PC's clock.
QCoro::Task<> CampusFirestoreService::createAlert(QString schoolId) {
  const cloud::CollectionReference alerts = _schoolCol(schoolId, QStringLiteral("campus_alerts"));
  cloud::Array channels;
  for (AlertChannel channel : {AlertChannel::push, AlertChannel::whatsapp, AlertChannel::sms, AlertChannel::email})
    channels.emplace_back(nameOf(channel));
  const cloud::Map data{{"schoolId", schoolId},
                        {"type", nameOf(CampusAlertType::deviceFailure)},
                        {"title", QStringLiteral("Test Alert")},
                        {"message", QStringLiteral("Smart alert system test — Push + WhatsApp + SMS + Email")},
                        {"channels", channels},
                        {"isResolved", false},
                        {"createdAt", cloud::FieldValue::serverTimestamp()}};
  co_await alerts.add(data);
}

QCoro::Task<> CampusFirestoreService::resolveAlert(QString schoolId, QString alertId) {
  StudentFirestoreService::requireDocumentId(alertId, "alert id");
  const cloud::DocumentReference alert = _schoolCol(schoolId, QStringLiteral("campus_alerts")).doc(alertId);
  const cloud::Map fields{{"isResolved", true}};
  // An update changes only this field and fails when the alert does not exist, where a set would
  // create a nearly empty one. The alert stays in watchAlerts(), which does not filter on
  // isResolved.
  co_await alert.update(fields);
}

kit::BroadcastStream<CampusFeed<VaultDocument>> CampusFirestoreService::watchVaultDocuments(
    const QString& schoolId) const {
  return campusWatch<VaultDocument>(
      [this, schoolId] {
        return _schoolCol(schoolId, QStringLiteral("document_vault")).orderBy(QStringLiteral("uploadedAt"), true);
      },
      [](const cloud::DocumentSnapshot& doc) -> std::optional<VaultDocument> {
        VaultDocument document = VaultDocument::fromFirestore(doc.data());
        // Filtered after reading, so a document marked as deleted is still delivered by the query
        // and only left out of the list.
        if (document.softDeleted) return std::nullopt;
        return document;
      });
}

// Adds a new document at each call, so saving the same one twice leaves two. No encryption happens
// in this method; a text that is to be sealed must be sealed before the call.
QCoro::Task<> CampusFirestoreService::saveVaultDocument(VaultDocument document) {
  const cloud::CollectionReference vault = _schoolCol(document.schoolId, QStringLiteral("document_vault"));
  co_await vault.add(document.toFirestore());
}

kit::BroadcastStream<CampusFeed<LostFoundItem>> CampusFirestoreService::watchLostFound(
    const QString& schoolId) const {
  return campusWatch<LostFoundItem>(
      [this, schoolId] {
        return _schoolCol(schoolId, QStringLiteral("lost_found")).orderBy(QStringLiteral("reportedAt"), true);
      },
      [](const cloud::DocumentSnapshot& doc) -> std::optional<LostFoundItem> {
        LostFoundItem item = LostFoundItem::fromFirestore(doc.data());
        // A report drops out of the list with the first snapshot that shows it as resolved; the
        // document itself stays stored.
        if (item.status == LostFoundStatus::resolved) return std::nullopt;
        return item;
      });
}

QCoro::Task<QString> CampusFirestoreService::reportLostFound(LostFoundItem item) {
  // A report nobody can name on the board is never stored.
  if (item.title.trimmed().isEmpty()) throw ArgumentError(QStringLiteral("Item Title is required"));
  const cloud::CollectionReference reports = _schoolCol(item.schoolId, QStringLiteral("lost_found"));
  // Firestore picks the id of the new report, and it is handed back so that the caller can refer
  // to the report.
  const cloud::DocumentReference added = co_await reports.add(item.toFirestore());
  co_return added.id();
}

kit::BroadcastStream<CampusFeed<BackupRecord>> CampusFirestoreService::watchBackups(const QString& schoolId) const {
  return campusWatch<BackupRecord>(
      [this, schoolId] {
        // Backups lie in one top-level collection and are told apart by their schoolId field. The
        // path does not go through _schoolCol(), so the id is checked here.
        StudentFirestoreService::requireDocumentId(schoolId, "school id");
        return m_db.collection(QStringLiteral("school_backups"))
            .whereEqualTo(QStringLiteral("schoolId"), schoolId)
            .orderBy(QStringLiteral("completedAt"), true)
            .limit(kBackupLimit);
      },
      [](const cloud::DocumentSnapshot& doc) { return BackupRecord::fromFirestore(doc.data()); });
}

kit::BroadcastStream<CampusFeed<CsrProject>> CampusFirestoreService::watchCsrProjects() const {
  return campusWatch<CsrProject>(
      [this] {
        // Reads the projects of the one NGO in kNgoId, while saveCsrProject() writes below the
        // project's own ngoId. A saved project shows up here only when the two are equal.
        return cloud::Query(m_db.collection(QStringLiteral("ngos/%1/csr_projects").arg(QLatin1String(kNgoId))));
      },
      [](const cloud::DocumentSnapshot& doc) { return CsrProject::fromFirestore(doc.id(), doc.data()); });
}

QCoro::Task<> CampusFirestoreService::saveCsrProject(CsrProject project) {
  StudentFirestoreService::requireDocumentId(project.ngoId, "NGO id");
  // An empty id is allowed and means a new project, so only a given id is checked.
  if (!project.id.isEmpty()) StudentFirestoreService::requireDocumentId(project.id, "project id");
  const cloud::CollectionReference projects = m_db.collection(QStringLiteral("ngos/") + project.ngoId +
                                                              QStringLiteral("/csr_projects"));
  const cloud::DocumentReference target = project.id.isEmpty() ? projects.doc() : projects.doc(project.id);
  // For an existing project, merging overwrites the fields that toFirestore() supplies and keeps
  // the others. For a new one it creates the document under the id made above.
  co_await target.set(project.toFirestore(), cloud::SetOptions::merged());
}
