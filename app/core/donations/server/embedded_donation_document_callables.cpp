#include "core/donations/server/embedded_donation_document_callables.h"

#include "core/cloud/document_reader.h"
#include "core/donations/donation_firestore_service.h"
#include "core/messaging/server/message_outbox.h"
#include "kit/clock.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/crypto_util.h"
#include "cloud/embedded/server_store.h"
#include "cloud/functions.h"

#include <QtEndian>

namespace {

using cloud::CallContext;
using cloud::CloudException;
using cloud::Map;
using cloud::Value;

// The hashes of the codes sent, one per contact, owned by the NGO; no client read reaches them.
const QString kDonationCodes = QStringLiteral("donation_download_codes");
constexpr qint64 kCodeLifeMicros = 10LL * 60 * 1'000'000;
constexpr int kCodeTries = 5;
// Longer than any receipt number, e-mail address or verification text this system makes.
constexpr int kLongestText = 254;
const QString kFallbackNgoName = QStringLiteral("Veltaro Foundation");

[[noreturn]] void badDocumentArgument(const QString& why) {
  throw CloudException(QStringLiteral("invalid-argument"), why, 400);
}

// The trimmed text of the key; empty when absent. A text past the longest one is refused.
QString boundedText(const Map& request, const char* key) {
  const Value v = request.value(QString::fromLatin1(key));
  if (!v.isNull() && !v.isString()) badDocumentArgument(QString::fromLatin1(key) + QStringLiteral(" must be a text"));
  const QString text = v.isString() ? v.toString().trimmed() : QString();
  if (text.size() > kLongestText) badDocumentArgument(QString::fromLatin1(key) + QStringLiteral(" is too long"));
  return text;
}

QString requiredDocumentText(const Map& request, const char* key) {
  const QString text = boundedText(request, key);
  if (text.isEmpty()) badDocumentArgument(QString::fromLatin1(key) + QStringLiteral(" is required"));
  return text;
}

// The record's id: a digest of the contact, so that the store's ids never spell a mobile or address.
QString codeIdOf(const QString& contact) {
  return QString::fromLatin1(cloud::crypto::sha256(contact.toUtf8()).toHex());
}

QByteArray codeHash(const QByteArray& salt, const QString& contact, const QString& code) {
  return cloud::crypto::hmacSha256(salt, contact.toUtf8() + '\n' + code.toUtf8());
}

// Six digits, each value equally likely: draws past the last whole million are drawn again.
QString freshCode() {
  constexpr quint32 kWholeMillions = 4'294'000'000U;
  for (;;) {
    const QByteArray bytes = cloud::crypto::randomBytes(4);
    const quint32 n = qFromBigEndian<quint32>(bytes.constData());
    if (n < kWholeMillions) return QStringLiteral("%1").arg(n % 1'000'000U, 6, 10, QLatin1Char('0'));
  }
}

cloud::ServerStore& codeStoreOf(const CallContext& ctx) {
  cloud::ServerStore* store = ctx.app->serverStore();
  if (!store) throw CloudException(QStringLiteral("internal"), QStringLiteral("No server store"), 500);
  return *store;
}

QCoro::Task<std::optional<DonationRecord>> donationWhere(cloud::Firestore& db, QString field, QString value) {
  const cloud::QuerySnapshot found =
      co_await db.collectionGroup(QStringLiteral("donations")).whereEqualTo(field, value).limit(1).get();
  if (found.empty()) co_return std::nullopt;
  const cloud::DocumentSnapshot& doc = found.docs().front();
  co_return DonationRecord::fromFirestore(doc.id(), doc.data());
}

QCoro::Task<Map> sendDonationOtp(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString channel = boundedText(request, "channel");
  if (channel != QLatin1String("sms") && channel != QLatin1String("email"))
    badDocumentArgument(QStringLiteral("channel must be sms or email"));
  QString contact;
  QString ngoId = DonationFirestoreService::kNgoId;
  if (request.value(QStringLiteral("receiptNumber")).isNull()) {
    contact = requiredDocumentText(request, "contact");
  } else {
    const QString receipt = requiredDocumentText(request, "receiptNumber");
    const std::optional<DonationRecord> donation =
        co_await donationWhere(ctx.app->serverFirestore(), QStringLiteral("receiptNumber"), receipt);
    if (!donation) throw CloudException(QStringLiteral("not-found"), QStringLiteral("No donation has that receipt"), 404);
    // The code goes where the donation says, never to a contact the caller names.
    contact = (channel == QLatin1String("sms") ? donation->donorMobile : donation->donorEmail).trimmed();
    if (contact.isEmpty())
      throw CloudException(QStringLiteral("failed-precondition"), QStringLiteral("The donation has no such contact"), 400);
    ngoId = donation->ngoId;
  }

  const QString code = freshCode();
  const QByteArray salt = cloud::crypto::randomBytes(16);
  const Map kept{{"salt", QString::fromLatin1(salt.toBase64())},
                 {"hash", QString::fromLatin1(codeHash(salt, contact, code).toBase64())},
                 {"expiresMicros", kit::Clock::instance().nowMicros() + kCodeLifeMicros},
                 {"tries", 0}};
  codeStoreOf(ctx).put(kDonationCodes, codeIdOf(contact), QStringLiteral("ngos/") + ngoId, kept);

  OutboxMessage message;
  message.ngoId = ngoId;
  message.title = QStringLiteral("Donation documents code");
  message.body = QStringLiteral("Your code to download your donation documents is ") + code +
                 QStringLiteral(". It is valid for 10 minutes.");
  message.channels = {channel};
  message.recipientType = QStringLiteral("donor");
  const bool sms = channel == QLatin1String("sms");
  message.recipients = {OutboxRecipient{QStringLiteral("donor"), QString(), QString(), sms ? contact : QString(),
                                        sms ? QString() : contact}};
  message.senderUid = ctx.uid.value_or(QString());
  MessageOutbox::of(*ctx.app).record(message);
  co_return Map{{"success", true}};
}

QCoro::Task<Map> verifyDonationOtp(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString contact = requiredDocumentText(request, "contact");
  const QString code = requiredDocumentText(request, "otp");
  cloud::ServerStore& store = codeStoreOf(ctx);
  const QString id = codeIdOf(contact);
  const std::optional<cloud::ServerStore::Record> kept = store.get(kDonationCodes, id);
  if (!kept) co_return Map{{"success", false}};
  const int tries = static_cast<int>(kept->data.value("tries").toInt());
  if (kit::Clock::instance().nowMicros() > kept->data.value("expiresMicros").toInt() || tries >= kCodeTries) {
    store.remove(kDonationCodes, id);
    co_return Map{{"success", false}};
  }
  const QByteArray salt = QByteArray::fromBase64(kept->data.value("salt").toString().toLatin1());
  const QByteArray hash = QByteArray::fromBase64(kept->data.value("hash").toString().toLatin1());
  if (cloud::crypto::equalSecrets(codeHash(salt, contact, code), hash)) {
    store.remove(kDonationCodes, id);  // a code opens once
    co_return Map{{"success", true}};
  }
  Map counted = kept->data;
  counted.insert("tries", tries + 1);
  if (tries + 1 >= kCodeTries) store.remove(kDonationCodes, id);
  else store.put(kDonationCodes, id, kept->owner, counted);
  co_return Map{{"success", false}};
}

QCoro::Task<QString> ngoNameOf(cloud::Firestore& db, QString ngoId) {
  const cloud::DocumentSnapshot doc = co_await db.collection(QStringLiteral("ngos")).doc(ngoId).get();
  if (!doc.exists()) co_return kFallbackNgoName;
  co_return DocumentReader(doc.data()).text(QStringLiteral("name")).value_or(kFallbackNgoName);
}

QCoro::Task<Map> verifyCertificate(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString receipt = boundedText(request, "receiptNumber");
  const QString payload = boundedText(request, "qrPayload");
  if (receipt.isEmpty() && payload.isEmpty()) badDocumentArgument(QStringLiteral("receiptNumber or qrPayload is required"));
  cloud::Firestore& db = ctx.app->serverFirestore();
  std::optional<DonationRecord> donation;
  if (!receipt.isEmpty()) donation = co_await donationWhere(db, QStringLiteral("receiptNumber"), receipt);
  if (!donation && !payload.isEmpty()) donation = co_await donationWhere(db, QStringLiteral("qrVerificationCode"), payload);
  if (!donation) co_return Map{{"valid", false}, {"message", QStringLiteral("Certificate not found")}};
  const QString ngoName = co_await ngoNameOf(db, donation->ngoId);
  // The public name only: a donor who asked not to be shown is "Anonymous Donor" to whoever checks.
  const QString donorName = donation->showPublicly ? donation->donorName : QStringLiteral("Anonymous Donor");
  co_return Map{{"valid", true},
                {"ngoName", ngoName},
                {"donorName", donorName},
                {"amount", kit::rupeesOf(kit::paiseOf(donation->amount))},
                {"purpose", donation->purpose},
                {"city", donation->city},
                {"receiptNumber", donation->receiptNumber},
                {"qrVerificationCode", donation->qrVerificationCode.value_or(QString())}};
}

}  // namespace

void registerEmbeddedDonationDocumentCallables(cloud::CloudApp& app) {
  app.functions().registerHandler("sendDonationOtp", sendDonationOtp);
  app.functions().registerHandler("verifyDonationOtp", verifyDonationOtp);
  app.functions().registerHandler("verifyCertificate", verifyCertificate);
}
