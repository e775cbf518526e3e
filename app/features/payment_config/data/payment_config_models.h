#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>

// How a school or an NGO takes payments: its accounts, QR codes, gateways, and the payments made to it.
// Enumerations are stored by member name; an unknown name reads as the member's fallback.

enum class PaymentTenantType { school, ngo };
enum class PaymentTransactionType { schoolFee, donation, event, annualFunction, other };
enum class PaymentMethodType { upi, bankTransfer, cash, onlineGateway };
enum class PaymentVerificationStatus { pending, approved, rejected };
enum class PaymentGatewayProvider { razorpay, phonePe, paytm, cashfree, none };
enum class QrCodeType { staticQr, dynamicQr };
enum class QrPaymentPurpose {
  schoolFees, donations, events, annualFunction, generalDonation, educationFund, scholarshipFund,
  environmentFund, csrDonation
};
enum class NgoAccountCategory { general, educationFund, scholarshipFund, environmentFund, csr };

// The stored name of a member, and the member a stored name gives (`fallback` for none or an unknown one).
template <class E>
QString paymentEnumName(E value);
template <class E>
E paymentEnumFrom(const std::optional<QString>& name, E fallback);
// Only a known name gives a member.
template <class E>
std::optional<E> paymentEnumMatch(const std::optional<QString>& name);
template <class E>
const QList<E>& paymentEnumValues();

// The stored root document of a tenant: "schools/<id>" or "ngos/<id>"; the id must be one path segment
// (std::invalid_argument otherwise).
QString paymentTenantPath(PaymentTenantType type, const QString& tenantId);

class PaymentMethodTypeX {
 public:
  static QString label(PaymentMethodType m);
  static QString labelHi(PaymentMethodType m);
};
class PaymentVerificationStatusX {
 public:
  static QString label(PaymentVerificationStatus s);
};
class PaymentGatewayProviderX {
 public:
  static QString label(PaymentGatewayProvider p);
  static QString labelHi(PaymentGatewayProvider p);
};
class QrCodeTypeX {
 public:
  static QString label(QrCodeType t);
  static QString labelHi(QrCodeType t);
};
class QrPaymentPurposeX {
 public:
  static QString label(QrPaymentPurpose p);
  static QString labelHi(QrPaymentPurpose p);
};
class NgoAccountCategoryX {
 public:
  static QString label(NgoAccountCategory c);
  static QString labelHi(NgoAccountCategory c);
};

struct PaymentAccount {
  QString id;
  PaymentTenantType tenantType = PaymentTenantType::school;
  QString tenantId;
  QString accountName;
  QString bankName;
  QString accountNumber;
  QString ifscCode;
  std::optional<QString> upiId;
  std::optional<QString> qrImageUrl;
  std::optional<QString> contactNumber;
  QList<PaymentMethodType> enabledMethods;
  std::optional<NgoAccountCategory> ngoCategory;
  bool isPrimary = false;
  bool isActive = true;
  std::optional<kit::LocalDateTime> createdAt;

  // All but the last four characters hidden by "*"; four or fewer shown as they are.
  QString maskedAccountNumber() const;

  // The fields with "updatedAt" at the server's time; never the id or "createdAt".
  cloud::Map toFirestore() const;
  // A field of another kind raises std::invalid_argument.
  static PaymentAccount fromFirestore(const QString& id, const cloud::Map& data);
  bool operator==(const PaymentAccount&) const = default;
};

struct PaymentQrCode {
  QString id;
  PaymentTenantType tenantType = PaymentTenantType::school;
  QString tenantId;
  QrCodeType qrType = QrCodeType::staticQr;
  QrPaymentPurpose purpose = QrPaymentPurpose::schoolFees;
  std::optional<QString> upiPayload;
  std::optional<QString> imageUrl;
  std::optional<QString> linkedAccountId;
  QString title;
  bool isActive = true;

  // The typed payload (even empty), else "pay://<tenant type>/<tenant id>/<purpose>".
  QString displayPayload() const;

  cloud::Map toFirestore() const;
  static PaymentQrCode fromFirestore(const QString& id, const cloud::Map& data);
  bool operator==(const PaymentQrCode&) const = default;
};

struct PaymentTransaction {
  QString id;
  PaymentTenantType tenantType = PaymentTenantType::school;
  QString tenantId;
  PaymentTransactionType transactionType = PaymentTransactionType::other;
  double amount = 0;  // rupees; sums and comparisons go through whole paise
  PaymentMethodType method = PaymentMethodType::cash;
  PaymentVerificationStatus status = PaymentVerificationStatus::pending;
  QString payerName;
  std::optional<QString> payerUid;
  std::optional<QString> studentId;
  std::optional<QString> feeStructureId;
  std::optional<QString> transactionRef;
  std::optional<QString> receiptNumber;
  std::optional<PaymentGatewayProvider> gatewayProvider;
  std::optional<QString> gatewayOrderId;
  std::optional<QString> gatewayPaymentId;
  std::optional<QString> proofImageUrl;
  std::optional<QString> verifiedBy;
  std::optional<QString> rejectionReason;
  kit::LocalDateTime createdAt;
  std::optional<kit::LocalDateTime> verifiedAt;

  struct Changes {
    std::optional<QString> receiptNumber;
    std::optional<QString> rejectionReason;
    std::optional<PaymentVerificationStatus> status;
    std::optional<kit::LocalDateTime> verifiedAt;
    std::optional<QString> verifiedBy;
  };
  // Each given value replaces its field; nothing else changes.
  PaymentTransaction copyWith(const Changes& changes) const;

  // All 20 keys, nulls included; "createdAt" is the record's own time.
  cloud::Map toFirestore() const;
  // Without "createdAt" the record takes the moment of reading.
  static PaymentTransaction fromFirestore(const QString& id, const cloud::Map& data);
  bool operator==(const PaymentTransaction&) const = default;
};

struct GatewayConfig {
  QString id;
  PaymentTenantType tenantType = PaymentTenantType::school;
  QString tenantId;
  PaymentGatewayProvider provider = PaymentGatewayProvider::none;
  std::optional<QString> keyId;
  // Write-only: a secret typed into the form on its way to the server. It is never stored in the
  // document, and a read record never holds one.
  std::optional<QString> keySecret;
  std::optional<QString> merchantId;
  bool isEnabled = false;
  bool isDemoMode = true;
  // The server holds a secret for this gateway ("keySecretSet", or a secret of an older document).
  bool keySecretSet = false;

  // Never a secret: "keySecret" is not written (the store hands a new one to the server).
  cloud::Map toFirestore() const;
  static GatewayConfig fromFirestore(const QString& id, const cloud::Map& data);
  bool operator==(const GatewayConfig&) const = default;
};
