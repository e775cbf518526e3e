// The payment records read and write by their stored forms: masking, payloads, fallbacks, no secret.
#include "core/l10n/app_locale.h"
#include "features/payment_config/data/payment_config_models.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(PaymentConfigModelsTest, AccountsMaskTheirNumbersAndReadOlderDocuments) {
  // The last four characters stay and each one before them becomes a star: 14 digits give ten
  // stars, 12345 gives one, and four or fewer are left unmasked.
  const struct {
    QString number;
    QString masked;
  } cases[] = {{"12345678901234", "**********1234"}, {"1234", "1234"}, {"12345", "*2345"}, {"", ""}};
  for (const auto& c : cases) {
    PaymentAccount a;
    a.accountNumber = c.number;
    EXPECT_EQ(a.maskedAccountNumber(), c.masked) << c.number.toStdString();
  }
  // An older document kept only the masked number: it is read, and written back as the number.
  const PaymentAccount old = PaymentAccount::fromFirestore("a1", {{"accountNumberMasked", "****5678"}});
  EXPECT_EQ(old.accountNumber, "****5678");
  EXPECT_EQ(old.toFirestore().value("accountNumber").toString(), "****5678");
  EXPECT_FALSE(old.toFirestore().contains("accountNumberMasked"));
  EXPECT_TRUE(old.enabledMethods.isEmpty());
  EXPECT_TRUE(old.isActive);

  // An unknown method is not dropped but read as upi, so {"upi", "x"} gives upi twice.
  const PaymentAccount methods =
      PaymentAccount::fromFirestore("a", {{"enabledMethods", cloud::Array{"upi", "x"}}, {"ngoCategory", "x"}});
  EXPECT_EQ(methods.enabledMethods, (QList<PaymentMethodType>{PaymentMethodType::upi, PaymentMethodType::upi}));
  EXPECT_EQ(methods.ngoCategory, NgoAccountCategory::general);
  // A null category stays unset, while the unknown text above falls back to general.
  EXPECT_EQ(PaymentAccount::fromFirestore("a", {{"ngoCategory", cloud::Value()}}).ngoCategory, std::nullopt);
  EXPECT_TRUE(PaymentAccount::fromFirestore("a", {}).toFirestore().value("ngoCategory").isNull());
  // A number where text belongs is refused, not converted.
  EXPECT_THROW(PaymentAccount::fromFirestore("a", {{"accountNumber", 1234}}), std::invalid_argument);
}

TEST(PaymentConfigModelsTest, QrCodesShowTheirPayloadOrTheirTenantsAddress) {
  // Without a stored upiPayload the address is put together from tenant type, tenant id and
  // purpose.
  PaymentQrCode qr = PaymentQrCode::fromFirestore("q", {{"tenantType", "ngo"}, {"tenantId", "ngo_001"},
                                                        {"purpose", "educationFund"}});
  EXPECT_EQ(qr.displayPayload(), "pay://ngo/ngo_001/educationFund");
  qr.upiPayload = QString();  // typed empty: kept as typed
  EXPECT_EQ(qr.displayPayload(), "");
  // An unrecognised type, here by its capital letter, falls back to staticQr.
  EXPECT_EQ(PaymentQrCode::fromFirestore("q", {{"qrType", "DynamicQr"}}).qrType, QrCodeType::staticQr);
}

TEST(PaymentConfigModelsTest, TransactionsWriteEveryKeyAndTakeTheirFallbacks) {
  // Taken before the read, so that a missing createdAt can be held between two readings of the
  // clock.
  const qint64 before = kit::LocalDateTime::now().toUtcMicros();
  // Unknown words take a fallback instead of failing: cheque becomes cash, done becomes pending,
  // and stripe becomes none. The absent transaction type becomes other.
  const PaymentTransaction bare = PaymentTransaction::fromFirestore(
      "t", {{"method", "cheque"}, {"status", "done"}, {"amount", 500}, {"gatewayProvider", "stripe"}});
  EXPECT_EQ(bare.method, PaymentMethodType::cash);
  EXPECT_EQ(bare.status, PaymentVerificationStatus::pending);
  EXPECT_EQ(bare.transactionType, PaymentTransactionType::other);
  EXPECT_EQ(bare.gatewayProvider, PaymentGatewayProvider::none);
  EXPECT_GE(bare.createdAt.toUtcMicros(), before);  // read at the moment of reading
  EXPECT_LE(bare.createdAt.toUtcMicros(), kit::LocalDateTime::now().toUtcMicros());
  const cloud::Map written = bare.toFirestore();
  // All 20 keys are written even for this nearly empty record. A new stored field changes the
  // count.
  EXPECT_EQ(written.size(), 20);
  EXPECT_EQ(written.value("amount").type(), cloud::Value::Type::Double);  // 500 is written 500.0
  EXPECT_EQ(written.value("amount").toDouble(), 500.0);
  const PaymentTransaction none = PaymentTransaction::fromFirestore("t", {});
  // An absent gateway stays unset, unlike the unknown "stripe" above, which became none.
  EXPECT_EQ(none.gatewayProvider, std::nullopt);
  EXPECT_TRUE(none.toFirestore().value("gatewayProvider").isNull());
  EXPECT_TRUE(none.toFirestore().value("verifiedAt").isNull());

  PaymentTransaction full = none;
  full.verifiedAt = kit::LocalDateTime(2025, 4, 5, 9, 7);
  full.receiptNumber = "RCP-1";
  full.gatewayProvider = PaymentGatewayProvider::phonePe;
  // Writing and reading back must give an equal record. The id is passed in again beside the map,
  // and createdAt comes from the map this time, not from the clock.
  EXPECT_EQ(PaymentTransaction::fromFirestore("t", full.toFirestore()), full);
  // Only the fields set in Changes are replaced; the receipt number is carried over from full.
  PaymentTransaction::Changes change;
  change.status = PaymentVerificationStatus::rejected;
  const PaymentTransaction copy = full.copyWith(change);
  EXPECT_EQ(copy.status, PaymentVerificationStatus::rejected);
  EXPECT_EQ(copy.receiptNumber, "RCP-1");
}

TEST(PaymentConfigModelsTest, GatewaysNeverWriteASecretAndReadWhetherOneIsSet) {
  GatewayConfig g;
  g.provider = PaymentGatewayProvider::razorpay;
  // The secret is held in memory here, yet toFirestore() must leave the key out altogether.
  g.keySecret = "sk_live_123";
  EXPECT_FALSE(g.toFirestore().contains("keySecret"));
  // An empty document reads as a gateway that is switched off, in demo mode and without a secret.
  const GatewayConfig bare = GatewayConfig::fromFirestore("g", {});
  EXPECT_FALSE(bare.isEnabled);
  EXPECT_TRUE(bare.isDemoMode);
  EXPECT_FALSE(bare.keySecretSet);
  EXPECT_TRUE(GatewayConfig::fromFirestore("g", {{"keySecretSet", true}}).keySecretSet);
  // An older document with the secret itself counts as set; the record never holds the secret.
  const GatewayConfig legacy = GatewayConfig::fromFirestore("g", {{"keySecret", "sk_old"}});
  EXPECT_TRUE(legacy.keySecretSet);
  EXPECT_EQ(legacy.keySecret, std::nullopt);
}

TEST(PaymentConfigModelsTest, HindiLabelsDoNotFollowTheLanguage) {
  // The language is shared by the whole process, so it is remembered here and put back after the
  // loop. EXPECT does not leave the test, so a wrong label still lets that happen.
  const bool wasHindi = AppLocale::isHindi();
  // labelHi() must give the same Hindi text under both settings.
  for (bool hindi : {true, false}) {
    AppLocale::setHindi(hindi);
    EXPECT_EQ(QrPaymentPurposeX::labelHi(QrPaymentPurpose::annualFunction), "वार्षिकोत्सव");
    EXPECT_EQ(NgoAccountCategoryX::labelHi(NgoAccountCategory::csr), "CSR दान");
    EXPECT_EQ(QrCodeTypeX::labelHi(QrCodeType::staticQr), "स्थिर QR");
  }
  AppLocale::setHindi(wasHindi);
  EXPECT_EQ(PaymentGatewayProviderX::label(PaymentGatewayProvider::phonePe), "PhonePe Business");
  EXPECT_EQ(PaymentMethodTypeX::labelHi(PaymentMethodType::onlineGateway), "ऑनलाइन गेटवे");
}

}  // namespace
