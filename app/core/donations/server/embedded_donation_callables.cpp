/*
 * Answers the donation calls of the embedded server, from issuing a demo order to recording the
 * donation and queuing its receipt message. createDonationOrder stores the agreed terms under a
 * new order id, verifyDonationPayment confirms that the id was issued, and
 * reconcileIssuedDonationOrder turns the order into one stored donation. deliverDonationDocuments
 * then finds that donation by its receipt number. The stored order is the shared state: it goes
 * from issued to "recording" to holding a "donationId", and a failed save takes it back to issued.
 */
#include "core/donations/server/embedded_donation_callables.h"

#include "core/audit/audit_log_service.h"
#include "core/auth/domain/app_user.h"
#include "core/donations/donation_firestore_service.h"
#include "core/messaging/server/message_outbox.h"
#include "kit/clock.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/server_store.h"
#include "cloud/functions.h"

#include <cmath>

namespace {

using cloud::CallContext;
using cloud::CloudException;
using cloud::Map;
using cloud::Value;

// The orders this server issued, owned by their NGO; no client read reaches them.
const QString kDonationOrders = QStringLiteral("donation_orders");

[[noreturn]] void badDonationArgument(const QString& why) {
  throw CloudException(QStringLiteral("invalid-argument"), why, 400);
}

// A missing key and a value that is not a text both come back empty, so a caller that needs the
// field has to test for empty itself.
QString donationRequestText(const Map& request, const char* key) {
  const Value v = request.value(QString::fromLatin1(key));
  return v.isString() ? v.toString().trimmed() : QString();
}

// An id that names one document: one path segment, and no "|" (the QR texts are split at it).
bool isDonationSegment(const QString& id) {
  return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('|')) &&
         id != QLatin1String(".") && id != QLatin1String("..");
}

// An optional id of the request: none when absent or null, refused when present but not one segment.
std::optional<QString> optionalSegment(const Map& request, const char* key) {
  const Value v = request.value(QString::fromLatin1(key));
  if (v.isNull()) return std::nullopt;
  if (!v.isString() || !isDonationSegment(v.toString().trimmed()))
    badDonationArgument(QString::fromLatin1(key) + QStringLiteral(" must be one path segment"));
  return v.toString().trimmed();
}

// The finite test comes before the conversion because NaN and infinity have no whole number of
// paise. An amount above zero that comes to no paisa is refused too. Working in whole paise lets
// the order's amount be compared exactly later.
qint64 positivePaise(const Map& request) {
  const Value amount = request.value(QStringLiteral("amount"));
  if (!amount.isNumber() || !std::isfinite(amount.toDouble()) || kit::paiseOf(amount.toDouble()) <= 0)
    badDonationArgument(QStringLiteral("amount must be a positive number"));
  return kit::paiseOf(amount.toDouble());
}

cloud::ServerStore& donationStoreOf(const CallContext& ctx) {
  cloud::ServerStore* store = ctx.app->serverStore();
  if (!store) throw CloudException(QStringLiteral("internal"), QStringLiteral("No server store"), 500);
  return *store;
}

// Checks the whole request before touching the store, so a refused call leaves no order behind.
QCoro::Task<Map> createDonationOrder(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString ngoId = donationRequestText(request, "ngoId");
  if (!isDonationSegment(ngoId)) badDonationArgument(QStringLiteral("ngoId is required"));
  const qint64 paise = positivePaise(request);
  const std::optional<QString> campaignId = optionalSegment(request, "campaignId");
  const std::optional<QString> schoolId = optionalSegment(request, "schoolId");

  cloud::ServerStore& store = donationStoreOf(ctx);
  // Nothing is awaited between this search and the put below, so no other coroutine on the same
  // thread can take the number in between.
  qint64 millis = kit::Clock::instance().nowMicros() / 1000;
  // Two orders in one millisecond get the next free one: an order id names one order.
  while (store.get(kDonationOrders, QStringLiteral("demo_%1").arg(millis))) ++millis;
  const QString orderId = QStringLiteral("demo_%1").arg(millis);
  // These terms bind the later donation: reconcileIssuedDonationOrder takes the category, payment
  // method, campaign and school from here and compares the NGO and amount with its request. An
  // absent campaign or school is kept as null, which it reads as none.
  Map order{{"ngoId", ngoId},
            {"amountPaise", paise},
            {"category", donationRequestText(request, "category")},
            {"paymentMethod", donationRequestText(request, "paymentMethod")},
            {"campaignId", campaignId ? Value(*campaignId) : Value()},
            {"schoolId", schoolId ? Value(*schoolId) : Value()},
            {"createdBy", ctx.uid.value_or(QString())}};
  store.put(kDonationOrders, orderId, QStringLiteral("ngos/") + ngoId, order);
  co_return Map{{"orderId", orderId}, {"demo", true}};
}

// A malformed id counts as an order that was not issued, so callers have one case to handle
// instead of two.
std::optional<cloud::ServerStore::Record> issuedOrder(const CallContext& ctx, const QString& orderId) {
  if (!isDonationSegment(orderId)) return std::nullopt;
  return donationStoreOf(ctx).get(kDonationOrders, orderId);
}

// Success means that this server issued the order. The order is left unchanged; the donation is
// recorded later by reconcileIssuedDonationOrder.
QCoro::Task<Map> verifyDonationPayment(const CallContext& ctx, const Value& data) {
  const QString orderId = donationRequestText(data.toMap(), "orderId");
  if (!issuedOrder(ctx, orderId))
    throw CloudException(QStringLiteral("not-found"), QStringLiteral("No such order was issued"), 404);
  co_return Map{{"success", true}, {"demo", true}};
}

// Searches the donations of every NGO, since a receipt number comes without one. The receipt is
// taken by value so that it outlives the wait for the query.
QCoro::Task<std::optional<cloud::DocumentSnapshot>> donationOfReceipt(cloud::Firestore& db, QString receipt) {
  const cloud::QuerySnapshot found =
      co_await db.collectionGroup(QStringLiteral("donations")).whereEqualTo("receiptNumber", receipt).limit(1).get();
  if (found.empty()) co_return std::nullopt;
  co_return found.docs().front();
}

QCoro::Task<Map> deliverDonationDocuments(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString receipt = donationRequestText(request, "receiptNumber");
  if (receipt.isEmpty()) badDonationArgument(QStringLiteral("receiptNumber is required"));
  const std::optional<cloud::DocumentSnapshot> stored = co_await donationOfReceipt(ctx.app->serverFirestore(), receipt);
  if (!stored) throw CloudException(QStringLiteral("not-found"), QStringLiteral("No donation has that receipt"), 404);
  // The contacts and the NGO come from the stored donation; the request supplies just the receipt
  // number and the message texts, so it cannot direct the message elsewhere.
  const DonationRecord donation = DonationRecord::fromFirestore(stored->id(), stored->data());

  OutboxMessage message;
  message.ngoId = donation.ngoId;
  message.title = QStringLiteral("Donation receipt ") + receipt;
  message.body = donationRequestText(request, "thankYouMessage");
  const QString impact = donationRequestText(request, "impactMessage");
  if (!impact.isEmpty()) message.body += QStringLiteral("\n") + impact;
  if (!donation.donorEmail.trimmed().isEmpty()) message.channels << QStringLiteral("email");
  if (!donation.donorMobile.trimmed().isEmpty()) message.channels << QStringLiteral("sms");
  message.recipientType = QStringLiteral("donor");
  message.recipientId = receipt;
  message.recipients = {OutboxRecipient{QStringLiteral("donor"), stored->id(), donation.donorName,
                                        donation.donorMobile, donation.donorEmail}};
  message.senderUid = ctx.uid.value_or(QString());
  MessageOutbox::of(*ctx.app).record(message);
  // Counts the donor, not the channels: e-mail and SMS together still give 1. With no contact the
  // message is recorded all the same and the answer is 0.
  co_return Map{{"sent", message.channels.isEmpty() ? 0 : 1}};
}

}  // namespace

// Gives none when this server did not issue the order, leaving that case to the caller. The
// request is taken by value because it is read in a coroutine that suspends; the context is a
// reference and must outlive the whole call.
QCoro::Task<std::optional<cloud::Map>> reconcileIssuedDonationOrder(const CallContext& ctx, Map request) {
  const std::optional<cloud::ServerStore::Record> order = issuedOrder(ctx, donationRequestText(request, "orderId"));
  if (!order) co_return std::nullopt;
  // This copy stays free of the "recording" mark, so it serves both to restore the order after a
  // failed save and as the base of its final state.
  Map kept = order->data;
  // Once recorded, the order answers with its donation again: one order is one donation.
  if (kept.value("donationId").isString()) {
    co_return Map{{"success", true},
                  {"receiptNumber", kept.value("receiptNumber")},
                  {"donationId", kept.value("donationId")}};
  }
  // A second call while the first is still recording would record the donation twice.
  if (kept.value("recording") == Value(true))
    throw CloudException(QStringLiteral("aborted"), QStringLiteral("The order is being recorded"), 409);
  const QString ngoId = donationRequestText(request, "ngoId");
  if (ngoId != kept.value("ngoId").toString()) badDonationArgument(QStringLiteral("ngoId is not the order's"));
  // Compared in paise: an order for 250.50 rupees holds 25050, and the request must come to the
  // same whole number.
  const qint64 paise = positivePaise(request);
  if (paise != kept.value("amountPaise").toInt()) badDonationArgument(QStringLiteral("amount is not the order's"));

  DonationRecord record;
  record.ngoId = ngoId;
  record.schoolId = kept.value("schoolId").isString() ? std::optional<QString>(kept.value("schoolId").toString())
                                                      : std::nullopt;
  record.campaignId = kept.value("campaignId").isString()
                          ? std::optional<QString>(kept.value("campaignId").toString())
                          : std::nullopt;
  record.donorName = donationRequestText(request, "donorName");
  record.donorEmail = donationRequestText(request, "donorEmail");
  record.donorMobile = donationRequestText(request, "donorMobile");
  record.city = donationRequestText(request, "city");
  record.state = donationRequestText(request, "state");
  // A donor who asked not to be shown stays hidden; a caller that does not say keeps the default.
  record.showPublicly = request.value("showPublicly").toBool(true);
  record.amount = kit::rupeesOf(paise);
  record.category = DonationCategoryX::fromName(kept.value("category").toString());
  record.purpose = donationRequestText(request, "purpose");
  record.paymentMethod = PaymentMethodX::fromName(kept.value("paymentMethod").toString());
  record.status = DonationStatus::completed;
  const QString paymentId = donationRequestText(request, "paymentId");
  record.razorpayPaymentId = paymentId.isEmpty() ? std::nullopt : std::optional<QString>(paymentId);
  record.razorpayOrderId = order->id;
  // Needs the category and amount set above. The receipt number stays empty on purpose:
  // saveDonation then draws a free one.
  record.impactMessage = DonationFirestoreService::buildImpactMessage(record.category, record.amount);
  record.donatedAt = kit::LocalDateTime::now();

  cloud::ServerStore& store = donationStoreOf(ctx);
  // The mark is stored before the first wait in this function. A second call that runs while the
  // save is suspended therefore finds it and is turned away.
  Map recording = kept;
  recording.insert("recording", true);
  store.put(kDonationOrders, order->id, order->owner, recording);
  DonationFirestoreService donations(ctx.app->serverFirestore());
  QString donationId;
  try {
    donationId = co_await donations.saveDonation(record);
  } catch (...) {
    // Nothing was recorded: the order may be reconciled again.
    store.put(kDonationOrders, order->id, order->owner, kept);
    throw;
  }
  // saveDonation gives back just the id, so the receipt number it drew is read from the stored
  // document. This stands outside the try block because the donation now exists: clearing the mark
  // on a failure here would let a retry record it twice.
  const cloud::DocumentSnapshot saved = co_await ctx.app->serverFirestore()
                                            .doc(QStringLiteral("ngos/") + ngoId + QStringLiteral("/donations/") + donationId)
                                            .get();
  const QString receipt = saved.data().value("receiptNumber").toString();
  // Closes the order before the audit entry is written, so if the audit log fails, a repeated call
  // answers with this donation instead of saving another.
  kept.insert("donationId", donationId);
  kept.insert("receiptNumber", receipt);
  store.put(kDonationOrders, order->id, order->owner, kept);
  // The completion goes into the audit log here unless the caller may write it themselves (a super
  // administrator, whose own entry follows): a donor, signed in or not, may not write an entry in the
  // donor's name, so without this one nothing would record the donation.
  if (ctx.uid && ctx.claims.value("role").toString() == QStringLiteral("superAdmin"))
    co_return Map{{"success", true}, {"receiptNumber", receipt}, {"donationId", donationId}};
  // The entry names the donor under the fixed uid "donor", since the caller may not be signed in.
  AppUser donor;
  donor.uid = QStringLiteral("donor");
  donor.name = record.donorName;
  donor.schoolIdDefaulted = true;  // no school or NGO: the entry is the super administrators' to see
  AuditLogService audit(ctx.app->serverFirestore());
  const QVariantMap metadata{{"amount", record.amount}, {"receipt", receipt}, {"autoReconciled", true}};
  co_await audit.log(QStringLiteral("donation_completed"), donor, donationId, QStringLiteral("donation"), metadata);
  co_return Map{{"success", true}, {"receiptNumber", receipt}, {"donationId", donationId}};
}

// Binds the three client calls to their names. reconcileIssuedDonationOrder is not among them: it
// is called directly from C++ and can answer with none.
void registerEmbeddedDonationCallables(cloud::CloudApp& app) {
  app.functions().registerHandler("createDonationOrder", createDonationOrder);
  app.functions().registerHandler("verifyDonationPayment", verifyDonationPayment);
  app.functions().registerHandler("deliverDonationDocuments", deliverDonationDocuments);
}
