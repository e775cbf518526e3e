/*
 * Answers two calls in process: one keeps a payment gateway's key secret, the other records a
 * manually approved donation. Each handler pulls its fields out of the request map, lets the
 * argument checks throw, awaits the permission check and only then writes through the server store
 * of the call's context. A refusal travels as a CloudException, so the write steps after it never
 * run. A donation on an order already issued leaves the second handler early, before the tenant
 * and permission checks.
 */
#include "core/payments/server/embedded_payment_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/user_role.h"
#include "core/donations/server/embedded_donation_callables.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/server_store.h"
#include "kit/clock.h"

#include <cmath>

namespace {

using cloud::CallContext;
using cloud::CloudException;
using cloud::Map;
using cloud::Value;

const QStringList kGatewayProviders{"razorpay", "phonePe", "paytm", "cashfree", "none"};

[[noreturn]] void refusePaymentCall(const QString& why) {
  throw CloudException(QStringLiteral("permission-denied"), why, 403);
}

[[noreturn]] void badPaymentArgument(const QString& why) {
  throw CloudException(QStringLiteral("invalid-argument"), why, 400);
}

// A missing field and one of another type both read as empty text, so callers need to test for
// empty only. Trimming makes " paytm " match "paytm".
QString paymentRequestText(const Map& request, const char* key) {
  const Value v = request.value(QString::fromLatin1(key));
  return v.isString() ? v.toString().trimmed() : QString();
}

// The id is joined into store keys and document paths, where a slash would add a segment: "a/b"
// under "schools/" would name something below school "a".
bool isPaymentSegment(const QString& id) {
  return !id.isEmpty() && !id.contains(QLatin1Char('/')) && id != QLatin1String(".") && id != QLatin1String("..");
}

// "schools/<id>" or "ngos/<id>" of a request's tenant.
QString tenantRootOf(const QString& type, const QString& id) {
  if (type != QLatin1String("school") && type != QLatin1String("ngo"))
    badPaymentArgument(QStringLiteral("tenantType must be \"school\" or \"ngo\""));
  if (!isPaymentSegment(id)) badPaymentArgument(QStringLiteral("tenantId is required"));
  return (type == QLatin1String("ngo") ? QStringLiteral("ngos/") : QStringLiteral("schools/")) + id;
}

// The pointer is tested here, so the handlers can use the reference without a check of their own.
cloud::ServerStore& paymentStoreOf(const CallContext& ctx) {
  cloud::ServerStore* store = ctx.app->serverStore();
  if (!store) throw CloudException(QStringLiteral("internal"), QStringLiteral("No server store"), 500);
  return *store;
}

// The caller may change the tenant's payments: the super administrator, the NGO administrator of the NGO
// (or of the NGO that runs the school; one naming no NGO reaches all), the principal of the school.
QCoro::Task<AppUser> requirePaymentManager(const CallContext& ctx, const QString& type, const QString& tenantId) {
  const AppUser caller = co_await embeddedCaller(ctx);
  // Starts with the super administrator's answer; the blocks below replace it only for their own
  // role, so a role that none of them names stays refused.
  bool allowed = caller.status == UserAccountStatus::approved && caller.role == UserRole::superAdmin;
  if (caller.status == UserAccountStatus::approved && caller.role == UserRole::ngoAdmin) {
    // An administrator without an NGO passes at once, and for an NGO tenant the two ids are simply
    // compared: "n1" asking for "n2" is refused without a database read. The first test also
    // guards the dereference after it.
    if (!caller.ngoId || type == QLatin1String("ngo")) {
      allowed = !caller.ngoId || *caller.ngoId == tenantId;
    } else {
      // Here the caller has an NGO and the tenant is a school. The request doesn't say which NGO
      // runs that school, so its document has to be read.
      const cloud::DocumentSnapshot school = co_await ctx.app->serverFirestore().doc("schools/" + tenantId).get();
      const Value schoolNgo = school.exists() ? school.data().value("ngoId") : Value();
      allowed = !schoolNgo.isString() || schoolNgo == Value(*caller.ngoId);
    }
  }
  // The type test matters because ids are compared without their root: an NGO whose id equals the
  // principal's school id must not match.
  if (caller.status == UserAccountStatus::approved && caller.role == UserRole::principal &&
      type == QLatin1String("school")) {
    allowed = caller.storedSchoolId() == tenantId;
  }
  if (!allowed) refusePaymentCall(QStringLiteral("Not allowed to change this tenant's payments"));
  co_return caller;
}

QCoro::Task<Map> setGatewaySecret(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString type = paymentRequestText(request, "tenantType");
  const QString tenantId = paymentRequestText(request, "tenantId");
  const QString root = tenantRootOf(type, tenantId);
  const QString provider = paymentRequestText(request, "provider");
  // The provider becomes the last segment of a store key and of a document path, so the fixed list
  // also keeps slashes out of both.
  if (!kGatewayProviders.contains(provider)) badPaymentArgument(QStringLiteral("Unknown provider"));
  const Value secret = request.value(QStringLiteral("keySecret"));
  // Unlike the other fields the secret is not trimmed: surrounding spaces may belong to it and are
  // stored as sent.
  if (!secret.isString() || secret.toString().isEmpty()) badPaymentArgument(QStringLiteral("keySecret is required"));
  // Must follow the tenant check above, since the permission check may build a document path from
  // tenantId.
  const AppUser caller = co_await requirePaymentManager(ctx, type, tenantId);

  const Map record{{"keySecret", secret.toString()},
                   {"updatedBy", caller.uid},
                   {"updatedAt", cloud::Timestamp{kit::Clock::instance().nowMicros()}}};
  // The key holds tenant and provider, as in "schools/s1/paytm", so one tenant can keep a secret
  // for each gateway. This write comes before the flag: if it throws, the gateway document is not
  // marked as having a secret.
  paymentStoreOf(ctx).put(QStringLiteral("gateway_secrets"), root + QStringLiteral("/") + provider, root, record);
  // Deleting "keySecret" clears any copy held in the gateway document itself. The merge below
  // leaves that document's other fields alone; a plain set would replace them all.
  const Map flag{{"keySecretSet", true}, {"keySecret", cloud::FieldValue::deleteField()}};
  co_await ctx.app->serverFirestore()
      .doc(root + QStringLiteral("/gateway_configs/") + provider)
      .set(flag, cloud::SetOptions::merged());
  co_return Map{{"keySecretSet", true}};
}

QCoro::Task<Map> autoReconcilePayment(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  // A donor's payment on an order this server issued is the donation road's, open to every donor.
  if (paymentRequestText(request, "paymentType") == QLatin1String("donation")) {
    // An empty answer means the payment is not on an issued order. It then goes on as a manual
    // record, which needs a payment manager.
    std::optional<Map> donation = co_await reconcileIssuedDonationOrder(ctx, request);
    if (donation) co_return *donation;
  }
  const QString ngoId = paymentRequestText(request, "ngoId");
  const QString root = tenantRootOf(QStringLiteral("ngo"), ngoId);
  const Value amount = request.value(QStringLiteral("amount"));
  // The test is made on the rounded paise, the value that gets stored: 0.004 gives 0 and is
  // refused, 0.006 gives 1 and passes. The finite test comes first because llround has no defined
  // result for NaN or infinity.
  if (!amount.isNumber() || !std::isfinite(amount.toDouble()) || std::llround(amount.toDouble() * 100) <= 0)
    badPaymentArgument(QStringLiteral("amount must be a positive number"));
  const AppUser caller = co_await requirePaymentManager(ctx, QStringLiteral("ngo"), ngoId);

  // Rounding rather than truncating matters for the paise: 19.99 * 100 comes out just below 1999
  // in floating point, and a plain cast would store 1998.
  const Map record{{"paymentType", paymentRequestText(request, "paymentType")},
                   {"ngoId", ngoId},
                   {"amountPaise", qint64(std::llround(amount.toDouble() * 100))},
                   {"donorName", paymentRequestText(request, "donorName")},
                   {"gateway", paymentRequestText(request, "gateway")},
                   {"status", paymentRequestText(request, "status")},
                   {"recordedBy", caller.uid},
                   {"recordedAt", cloud::Timestamp{kit::Clock::instance().nowMicros()}}};
  paymentStoreOf(ctx).add(QStringLiteral("payment_reconciliations"), root, record);
  co_return Map{{"success", true}, {"demo", true}};
}

}  // namespace

void registerEmbeddedPaymentCallables(cloud::CloudApp& app) {
  app.functions().registerHandler("setGatewaySecret", setGatewaySecret);
  app.functions().registerHandler("autoReconcilePayment", autoReconcilePayment);
}
