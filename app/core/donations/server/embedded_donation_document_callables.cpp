#include "core/donations/server/embedded_donation_document_callables.h"

#include "core/cloud/document_reader.h"
#include "core/donations/donation_firestore_service.h"
#include "core/donations/donor_copy.h"
#include "core/people/student_firestore_service.h"
#include "core/messaging/server/message_outbox.h"
#include "kit/clock.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/crypto_util.h"
#include "cloud/embedded/server_store.h"
#include "cloud/functions.h"

#include <QtEndian>

#include <algorithm>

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

// Every donation, of any NGO and status, whose field holds exactly the value; newest first.
QCoro::Task<QList<DonationRecord>> donationsWhere(cloud::Firestore& db, QString field, QString value) {
  const cloud::QuerySnapshot found =
      co_await db.collectionGroup(QStringLiteral("donations")).whereEqualTo(field, value).get();
  QList<DonationRecord> out;
  for (const cloud::DocumentSnapshot& doc : found.docs()) out << DonationRecord::fromFirestore(doc.id(), doc.data());
  std::stable_sort(out.begin(), out.end(), [](const DonationRecord& a, const DonationRecord& b) {
    return a.donatedAt.toUtcMicros() > b.donatedAt.toUtcMicros();
  });
  co_return out;
}

cloud::Array donorCopies(const QList<DonationRecord>& donations) {
  cloud::Array out;
  for (const DonationRecord& d : donations) out.push_back(Value(donor_copy::of(d)));
  return out;
}

bool isSms(const QString& channel) { return channel == QLatin1String("sms"); }

QCoro::Task<Map> sendDonationOtp(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  QString channel = boundedText(request, "channel");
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
    // The code goes where the donation says, never to a contact the caller names: to the asked channel's
    // contact, else to the other one the donation holds.
    const QString mobile = donation->donorMobile.trimmed();
    const QString email = donation->donorEmail.trimmed();
    if (mobile.isEmpty() && email.isEmpty())
      throw CloudException(QStringLiteral("failed-precondition"), QStringLiteral("The donation has no contact"), 400);
    if (isSms(channel) ? mobile.isEmpty() : email.isEmpty()) channel = isSms(channel) ? QStringLiteral("email") : QStringLiteral("sms");
    contact = isSms(channel) ? mobile : email;
    ngoId = donation->ngoId;
  }

  const QString code = freshCode();
  const QByteArray salt = cloud::crypto::randomBytes(16);
  const Map kept{{"salt", QString::fromLatin1(salt.toBase64())},
                 {"hash", QString::fromLatin1(codeHash(salt, contact, code).toBase64())},
                 {"expiresMicros", kit::Clock::instance().nowMicros() + kCodeLifeMicros},
                 {"tries", 0},
                 {"channel", channel}};
  codeStoreOf(ctx).put(kDonationCodes, codeIdOf(contact), QStringLiteral("ngos/") + ngoId, kept);

  OutboxMessage message;
  message.ngoId = ngoId;
  message.title = QStringLiteral("Donation documents code");
  message.body = QStringLiteral("Your code to download your donation documents is ") + code +
                 QStringLiteral(". It is valid for 10 minutes.");
  message.channels = {channel};
  message.recipientType = QStringLiteral("donor");
  const bool sms = isSms(channel);
  message.recipients = {OutboxRecipient{QStringLiteral("donor"), QString(), QString(), sms ? contact : QString(),
                                        sms ? QString() : contact}};
  message.senderUid = ctx.uid.value_or(QString());
  MessageOutbox::of(*ctx.app).record(message);
  co_return Map{{"success", true}, {"channel", channel}, {"contact", donor_copy::masked(contact)}};
}

QCoro::Task<std::optional<QString>> storedNgoName(cloud::Firestore& db, QString ngoId) {
  const cloud::DocumentSnapshot doc = co_await db.collection(QStringLiteral("ngos")).doc(ngoId).get();
  if (!doc.exists()) co_return std::nullopt;
  co_return DocumentReader(doc.data()).text(QStringLiteral("name"));
}

QCoro::Task<QString> ngoNameOf(cloud::Firestore& db, QString ngoId) {
  const std::optional<QString> name = co_await storedNgoName(db, ngoId);
  co_return name.value_or(kFallbackNgoName);
}

// Checks the code kept for the contact; a right code in time is spent and true. A wrong one counts a try.
bool codeAccepted(cloud::ServerStore& store, const QString& contact, const QString& code) {
  const QString id = codeIdOf(contact);
  const std::optional<cloud::ServerStore::Record> kept = store.get(kDonationCodes, id);
  if (!kept) return false;
  const int tries = static_cast<int>(kept->data.value("tries").toInt());
  if (kit::Clock::instance().nowMicros() > kept->data.value("expiresMicros").toInt() || tries >= kCodeTries) {
    store.remove(kDonationCodes, id);
    return false;
  }
  const QByteArray salt = QByteArray::fromBase64(kept->data.value("salt").toString().toLatin1());
  const QByteArray hash = QByteArray::fromBase64(kept->data.value("hash").toString().toLatin1());
  if (cloud::crypto::equalSecrets(codeHash(salt, contact, code), hash)) {
    store.remove(kDonationCodes, id);  // a code opens once
    return true;
  }
  Map counted = kept->data;
  counted.insert("tries", tries + 1);
  if (tries + 1 >= kCodeTries) store.remove(kDonationCodes, id);
  else store.put(kDonationCodes, id, kept->owner, counted);
  return false;
}

QString keptChannel(cloud::ServerStore& store, const QString& contact) {
  const std::optional<cloud::ServerStore::Record> kept = store.get(kDonationCodes, codeIdOf(contact));
  return kept ? kept->data.value("channel").toString() : QString();
}

// {contact, otp}: on the right code, the donations of that contact (its mobile or e-mail, as the code was
// sent). {receiptNumber, otp}: the code went to that donation's contact; on the right code, that donation.
QCoro::Task<Map> verifyDonationOtp(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString code = requiredDocumentText(request, "otp");
  cloud::ServerStore& store = codeStoreOf(ctx);
  cloud::Firestore& db = ctx.app->serverFirestore();
  if (!request.value(QStringLiteral("receiptNumber")).isNull()) {
    const QString receipt = requiredDocumentText(request, "receiptNumber");
    const std::optional<DonationRecord> donation = co_await donationWhere(db, QStringLiteral("receiptNumber"), receipt);
    if (!donation) co_return Map{{"success", false}};
    QString contact;
    for (const QString& candidate : {donation->donorMobile.trimmed(), donation->donorEmail.trimmed()}) {
      if (!candidate.isEmpty() && store.get(kDonationCodes, codeIdOf(candidate))) {
        contact = candidate;
        break;
      }
    }
    if (contact.isEmpty() || !codeAccepted(store, contact, code)) co_return Map{{"success", false}};
    co_return Map{{"success", true}, {"donations", donorCopies({*donation})}};
  }
  const QString contact = requiredDocumentText(request, "contact");
  const QString channel = keptChannel(store, contact);
  if (!codeAccepted(store, contact, code)) co_return Map{{"success", false}};
  const QString field = isSms(channel) ? QStringLiteral("donorMobile") : QStringLiteral("donorEmail");
  const QList<DonationRecord> found = co_await donationsWhere(db, field, contact);
  co_return Map{{"success", true}, {"donations", donorCopies(found)}};
}

// The signed-in caller's completed donations to the NGO, newest first: those of the account's own e-mail
// as the identity holds it, and of the mobile an administrator recorded on the account's profile (a mobile
// a person named for themselves proves nothing). Nothing of the request chooses whose donations they are.
QCoro::Task<Map> listMyDonations(const CallContext& ctx, const Value& data) {
  if (!ctx.uid) throw CloudException(QStringLiteral("unauthenticated"), QStringLiteral("Sign in to see your donations"), 401);
  const Map request = data.toMap();
  QString ngoId = boundedText(request, "ngoId");
  if (ngoId.isEmpty()) ngoId = DonationFirestoreService::kNgoId;
  try {
    StudentFirestoreService::requireDocumentId(ngoId, "NGO id");
  } catch (const std::invalid_argument& e) {
    badDocumentArgument(QString::fromUtf8(e.what()));
  }
  cloud::Firestore& db = ctx.app->serverFirestore();
  const QString uid = *ctx.uid;
  const cloud::DocumentSnapshot profile = co_await db.collection(QStringLiteral("users")).doc(uid).get();
  QString mobile;
  if (profile.exists()) {
    const DocumentReader read(profile.data());
    const QString maker = read.text(QStringLiteral("createdByUid"), {});
    if (!maker.isEmpty() && maker != uid) mobile = read.text(QStringLiteral("mobile"), {}).trimmed();
  }
  const QString email = ctx.email.trimmed();
  const cloud::CollectionReference donations = db.collection(QStringLiteral("ngos")).doc(ngoId).collection(QStringLiteral("donations"));
  QList<DonationRecord> mine;
  QStringList seen;
  for (const auto& [field, value] : {std::pair{QStringLiteral("donorEmail"), email}, std::pair{QStringLiteral("donorMobile"), mobile}}) {
    if (value.isEmpty()) continue;
    const cloud::QuerySnapshot found = co_await donations.whereEqualTo(field, value).get();
    for (const cloud::DocumentSnapshot& doc : found.docs()) {
      if (seen.contains(doc.id())) continue;
      const DonationRecord d = DonationRecord::fromFirestore(doc.id(), doc.data());
      if (d.status != DonationStatus::completed) continue;
      seen << doc.id();
      mine << d;
    }
  }
  std::stable_sort(mine.begin(), mine.end(), [](const DonationRecord& a, const DonationRecord& b) {
    return a.donatedAt.toUtcMicros() > b.donatedAt.toUtcMicros();
  });
  Map answer{{"donations", donorCopies(mine)}};
  // The NGO's name for the donor's receipts; the NGO's own record stays closed to the donor.
  const std::optional<QString> ngoName = co_await storedNgoName(db, ngoId);
  if (ngoName) answer.insert("ngoName", *ngoName);
  co_return answer;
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
  app.functions().registerHandler("listMyDonations", listMyDonations);
}
