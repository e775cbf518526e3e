/*
 * Keeps a tenant's payment accounts, QR codes, gateways and transactions in collections under the
 * path that paymentTenantPath gives for a school or an NGO. The watch methods turn a collection
 * into a live, ordered feed through paymentStream. The methods that change settings or update a
 * transaction pass requireManager before they write, and the settings saves log an audit entry
 * afterwards with the user it returned. createTransaction is the payer's own way in: it asks only
 * that the payer is the signed-in user, and takes a number from freeReceiptNumber when none is
 * given.
 */
#include "features/payment_config/data/payment_config_firestore_service.h"

#include "core/audit/audit_log_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/live_list.h"
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/people/student_firestore_service.h"
#include "core/storage/firebase_storage_service.h"
#include "kit/clock.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QSet>

#include <algorithm>
#include <memory>

const kit::Provider<PaymentConfigFirestoreService> paymentConfigFirestoreServiceProvider{
    "paymentConfigFirestoreServiceProvider", [](kit::Ref& ref) {
      // Kept as a pointer and asked at each check, so a sign-out or a new role counts from the
      // next call on. The container must outlive the service.
      kit::ProviderContainer* container = &ref.container();
      return std::make_shared<PaymentConfigFirestoreService>(
          ref.read(cloudAppProvider).firestore(), ref.read(auditLogServiceProvider),
          ref.read(firebaseStorageServiceProvider), ref.read(cloudFunctionsServiceProvider),
          [container] { return container->read(authSessionProvider).state().user; });
    }};

namespace {

// Receipt candidates are taken modulo this, so they run from 0 to 9,999,999.
constexpr qint64 kPaymentReceiptCycle = 10'000'000;

// These four are appended straight to the tenant's path, hence the leading slash.
const QString kAccounts = QStringLiteral("/payment_accounts");
const QString kQrCodes = QStringLiteral("/payment_qr_codes");
const QString kTransactions = QStringLiteral("/payment_transactions");
const QString kGateways = QStringLiteral("/gateway_configs");

// A document id of the client's own making that must stay one path segment.
void requirePaymentDocId(const QString& id, const char* what) {
  // The joined string is a temporary that lives until the call returns, so its c_str() is valid
  // for the call but must not be kept.
  StudentFirestoreService::requireDocumentId(id, (std::string(what) + " id").c_str());
}

// A live collection read whole at every change, then put in order by `arrange` (see watchLiveList).
template <class Record, class Arrange>
kit::BroadcastStream<PaymentFeed<Record>> paymentStream(std::function<cloud::Query()> makeQuery, Arrange arrange) {
  return watchLiveList<PaymentFeed<Record>>(
      makeQuery, [arrange](const cloud::QuerySnapshot& snap, PaymentFeed<Record>& feed) {
        for (const cloud::DocumentSnapshot& doc : snap.docs())
          feed.items << Record::fromFirestore(doc.id(), doc.data());
        // Runs once all the documents are in the feed, because it sorts, and for transactions also
        // filters, the whole list.
        arrange(feed.items);
      });
}

QVariantMap tenantMetadata(PaymentTenantType type, const QString& tenantId) {
  return {{"tenantType", paymentEnumName(type)}, {"tenantId", tenantId}};
}

// Being noreturn, it can end a check without a return after it. freeReceiptNumber relies on the
// exception type to tell a refusal from other failures.
[[noreturn]] void refusePayment(const QString& english, const QString& hindi) {
  throw PaymentAccessDenied(::tr(english, hindi));
}

}  // namespace

QString PaymentConfigFirestoreService::signedInUid() const { return _signedIn().uid; }

AppUser PaymentConfigFirestoreService::_signedIn() const {
  // A service built without a session function counts as signed out.
  const std::optional<AppUser> user = m_signedIn ? m_signedIn() : std::nullopt;
  // An empty uid is refused too; otherwise a transaction with an empty payerUid would match it in
  // createTransaction.
  if (!user || user->uid.isEmpty()) refusePayment("Sign in first.", "पहले साइन इन करें।");
  return *user;
}

// Answers the signed-in user if they may change this tenant's payments and throws
// PaymentAccessDenied if not. Each way in needs an approved account: a super admin passes for any
// tenant, an NGO admin depending on their NGO, a principal only for their own school.
QCoro::Task<AppUser> PaymentConfigFirestoreService::requireManager(PaymentTenantType type, QString tenantId) {
  const QString root = paymentTenantPath(type, tenantId);
  const AppUser user = _signedIn();
  bool allowed = user.status == UserAccountStatus::approved && user.role == UserRole::superAdmin;
  if (user.status == UserAccountStatus::approved && user.role == UserRole::ngoAdmin) {
    // These cases are settled from the user alone: an NGO admin of "n1" passes for the NGO "n1"
    // and not for "n2". Only an NGO admin with an NGO, asking about a school, costs a read.
    if (!user.ngoId || type == PaymentTenantType::ngo) {
      allowed = !user.ngoId || *user.ngoId == tenantId;
    } else {
      // The NGO administrator of the NGO that runs the school (a school naming none is anyone's).
      const cloud::DocumentSnapshot school = co_await m_db.doc(root).get();
      const cloud::Value schoolNgo = school.exists() ? school.data().value("ngoId") : cloud::Value();
      allowed = !schoolNgo.isString() || schoolNgo == cloud::Value(*user.ngoId);
    }
  }
  if (user.status == UserAccountStatus::approved && user.role == UserRole::principal &&
      type == PaymentTenantType::school) {
    // A principal never passes for an NGO tenant, even if its id equals that of their school.
    allowed = user.storedSchoolId() == tenantId;
  }
  if (!allowed) {
    refusePayment("Only this school's principal or its administrators may change its payments.",
                  "इसके भुगतान केवल इस स्कूल के प्रधानाचार्य या प्रशासक बदल सकते हैं।");
  }
  // Callers log this user as the actor, so the audit names the very user who was checked, even if
  // the session changes during the write.
  co_return user;
}

// --- accounts ---

kit::BroadcastStream<PaymentFeed<PaymentAccount>> PaymentConfigFirestoreService::watchAccounts(
    PaymentTenantType type, const QString& tenantId) const {
  // The query function holds `this`, so the service must live as long as the stream can still call
  // it.
  return paymentStream<PaymentAccount>(
      [this, type, tenantId] { return cloud::Query(m_db.collection(paymentTenantPath(type, tenantId) + kAccounts)); },
      [](QList<PaymentAccount>& items) {
        // Primary accounts come first; the sort is stable, so the others keep the order they were
        // read in.
        std::stable_sort(items.begin(), items.end(),
                         [](const PaymentAccount& a, const PaymentAccount& b) { return a.isPrimary && !b.isPrimary; });
      });
}

// Creates the account when its id is empty and updates it otherwise, then makes sure no other
// account read from the collection stays primary. Returns the id, which for a new account the
// caller can't know before.
QCoro::Task<QString> PaymentConfigFirestoreService::saveAccount(PaymentAccount account) {
  const QString collection = paymentTenantPath(account.tenantType, account.tenantId) + kAccounts;
  const AppUser actor = co_await requireManager(account.tenantType, account.tenantId);
  const bool isNew = account.id.isEmpty();
  if (!isNew) requirePaymentDocId(account.id, "account");
  // For a new account doc() picks the id on the client, so it is known before anything is written.
  const cloud::DocumentReference ref = isNew ? m_db.collection(collection).doc() : m_db.doc(collection + "/" + account.id);
  cloud::Map data = account.toFirestore();
  if (isNew) data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  // Merging leaves stored fields alone that `data` doesn't name.
  co_await ref.set(data, cloud::SetOptions::merged());
  // The saved account is written before the others are cleared. With A primary and B now saved as
  // primary, B becomes true first and A false after, so for a moment both are set. Saving an
  // account that isn't primary changes no other.
  if (account.isPrimary) {
    const cloud::QuerySnapshot all = co_await m_db.collection(collection).get();
    for (const cloud::DocumentSnapshot& doc : all.docs()) {
      // Skips the account just saved, and those not marked true, so only documents that need the
      // change are written.
      if (doc.id() == ref.id() || doc.data().value("isPrimary") != cloud::Value(true)) continue;
      const cloud::Map cleared{{"isPrimary", false}};
      co_await m_db.doc(collection + "/" + doc.id()).update(cleared);
    }
  }
  const QString action = isNew ? QStringLiteral("payment_account_created") : QStringLiteral("payment_account_updated");
  // Logged after the writes, so a save that throws leaves no entry.
  co_await m_audit.log(action, actor, ref.id(), QStringLiteral("payment_account"),
                       tenantMetadata(account.tenantType, account.tenantId));
  co_return ref.id();
}

QCoro::Task<> PaymentConfigFirestoreService::deleteAccount(PaymentTenantType type, QString tenantId,
                                                           QString accountId) {
  const QString collection = paymentTenantPath(type, tenantId) + kAccounts;
  // The id is checked before it is joined to the path, where a slash in it would point to another
  // document.
  requirePaymentDocId(accountId, "account");
  const AppUser actor = co_await requireManager(type, tenantId);
  co_await m_db.doc(collection + "/" + accountId).remove();
  co_await m_audit.log(QStringLiteral("payment_account_deleted"), actor, accountId, QStringLiteral("payment_account"),
                       tenantMetadata(type, tenantId));
}

// --- QR codes ---

kit::BroadcastStream<PaymentFeed<PaymentQrCode>> PaymentConfigFirestoreService::watchQrCodes(
    PaymentTenantType type, const QString& tenantId) const {
  return paymentStream<PaymentQrCode>(
      [this, type, tenantId] { return cloud::Query(m_db.collection(paymentTenantPath(type, tenantId) + kQrCodes)); },
      [](QList<PaymentQrCode>& items) {
        // Ordered by the purpose's stored name as text, not by its place in the enum; codes of one
        // purpose keep the order they were read in.
        std::stable_sort(items.begin(), items.end(), [](const PaymentQrCode& a, const PaymentQrCode& b) {
          return paymentEnumName(a.purpose) < paymentEnumName(b.purpose);
        });
      });
}

// Works like saveAccount without the primary step: several codes may stand side by side, and the
// audit entry carries the purpose.
QCoro::Task<QString> PaymentConfigFirestoreService::saveQrCode(PaymentQrCode qr) {
  const QString collection = paymentTenantPath(qr.tenantType, qr.tenantId) + kQrCodes;
  const AppUser actor = co_await requireManager(qr.tenantType, qr.tenantId);
  const bool isNew = qr.id.isEmpty();
  if (!isNew) requirePaymentDocId(qr.id, "QR code");
  const cloud::DocumentReference ref = isNew ? m_db.collection(collection).doc() : m_db.doc(collection + "/" + qr.id);
  cloud::Map data = qr.toFirestore();
  if (isNew) data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  co_await ref.set(data, cloud::SetOptions::merged());
  const QVariantMap metadata{{"purpose", paymentEnumName(qr.purpose)}};
  co_await m_audit.log(QStringLiteral("payment_qr_saved"), actor, ref.id(), QStringLiteral("payment_qr"), metadata);
  co_return ref.id();
}

QCoro::Task<QString> PaymentConfigFirestoreService::uploadQrImage(QByteArray bytes, QString qrId, QString tenantId,
                                                                  PaymentTenantType type) {
  const QString root = paymentTenantPath(type, tenantId);
  requirePaymentDocId(qrId, "QR code");
  // Checked before the upload, so a refused user stores no image. The returned user isn't needed,
  // as nothing is logged here.
  co_await requireManager(type, tenantId);
  const FirebaseStorageService::UploadOptions options;
  // The path depends only on the tenant and the code's id, so a later image for the same code goes
  // to the same place.
  co_return co_await m_storage.uploadWithPolicy(bytes, root + QStringLiteral("/payment_qr/") + qrId + ".jpg", options);
}

// --- gateways ---

kit::BroadcastStream<PaymentFeed<GatewayConfig>> PaymentConfigFirestoreService::watchGateways(
    PaymentTenantType type, const QString& tenantId) const {
  // The empty function leaves the gateways in the order they were read.
  return paymentStream<GatewayConfig>(
      [this, type, tenantId] { return cloud::Query(m_db.collection(paymentTenantPath(type, tenantId) + kGateways)); },
      [](QList<GatewayConfig>&) {});
}

QCoro::Task<QString> PaymentConfigFirestoreService::saveGateway(GatewayConfig gateway) {
  const QString collection = paymentTenantPath(gateway.tenantType, gateway.tenantId) + kGateways;
  const AppUser actor = co_await requireManager(gateway.tenantType, gateway.tenantId);
  const bool isNew = gateway.id.isEmpty();
  // A new gateway takes its provider's name as id, so saving the same provider as new twice merges
  // into one document instead of making a second.
  const QString id = isNew ? paymentEnumName(gateway.provider) : gateway.id;
  requirePaymentDocId(id, "gateway");
  // No secret, or an empty one, means the stored secret is left as it is; the other settings can
  // be saved without entering it again.
  const bool newSecret = gateway.keySecret && !gateway.keySecret->isEmpty();
  if (newSecret) {
    // The server keeps the secret and marks the document; a refusal stops the save here.
    co_await m_functions.setGatewaySecret(paymentEnumName(gateway.tenantType), gateway.tenantId,
                                          paymentEnumName(gateway.provider), *gateway.keySecret);
  }
  cloud::Map data = gateway.toFirestore();
  if (isNew) data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  // A secret kept by an older version in the document itself goes once the server holds the new one.
  if (newSecret) {
    data.insert(QStringLiteral("keySecretSet"), true);
    data.insert(QStringLiteral("keySecret"), cloud::FieldValue::deleteField());
  }
  // The merge is also what permits deleteField() in `data`: Firestore accepts it in a set only
  // when merging.
  co_await m_db.doc(collection + "/" + id).set(data, cloud::SetOptions::merged());
  const QVariantMap metadata{{"provider", paymentEnumName(gateway.provider)}};
  // Only the provider is logged; the secret stays out of the audit metadata.
  co_await m_audit.log(QStringLiteral("gateway_config_saved"), actor, id, QStringLiteral("gateway_config"), metadata);
  co_return id;
}

// --- transactions ---

QCoro::Task<QString> PaymentConfigFirestoreService::freeReceiptNumber(PaymentTenantType type, QString tenantId,
                                                                      std::optional<QString> keep, QString except) {
  // Collects the receipt numbers this user can look up, returns `keep` if it isn't among them, and
  // otherwise searches upwards from a number taken from the clock. `except` is a document whose
  // own number doesn't count as used, so a saved payment can keep its number.
  const QString root = paymentTenantPath(type, tenantId);
  // Must stand outside the try: signed out, it throws the same PaymentAccessDenied that the catch
  // below takes to mean "not a manager".
  const AppUser user = _signedIn();
  bool manager = true;
  // requireManager serves as a question here. Only a refusal is caught; a failed read, for
  // example, still reaches the caller.
  try {
    co_await requireManager(type, tenantId);
  } catch (const PaymentAccessDenied&) {
    manager = false;
  }
  QSet<QString> used;
  const auto collect = [&used, &except](const cloud::QuerySnapshot& snap, const char* key) {
    for (const cloud::DocumentSnapshot& doc : snap.docs()) {
      const cloud::Value number = doc.data().value(QString::fromLatin1(key));
      if (number.isString() && doc.id() != except) used.insert(number.toString());
    }
  };
  if (manager) {
    const cloud::QuerySnapshot transactions = co_await m_db.collection(root + kTransactions).get();
    collect(transactions, "receiptNumber");
    // A school's fee payments carry receipt numbers too, under the key "receiptNo", and must not
    // share one with a transaction.
    if (type == PaymentTenantType::school) {
      const cloud::QuerySnapshot fees = co_await m_db.collection(root + "/fee_payments").get();
      collect(fees, "receiptNo");
    }
  } else {
    // Anyone but a manager is checked against their own payments only, so the query names their
    // uid.
    const cloud::Query own = m_db.collection(root + kTransactions).whereEqualTo("payerUid", user.uid);
    const cloud::QuerySnapshot mine = co_await own.get();
    collect(mine, "receiptNumber");
  }
  if (keep && !used.contains(*keep)) co_return *keep;
  // Milliseconds modulo the cycle: at 1,700,000,012,345 ms the rest is 12,345, giving "RCP-12345"
  // without leading zeros. The same start comes round again after 10,000 seconds, which is why the
  // loop below is needed.
  qint64 candidate = (kit::Clock::instance().nowMicros() / 1000) % kPaymentReceiptCycle;
  // Tries the next number while one is taken and goes from 9,999,999 back to 0.
  while (used.contains(QStringLiteral("RCP-") + QString::number(candidate)))
    candidate = (candidate + 1) % kPaymentReceiptCycle;
  co_return QStringLiteral("RCP-") + QString::number(candidate);
}

QCoro::Task<QString> PaymentConfigFirestoreService::createTransaction(PaymentTransaction transaction) {
  const QString collection = paymentTenantPath(transaction.tenantType, transaction.tenantId) + kTransactions;
  const AppUser user = _signedIn();
  if (transaction.payerUid != user.uid) {
    refusePayment("A payment is submitted by its payer.", "भुगतान उसका भुगतानकर्ता ही जमा करता है।");
  }
  if (transaction.status != PaymentVerificationStatus::pending) {
    refusePayment("A new payment starts pending.", "नया भुगतान लंबित ही शुरू होता है।");
  }
  // Written as a negation so that NaN, for which each comparison is false, is refused as well. The
  // second test refuses amounts that come to no paisa, such as ₹0.001.
  if (!(transaction.amount > 0) || kit::paiseOf(transaction.amount) <= 0) {
    throw std::invalid_argument("amount: a payment must be more than ₹0.00");
  }
  const cloud::DocumentReference ref = m_db.collection(collection).doc();
  // A number the caller brings is stored as it is, without a lookup.
  if (!transaction.receiptNumber) {
    transaction.receiptNumber = co_await freeReceiptNumber(transaction.tenantType, transaction.tenantId);
  }
  co_await ref.set(transaction.toFirestore());
  co_return ref.id();
}

// Only a manager gets past this, so a payer can submit a payment but not change it here, for
// example to set its status.
QCoro::Task<> PaymentConfigFirestoreService::updateTransaction(PaymentTransaction transaction) {
  const QString collection = paymentTenantPath(transaction.tenantType, transaction.tenantId) + kTransactions;
  requirePaymentDocId(transaction.id, "transaction");
  co_await requireManager(transaction.tenantType, transaction.tenantId);
  co_await m_db.doc(collection + "/" + transaction.id).set(transaction.toFirestore(), cloud::SetOptions::merged());
}

QCoro::Task<std::optional<PaymentTransaction>> PaymentConfigFirestoreService::fetchTransaction(
    PaymentTenantType type, QString tenantId, QString transactionId) {
  const QString collection = paymentTenantPath(type, tenantId) + kTransactions;
  requirePaymentDocId(transactionId, "transaction");
  const cloud::DocumentSnapshot doc = co_await m_db.doc(collection + "/" + transactionId).get();
  // An unknown id is an ordinary answer, none, and not an error.
  if (!doc.exists()) co_return std::nullopt;
  co_return PaymentTransaction::fromFirestore(doc.id(), doc.data());
}

kit::BroadcastStream<PaymentFeed<PaymentTransaction>> PaymentConfigFirestoreService::watchTransactions(
    PaymentTenantType type, const QString& tenantId, std::optional<QString> payerUid,
    std::optional<PaymentVerificationStatus> status) const {
  return paymentStream<PaymentTransaction>(
      [this, type, tenantId, payerUid] {
        const cloud::CollectionReference all = m_db.collection(paymentTenantPath(type, tenantId) + kTransactions);
        // The conversion gives both branches the type cloud::Query, which the conditional and the
        // lambda's return type need.
        return payerUid ? all.whereEqualTo("payerUid", *payerUid) : cloud::Query(all);
      },
      [status](QList<PaymentTransaction>& items) {
        // The payer is filtered in the query, the status only here, on the list already read. A
        // payment whose status changes therefore leaves or joins the feed with the next snapshot.
        if (status) items.removeIf([&status](const PaymentTransaction& t) { return t.status != *status; });
        // Newest first, compared in UTC so that time zones don't disturb the order; equal times
        // keep the order they were read in.
        std::stable_sort(items.begin(), items.end(), [](const PaymentTransaction& a, const PaymentTransaction& b) {
          return a.createdAt.toUtcMicros() > b.createdAt.toUtcMicros();
        });
      });
}
