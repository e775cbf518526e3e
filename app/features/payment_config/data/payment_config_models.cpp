/*
 * Turns payment accounts, QR codes, transactions and gateway settings into Firestore maps and
 * back, and supplies the stored names and screen labels of their enums. One table of rows per enum
 * serves both directions: writing takes the name from the row at the value's index, reading
 * searches the rows for the name. The toFirestore methods leave the document id out of the map, so
 * fromFirestore has to be given it beside the data. Reading fills gaps with defaults chosen per
 * field, and a later save writes those defaults back as if they had been stored.
 */
#include "features/payment_config/data/payment_config_models.h"

#include "core/cloud/document_reader.h"

#include <stdexcept>

namespace {

// One row per enumerator. The name is what documents hold, so changing it makes stored values
// unrecognised; the two label texts can be reworded freely, as nothing here matches on them.
struct PayEnumText {
  const char* name;
  const char* english;
  const char* hindi;
};

// Declared without a body, so using an enum that has no table stops the build instead of failing
// at run time.
template <class E>
struct PayEnumTable;

// Variadic because the commas between and inside the braced rows split them into many macro
// arguments; __VA_ARGS__ joins them again into one initialiser.
#define LUMORA_ENUM_TABLE(E, ...)                                         \
  template <>                                                             \
  struct PayEnumTable<E> {                                                   \
    static constexpr PayEnumText rows[] = {__VA_ARGS__};                     \
  };

// Rows must stand in the order of the enumerators, because the value itself is the index. Two
// swapped rows still compile, but each value would then be stored under the other's name. A new
// enumerator needs its row at the same position.
LUMORA_ENUM_TABLE(PaymentTenantType, {"school", "", ""}, {"ngo", "", ""})
LUMORA_ENUM_TABLE(PaymentTransactionType, {"schoolFee", "", ""}, {"donation", "", ""}, {"event", "", ""},
                  {"annualFunction", "", ""}, {"other", "", ""})
LUMORA_ENUM_TABLE(PaymentMethodType, {"upi", "UPI", "यूपीआई"}, {"bankTransfer", "Bank Transfer", "बैंक ट्रांसफर"},
                  {"cash", "Cash", "नकद"}, {"onlineGateway", "Online Gateway", "ऑनलाइन गेटवे"})
LUMORA_ENUM_TABLE(PaymentVerificationStatus, {"pending", "Pending", ""}, {"approved", "Approved", ""},
                  {"rejected", "Rejected", ""})
LUMORA_ENUM_TABLE(PaymentGatewayProvider, {"razorpay", "Razorpay", "रेज़रपे"},
                  {"phonePe", "PhonePe Business", "फोनपे बिज़नेस"}, {"paytm", "Paytm Business", "पेटीएम बिज़नेस"},
                  {"cashfree", "Cashfree", "कैशफ्री"}, {"none", "None", "कोई नहीं"})
LUMORA_ENUM_TABLE(QrCodeType, {"staticQr", "Static QR", "स्थिर QR"}, {"dynamicQr", "Dynamic QR", "डायनामिक QR"})
LUMORA_ENUM_TABLE(QrPaymentPurpose, {"schoolFees", "School Fees", "स्कूल फीस"}, {"donations", "Donations", "दान"},
                  {"events", "Events", "कार्यक्रम"}, {"annualFunction", "Annual Function", "वार्षिकोत्सव"},
                  {"generalDonation", "General Donation", "सामान्य दान"},
                  {"educationFund", "Education Fund", "शिक्षा कोष"},
                  {"scholarshipFund", "Scholarship Fund", "छात्रवृत्ति कोष"},
                  {"environmentFund", "Environment Fund", "पर्यावरण कोष"}, {"csrDonation", "CSR Donation", "CSR दान"})
LUMORA_ENUM_TABLE(NgoAccountCategory, {"general", "General Donation", "सामान्य दान"},
                  {"educationFund", "Education Fund", "शिक्षा कोष"},
                  {"scholarshipFund", "Scholarship Fund", "छात्रवृत्ति कोष"},
                  {"environmentFund", "Environment Fund", "पर्यावरण कोष"}, {"csr", "CSR Donation", "CSR दान"})

#undef LUMORA_ENUM_TABLE

template <class E>
const PayEnumText& payTextOf(E value) {
  // The index is not checked, so the value must be a declared enumerator that has a row. Values
  // that come from documents meet this, since they are found by name and never cast from a stored
  // number.
  return PayEnumTable<E>::rows[static_cast<int>(value)];
}
template <class E>
QString payEnglishOf(E value) {
  return QString::fromUtf8(payTextOf(value).english);
}
template <class E>
QString payHindiOf(E value) {
  // The labels hold Devanagari text as UTF-8 bytes; a Latin-1 conversion, enough for the stored
  // names, would garble them.
  return QString::fromUtf8(payTextOf(value).hindi);
}

// Takes an optional of any of the enums. An absent value still yields an entry, an empty
// cloud::Value, so the key stays in the map; were the key left out, a merged write would keep the
// old value.
cloud::Value payNullableName(const auto& value) {
  return value ? cloud::Value(paymentEnumName(*value)) : cloud::Value();
}

// Stored as microseconds in UTC, the same count that payTimeOf reads back, so a time survives the
// round trip whatever the device's time zone.
cloud::Value payNullableTime(const std::optional<kit::LocalDateTime>& at) {
  return at ? cloud::Value(cloud::Timestamp::fromMicros(at->toUtcMicros())) : cloud::Value();
}

// A missing timestamp gives nothing and leaves the choice to the caller: an account's createdAt
// stays empty, while a transaction's is replaced.
std::optional<kit::LocalDateTime> payTimeOf(const DocumentReader& read, const QString& key) {
  const std::optional<cloud::Timestamp> t = read.timestamp(key);
  if (!t) return std::nullopt;
  return kit::LocalDateTime::fromMicrosSinceEpoch(t->micros);
}

// A present name that is no member gives `unknown`; a missing one gives nothing.
template <class E>
std::optional<E> payPresentMember(const std::optional<QString>& name, E unknown) {
  // Tested here because paymentEnumFrom gives its fallback in both cases and could not tell "not
  // set" from "set to something unknown".
  if (!name) return std::nullopt;
  return paymentEnumFrom(name, unknown);
}

}  // namespace

// The list is built on the first call for each enum and then kept for the life of the program, so
// the reference stays valid and callers may hold it.
template <class E>
const QList<E>& paymentEnumValues() {
  static const QList<E> all = [] {
    QList<E> out;
    // Counts rows and casts each index, which relies on enumerators numbered from 0 without gaps.
    // The two tenant rows give school, then ngo.
    for (int i = 0; i < int(std::size(PayEnumTable<E>::rows)); ++i) out << static_cast<E>(i);
    return out;
  }();
  return all;
}

template <class E>
QString paymentEnumName(E value) {
  return QString::fromLatin1(payTextOf(value).name);
}

// The comparison is exact and case-sensitive: "upi" finds a payment method, "UPI" finds nothing,
// since that is only a label. Use this one when an unknown name must be noticed rather than
// replaced.
template <class E>
std::optional<E> paymentEnumMatch(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  for (E value : paymentEnumValues<E>()) {
    if (*name == QLatin1String(payTextOf(value).name)) return value;
  }
  return std::nullopt;
}

// A missing and an unknown name both end as the fallback, and the original text is not kept. A
// transaction whose method is "cheque" reads as cash and would be saved as "cash".
template <class E>
E paymentEnumFrom(const std::optional<QString>& name, E fallback) {
  return paymentEnumMatch<E>(name).value_or(fallback);
}

// The template bodies are in this source file, so other files can link only to the instances made
// here.
#define LUMORA_ENUM_INSTANCE(E)                                                     \
  template const QList<E>& paymentEnumValues<E>();                                  \
  template QString paymentEnumName<E>(E);                                           \
  template std::optional<E> paymentEnumMatch<E>(const std::optional<QString>&);     \
  template E paymentEnumFrom<E>(const std::optional<QString>&, E);
// An enum added to the tables also needs its line here, or its uses elsewhere compile but do not
// link.
LUMORA_ENUM_INSTANCE(PaymentTenantType)
LUMORA_ENUM_INSTANCE(PaymentTransactionType)
LUMORA_ENUM_INSTANCE(PaymentMethodType)
LUMORA_ENUM_INSTANCE(PaymentVerificationStatus)
LUMORA_ENUM_INSTANCE(PaymentGatewayProvider)
LUMORA_ENUM_INSTANCE(QrCodeType)
LUMORA_ENUM_INSTANCE(QrPaymentPurpose)
LUMORA_ENUM_INSTANCE(NgoAccountCategory)
#undef LUMORA_ENUM_INSTANCE

QString paymentTenantPath(PaymentTenantType type, const QString& tenantId) {
  // The id must be exactly one path segment. With "a/b" the result would be "schools/a/b", whose
  // three segments name a collection instead of a document; Firestore does not accept "." and ".."
  // as ids.
  if (tenantId.isEmpty() || tenantId.contains(QLatin1Char('/')) || tenantId == QLatin1String(".") ||
      tenantId == QLatin1String("..")) {
    // Thrown before any path exists, so a bad id never reaches the database. The id is not trimmed
    // or corrected.
    throw std::invalid_argument("Not a valid tenant id: \"" + tenantId.toStdString() + "\"");
  }
  // For id "s1" this gives "ngos/s1" for an NGO and "schools/s1" otherwise.
  return (type == PaymentTenantType::ngo ? QStringLiteral("ngos/") : QStringLiteral("schools/")) + tenantId;
}

// These wrappers only choose a column of the enum's table, so wording is changed in the tables.
// Verification status has an English label only.
QString PaymentMethodTypeX::label(PaymentMethodType m) { return payEnglishOf(m); }
QString PaymentMethodTypeX::labelHi(PaymentMethodType m) { return payHindiOf(m); }
QString PaymentVerificationStatusX::label(PaymentVerificationStatus s) { return payEnglishOf(s); }
QString PaymentGatewayProviderX::label(PaymentGatewayProvider p) { return payEnglishOf(p); }
QString PaymentGatewayProviderX::labelHi(PaymentGatewayProvider p) { return payHindiOf(p); }
QString QrCodeTypeX::label(QrCodeType t) { return payEnglishOf(t); }
QString QrCodeTypeX::labelHi(QrCodeType t) { return payHindiOf(t); }
QString QrPaymentPurposeX::label(QrPaymentPurpose p) { return payEnglishOf(p); }
QString QrPaymentPurposeX::labelHi(QrPaymentPurpose p) { return payHindiOf(p); }
QString NgoAccountCategoryX::label(NgoAccountCategory c) { return payEnglishOf(c); }
QString NgoAccountCategoryX::labelHi(NgoAccountCategory c) { return payHindiOf(c); }

// --- accounts ---

QString PaymentAccount::maskedAccountNumber() const {
  const qsizetype n = accountNumber.size();
  // Four characters or fewer come back whole; the star count below would otherwise drop to zero or
  // less.
  if (n <= 4) return accountNumber;
  // Keeps the length: the 12 characters "123456789012" become eight stars and "9012".
  return QString(n - 4, QLatin1Char('*')) + accountNumber.right(4);
}

// createdAt is left out so that saving an existing account does not touch it; the service adds it
// for a new document. The account number goes out in full, since masking is for display. updatedAt
// is a marker that the server replaces with its own clock.
cloud::Map PaymentAccount::toFirestore() const {
  cloud::Array methods;
  for (PaymentMethodType m : enabledMethods) methods.push_back(paymentEnumName(m));
  return cloud::Map{{"tenantType", paymentEnumName(tenantType)},
                    {"tenantId", tenantId},
                    {"accountName", accountName},
                    {"bankName", bankName},
                    {"accountNumber", accountNumber},
                    {"ifscCode", ifscCode},
                    {"upiId", nullableText(upiId)},
                    {"qrImageUrl", nullableText(qrImageUrl)},
                    {"contactNumber", nullableText(contactNumber)},
                    {"enabledMethods", methods},
                    {"ngoCategory", payNullableName(ngoCategory)},
                    {"isPrimary", isPrimary},
                    {"isActive", isActive},
                    {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

PaymentAccount PaymentAccount::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  PaymentAccount a;
  a.id = id;
  a.tenantType = paymentEnumFrom(read.text("tenantType"), PaymentTenantType::school);
  a.tenantId = read.text("tenantId", {});
  a.accountName = read.text("accountName", {});
  a.bankName = read.text("bankName", {});
  // A document may hold only the masked number. That text then becomes accountNumber, and nothing
  // in the record tells which of the two it is.
  a.accountNumber = read.text("accountNumber").value_or(read.text("accountNumberMasked", {}));
  a.ifscCode = read.text("ifscCode", {});
  a.upiId = read.text("upiId");
  a.qrImageUrl = read.text("qrImageUrl");
  a.contactNumber = read.text("contactNumber");
  // An unknown name becomes upi instead of being dropped, so the list keeps its length and can
  // hold upi twice: "cash", "cheque" reads as cash, upi.
  for (const QString& m : read.textList("enabledMethods")) a.enabledMethods << paymentEnumFrom(m, PaymentMethodType::upi);
  a.ngoCategory = payPresentMember(read.text("ngoCategory"), NgoAccountCategory::general);
  a.isPrimary = read.boolean("isPrimary").value_or(false);
  // The two flags default in opposite ways: an account without them is usable, but does not claim
  // to be the primary one.
  a.isActive = read.boolean("isActive").value_or(true);
  a.createdAt = payTimeOf(read, "createdAt");
  return a;
}

// --- QR codes ---

QString PaymentQrCode::displayPayload() const {
  // Stored text is used unchanged; the address below is built only when there is none.
  if (upiPayload) return *upiPayload;
  return QStringLiteral("pay://%1/%2/%3").arg(paymentEnumName(tenantType), tenantId, paymentEnumName(purpose));
}

cloud::Map PaymentQrCode::toFirestore() const {
  return cloud::Map{{"tenantType", paymentEnumName(tenantType)},
                    {"tenantId", tenantId},
                    {"qrType", paymentEnumName(qrType)},
                    {"purpose", paymentEnumName(purpose)},
                    {"upiPayload", nullableText(upiPayload)},
                    {"imageUrl", nullableText(imageUrl)},
                    {"linkedAccountId", nullableText(linkedAccountId)},
                    {"title", title},
                    {"isActive", isActive},
                    {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

// The fallbacks for tenant type and purpose also show in displayPayload, which builds its address
// from them when no payload is stored.
PaymentQrCode PaymentQrCode::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  PaymentQrCode q;
  q.id = id;
  q.tenantType = paymentEnumFrom(read.text("tenantType"), PaymentTenantType::school);
  q.tenantId = read.text("tenantId", {});
  q.qrType = paymentEnumFrom(read.text("qrType"), QrCodeType::staticQr);
  q.purpose = paymentEnumFrom(read.text("purpose"), QrPaymentPurpose::schoolFees);
  q.upiPayload = read.text("upiPayload");
  q.imageUrl = read.text("imageUrl");
  q.linkedAccountId = read.text("linkedAccountId");
  q.title = read.text("title", {});
  q.isActive = read.boolean("isActive").value_or(true);
  return q;
}

// --- transactions ---

PaymentTransaction PaymentTransaction::copyWith(const Changes& changes) const {
  // Only the five fields below can change, and an empty entry means "keep". A field can therefore
  // be replaced but not cleared this way: approving with just a status and verifiedBy leaves an
  // earlier rejection reason in place.
  PaymentTransaction copy = *this;
  if (changes.receiptNumber) copy.receiptNumber = changes.receiptNumber;
  if (changes.rejectionReason) copy.rejectionReason = changes.rejectionReason;
  if (changes.status) copy.status = *changes.status;
  if (changes.verifiedAt) copy.verifiedAt = changes.verifiedAt;
  if (changes.verifiedBy) copy.verifiedBy = changes.verifiedBy;
  return copy;
}

// Writes the whole record, so even a merge replaces each of these fields, and an update should
// start from the transaction as stored. Unlike the updatedAt of the other records, createdAt comes
// from the record itself, which keeps the original time across updates.
cloud::Map PaymentTransaction::toFirestore() const {
  return cloud::Map{{"tenantType", paymentEnumName(tenantType)},
                    {"tenantId", tenantId},
                    {"transactionType", paymentEnumName(transactionType)},
                    {"amount", double(amount)},
                    {"method", paymentEnumName(method)},
                    {"status", paymentEnumName(status)},
                    {"payerName", payerName},
                    {"payerUid", nullableText(payerUid)},
                    {"studentId", nullableText(studentId)},
                    {"feeStructureId", nullableText(feeStructureId)},
                    {"transactionRef", nullableText(transactionRef)},
                    {"receiptNumber", nullableText(receiptNumber)},
                    {"gatewayProvider", payNullableName(gatewayProvider)},
                    {"gatewayOrderId", nullableText(gatewayOrderId)},
                    {"gatewayPaymentId", nullableText(gatewayPaymentId)},
                    {"proofImageUrl", nullableText(proofImageUrl)},
                    {"verifiedBy", nullableText(verifiedBy)},
                    {"rejectionReason", nullableText(rejectionReason)},
                    {"createdAt", cloud::Timestamp::fromMicros(createdAt.toUtcMicros())},
                    {"verifiedAt", payNullableTime(verifiedAt)}};
}

PaymentTransaction PaymentTransaction::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  PaymentTransaction t;
  t.id = id;
  t.tenantType = paymentEnumFrom(read.text("tenantType"), PaymentTenantType::school);
  t.tenantId = read.text("tenantId", {});
  t.transactionType = paymentEnumFrom(read.text("transactionType"), PaymentTransactionType::other);
  t.amount = read.number("amount").value_or(0);
  t.method = paymentEnumFrom(read.text("method"), PaymentMethodType::cash);
  // An unreadable decision counts as still open, never as approved or rejected.
  t.status = paymentEnumFrom(read.text("status"), PaymentVerificationStatus::pending);
  t.payerName = read.text("payerName", {});
  t.payerUid = read.text("payerUid");
  t.studentId = read.text("studentId");
  t.feeStructureId = read.text("feeStructureId");
  t.transactionRef = read.text("transactionRef");
  t.receiptNumber = read.text("receiptNumber");
  // Without a stored name the transaction has no gateway at all; a name that is not in the table
  // gives the provider none.
  t.gatewayProvider = payPresentMember(read.text("gatewayProvider"), PaymentGatewayProvider::none);
  t.gatewayOrderId = read.text("gatewayOrderId");
  t.gatewayPaymentId = read.text("gatewayPaymentId");
  t.proofImageUrl = read.text("proofImageUrl");
  t.verifiedBy = read.text("verifiedBy");
  t.rejectionReason = read.text("rejectionReason");
  // The field is not optional, so a document without it gets the moment of reading. Two reads then
  // differ, and saving the record fixes the time of that read.
  t.createdAt = payTimeOf(read, "createdAt").value_or(kit::LocalDateTime::now());
  t.verifiedAt = payTimeOf(read, "verifiedAt");
  return t;
}

// --- gateways ---

cloud::Map GatewayConfig::toFirestore() const {
  // Neither a secret nor keySecretSet is in the map, so a configuration save cannot put either
  // into the document.
  return cloud::Map{{"tenantType", paymentEnumName(tenantType)},
                    {"tenantId", tenantId},
                    {"provider", paymentEnumName(provider)},
                    {"keyId", nullableText(keyId)},
                    {"merchantId", nullableText(merchantId)},
                    {"isEnabled", isEnabled},
                    {"isDemoMode", isDemoMode},
                    {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

GatewayConfig GatewayConfig::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  GatewayConfig g;
  g.id = id;
  g.tenantType = paymentEnumFrom(read.text("tenantType"), PaymentTenantType::school);
  g.tenantId = read.text("tenantId", {});
  g.provider = paymentEnumFrom(read.text("provider"), PaymentGatewayProvider::none);
  g.keyId = read.text("keyId");
  g.merchantId = read.text("merchantId");
  // An incomplete document reads as switched off and in demo mode, so live payments need both
  // flags stored explicitly.
  g.isEnabled = read.boolean("isEnabled").value_or(false);
  g.isDemoMode = read.boolean("isDemoMode").value_or(true);
  // An older document kept the secret itself: it counts as set, and is never read into the record.
  const std::optional<QString> legacy = read.text("keySecret");
  // Either source is enough: a false or missing flag beside a non-empty old secret still gives
  // true, while an empty old secret does not count. The text itself stays in the local variable.
  g.keySecretSet = read.boolean("keySecretSet").value_or(false) || (legacy && !legacy->isEmpty());
  return g;
}
