// The payment store, the gateway secret's road through the server, and who may change what.
#include "payment_config_fixture.h"

#include "core/cloud/document_reader.h"
#include "core/storage/storage_upload_denied.h"
#include "core/logging/app_logger.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using namespace payconf_test;

// Whether any text inside the map or its nested maps and lists holds `needle`.
bool holdsText(const cloud::Map& map, const QString& needle);
// Searches depth first and stops at the first hit. Strings match on a substring, lists are walked
// item by item, and maps go to the other overload, which calls back here; that mutual recursion is
// why it is declared first. Numbers, booleans and null fall through to false.
bool holdsText(const cloud::Value& v, const QString& needle) {
  if (v.isString()) return v.toString().contains(needle);
  if (v.isMap()) return holdsText(v.toMap(), needle);
  if (v.isArray()) {
    for (const cloud::Value& item : v.toArray()) {
      if (holdsText(item, needle)) return true;
    }
  }
  return false;
}
// Only values are searched. A field whose name contains the text does not count, and an empty map
// gives false.
bool holdsText(const cloud::Map& map, const QString& needle) {
  for (const auto& [key, value] : map) {
    if (holdsText(value, needle)) return true;
  }
  return false;
}

// The tests act through config() or the cloud functions, then compare what was really stored, so a
// wrong write shows even when the call itself returns normally.
class PaymentConfigServiceTest : public PaymentTest {
 protected:
  // The id stays empty, which makes saveAccount create a document; a test that wants an update
  // sets the id itself. With the tenant type left at its default, the account lands under
  // schools/s1.
  static PaymentAccount account(bool primary) {
    PaymentAccount a;
    a.tenantId = "s1";
    a.accountName = "School";
    a.accountNumber = "12345678901234";
    a.isPrimary = primary;
    return a;
  }
  // Sorting makes the result independent of the order in which the entries are read, so expected
  // lists must be alphabetical.
  QStringList auditActions() {
    QStringList out;
    for (const cloud::DocumentSnapshot& d : storedDocs("audit_logs")) out << d.data().value("action").toString();
    out.sort();
    return out;
  }
  // Listens until the first feed arrives and returns its items; if none arrives in time the list
  // is empty. A feed with an error fails the expectation here. The listener writes into `got` by
  // reference, so `got` is declared before `sub` and outlives it.
  template <class Record>
  QList<Record> firstFeed(kit::BroadcastStream<PaymentFeed<Record>> stream) {
    std::optional<PaymentFeed<Record>> got;
    auto sub = stream.listen([&got](const PaymentFeed<Record>& feed) { got = feed; });
    spinUntil([&got] { return got.has_value(); });
    EXPECT_EQ(got ? got->error : std::nullopt, std::nullopt);
    return got ? got->items : QList<Record>{};
  }
};

TEST_F(PaymentConfigServiceTest, ANewPrimaryAccountLeavesItTheOnlyPrimary) {
  signInPerson("principal", "s1");
  put("schools/s1/payment_accounts/a1", account(true).toFirestore());
  // Two old primaries are seeded so that clearing just the first one found would fail the test.
  put("schools/s1/payment_accounts/a2", account(true).toFirestore());
  put("schools/s1/payment_accounts/a3", account(false).toFirestore());
  const QString id = await(config().saveAccount(account(true)));
  QStringList primaries;
  for (const cloud::DocumentSnapshot& d : storedDocs("schools/s1/payment_accounts")) {
    if (d.data().value("isPrimary").toBool()) primaries << d.id();
  }
  // Comparing with a list of one id checks two things at once: a single primary is left, and it is
  // the new account.
  EXPECT_EQ(primaries, QStringList{id});
  EXPECT_TRUE(stored("schools/s1/payment_accounts/" + id)->contains("createdAt"));

  // Saving it again is an update: no new "createdAt", the other accounts stay as they are.
  PaymentAccount again = account(false);
  // The id selects the update branch, and a3 was not primary before, so this save leaves the new
  // account's flag alone.
  again.id = "a3";
  await(config().saveAccount(again));
  EXPECT_FALSE(stored("schools/s1/payment_accounts/a3")->contains("createdAt"));
  EXPECT_EQ(auditActions(), (QStringList{"payment_account_created", "payment_account_updated"}));

  const QList<PaymentAccount> listed = firstFeed(config().watchAccounts(PaymentTenantType::school, "s1"));
  ASSERT_EQ(listed.size(), 4);
  // The four accounts are the three seeded ones and the new one; the primary is listed first.
  EXPECT_EQ(listed.front().id, id);
}

TEST_F(PaymentConfigServiceTest, AccountsAreDeletedUnderTheirOwnTenant) {
  // This administrator belongs to both a school and an NGO, and both tenants hold an account with
  // the id a1. A delete that built its path from the wrong tenant would remove the other document.
  signInPerson("ngoAdmin", "s1", "ngo_001");
  put("ngos/ngo_001/payment_accounts/a1", account(false).toFirestore());
  put("schools/s1/payment_accounts/a1", account(false).toFirestore());
  await(config().deleteAccount(PaymentTenantType::ngo, "ngo_001", "a1"));
  EXPECT_EQ(stored("ngos/ngo_001/payment_accounts/a1"), std::nullopt);
  EXPECT_NE(stored("schools/s1/payment_accounts/a1"), std::nullopt);
  const cloud::Map audit = storedDocs("audit_logs").front().data();
  EXPECT_EQ(audit.value("action").toString(), "payment_account_deleted");
  EXPECT_EQ(audit.value("metadata").toMap().value("tenantType").toString(), "ngo");
  EXPECT_EQ(audit.value("metadata").toMap().value("tenantId").toString(), "ngo_001");
}

TEST_F(PaymentConfigServiceTest, QrCodesListByPurposeNameAndImagesKeepThePolicysReason) {
  signInPerson("principal", "s1");
  // The codes are saved in an order that differs from the expected one, so the list must have been
  // sorted: donations, events, schoolFees.
  for (const char* purpose : {"schoolFees", "donations", "events"}) {
    PaymentQrCode qr;
    qr.tenantId = "s1";
    // A purpose that cannot be read becomes schoolFees, which would break the order expected
    // below.
    qr.purpose = paymentEnumFrom(std::optional<QString>(purpose), QrPaymentPurpose::schoolFees);
    await(config().saveQrCode(qr));
  }
  QList<QrPaymentPurpose> order;
  for (const PaymentQrCode& q : firstFeed(config().watchQrCodes(PaymentTenantType::school, "s1"))) order << q.purpose;
  EXPECT_EQ(order, (QList<QrPaymentPurpose>{QrPaymentPurpose::donations, QrPaymentPurpose::events,
                                            QrPaymentPurpose::schoolFees}));
  try {
    // 524,289 bytes is 512 × 1024 + 1, one byte past 512 KiB.
    await(config().uploadQrImage(QByteArray(524'289, 'x'), "q1", "s1", PaymentTenantType::school));
    ADD_FAILURE() << "a QR image above the limit was stored";
  } catch (const StorageUploadDenied& e) {
    EXPECT_EQ(e.message(), "QR image too large.");
  }
}

TEST_F(PaymentConfigServiceTest, AGatewayIsNamedByItsProviderAndCreatedOnce) {
  signInPerson("principal", "s1");
  GatewayConfig g;
  g.tenantId = "s1";
  g.provider = PaymentGatewayProvider::paytm;
  // No id was given, so the provider's name becomes the document id, and a second save for that
  // provider meets the same document.
  EXPECT_EQ(await(config().saveGateway(g)), "paytm");
  const cloud::Value created = stored("schools/s1/gateway_configs/paytm")->value("createdAt");
  // Without this check two missing values would compare equal below and the test would prove
  // nothing.
  ASSERT_FALSE(created.isNull());
  g.id = "paytm";
  g.isEnabled = true;
  await(config().saveGateway(g));
  const cloud::Map again = *stored("schools/s1/gateway_configs/paytm");
  // The second save changes the enabled flag and keeps the first creation time.
  EXPECT_EQ(again.value("createdAt"), created);
  EXPECT_TRUE(again.value("isEnabled").toBool());
  EXPECT_EQ(storedDocs("schools/s1/gateway_configs").size(), 1);
}

TEST_F(PaymentConfigServiceTest, AGatewaySecretStaysOnTheServer) {
  const QString secret = QStringLiteral("sk_live_9f8e7d");
  signInPerson("principal", "s1");
  // An older version kept the secret in the document: it counts as set until a new one replaces it.
  put("schools/s1/gateway_configs/razorpay", {{"provider", "razorpay"}, {"keySecret", "sk_old"}});
  EXPECT_TRUE(firstFeed(config().watchGateways(PaymentTenantType::school, "s1")).front().keySecretSet);

  // The capture starts before the first save, so the entries logged by both saves are checked at
  // the end.
  LogCapture log(AppLogger::instance());
  GatewayConfig g;
  g.id = "razorpay";
  g.tenantId = "s1";
  g.provider = PaymentGatewayProvider::razorpay;
  g.keyId = "rzp_key";
  g.keySecret = secret;
  await(config().saveGateway(g));
  const cloud::Map doc = *stored("schools/s1/gateway_configs/razorpay");
  // Saving a new secret also removes the old field from the document; just the flag remains for
  // clients.
  EXPECT_FALSE(doc.contains("keySecret"));
  EXPECT_TRUE(doc.value("keySecretSet").toBool());
  // The secret itself goes to the server's store, keyed by tenant path and provider.
  const std::optional<cloud::ServerStore::Record> kept =
      cloudApp->serverStore()->get("gateway_secrets", "schools/s1/razorpay");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->data.value("keySecret").toString(), secret);

  // An empty entry keeps the stored secret and the flag.
  g.keySecret = QString();
  await(config().saveGateway(g));
  EXPECT_TRUE(stored("schools/s1/gateway_configs/razorpay")->value("keySecretSet").toBool());
  EXPECT_EQ(cloudApp->serverStore()->get("gateway_secrets", "schools/s1/razorpay")->data.value("keySecret").toString(),
            secret);
  const QList<GatewayConfig> read = firstFeed(config().watchGateways(PaymentTenantType::school, "s1"));
  EXPECT_TRUE(read.front().keySecretSet);
  // The client's model learns that a secret is set but never receives its text.
  EXPECT_EQ(read.front().keySecret, std::nullopt);
  // Nothing a client reads, and no log entry, holds it.
  for (const QString& collection : {QStringLiteral("schools/s1/gateway_configs"), QStringLiteral("audit_logs")}) {
    for (const cloud::DocumentSnapshot& d : storedDocs(collection))
      EXPECT_FALSE(holdsText(d.data(), secret)) << collection.toStdString();
  }
  for (const kit::LogEntry& e : log.entries) EXPECT_FALSE(e.message.contains(secret)) << e.message.toStdString();
}

TEST_F(PaymentConfigServiceTest, AnotherSchoolsPrincipalIsRefusedEverywhere) {
  // The caller is a real principal, but of s2, while each request names s1. The role alone must
  // not be enough.
  signInPerson("principal", "s2");
  GatewayConfig g;
  g.tenantId = "s1";
  g.provider = PaymentGatewayProvider::razorpay;
  g.keySecret = "sk_live_1";
  EXPECT_THROW(await(config().saveGateway(g)), PaymentAccessDenied);
  EXPECT_THROW(await(config().saveAccount(account(true))), PaymentAccessDenied);
  // The server's handler and the stored rules refuse the same caller asking directly.
  try {
    const cloud::Map request{{"tenantType", "school"}, {"tenantId", "s1"}, {"provider", "razorpay"},
                             {"keySecret", "sk_live_1"}};
    // Calling the function directly skips the checks in config(), so this refusal has to come from
    // the handler.
    await(cloudApp->functions().call("setGatewaySecret", cloud::Value(request)));
    ADD_FAILURE() << "the handler took another school's secret";
  } catch (const cloud::CloudException& e) {
    EXPECT_EQ(e.code(), "permission-denied");
  }
  for (const char* path : {"schools/s1/gateway_configs/razorpay", "schools/s1/payment_accounts/a1",
                           "schools/s1/payment_qr_codes/q1"}) {
    // These writes go straight to the documents, past both the service and the handler, which
    // leaves the stored rules to refuse them.
    EXPECT_THROW(await(cloudApp->firestore().doc(path).set({{"tenantId", "s1"}})), cloud::CloudException) << path;
  }
  // A refusal must come before any write: neither the secret nor a half-made document may remain.
  EXPECT_EQ(cloudApp->serverStore()->get("gateway_secrets", "schools/s1/razorpay"), std::nullopt);
  EXPECT_TRUE(storedDocs("schools/s1/gateway_configs").isEmpty());
  EXPECT_TRUE(storedDocs("schools/s1/payment_accounts").isEmpty());

  // A parent of the school reads its accounts to pay, and changes none.
  put("schools/s1/payment_accounts/a1", account(true).toFirestore());
  // The account above is seeded while the s2 principal, just refused on that path, is still signed
  // in; put therefore does not depend on the signed-in user's rights.
  signInPerson("parent", "s1");
  EXPECT_EQ(firstFeed(config().watchAccounts(PaymentTenantType::school, "s1")).size(), 1);
  EXPECT_THROW(await(cloudApp->firestore().doc("schools/s1/payment_accounts/a1").set({{"isPrimary", false}})),
               cloud::CloudException);
}

TEST_F(PaymentConfigServiceTest, TheHandlersRefuseBadRequestsAndStoreNothing) {
  // A super administrator is used so that missing rights cannot be the reason for a refusal; each
  // case must fail on its argument.
  signInPerson("superAdmin", "s1");
  const cloud::Map good{{"tenantType", "school"}, {"tenantId", "s1"}, {"provider", "razorpay"}, {"keySecret", "k"}};
  const struct {
    const char* name;
    const char* key;
    cloud::Value value;
  } cases[] = {{"setGatewaySecret", "tenantId", "s1/x"},      {"setGatewaySecret", "tenantId", ".."},
               {"setGatewaySecret", "tenantType", "company"}, {"setGatewaySecret", "provider", "stripe"},
               {"setGatewaySecret", "keySecret", ""},         {"autoReconcilePayment", "amount", -5},
               {"autoReconcilePayment", "amount", 0},         {"autoReconcilePayment", "amount", "500"},
               {"autoReconcilePayment", "ngoId", "a/b"}};
  for (const auto& c : cases) {
    // The names are C strings, so one side is made a QString to compare the text and not the
    // pointers.
    cloud::Map request = QString(c.name) == "setGatewaySecret"
                             ? good
                             : cloud::Map{{"ngoId", "ngo_001"}, {"amount", 500.0}, {"paymentType", "donation"}};
    // insert replaces the value under an existing key, so each request is valid except for one
    // field. The amount "500" fails as text although the number 500 is accepted.
    request.insert(c.key, c.value);
    try {
      await(cloudApp->functions().call(c.name, cloud::Value(request)));
      ADD_FAILURE() << c.name << " took " << c.key;
    } catch (const cloud::CloudException& e) {
      EXPECT_EQ(e.code(), "invalid-argument") << c.name << " " << c.key;
    }
  }
  EXPECT_TRUE(storedDocs("schools/s1/gateway_configs").isEmpty());
  EXPECT_TRUE(cloudApp->serverStore()->list("payment_reconciliations", "ngos/ngo_001").empty());
}

}  // namespace
