// The embedded server's side of getting a donation's documents back, called as a signed-out donor's
// client calls it: one-time codes that only the server knows, spent once, short-lived, and a verification
// answer that names no contact.
#include "core/donations/donation_firestore_service.h"
#include "core/functions/cloud_functions_service.h"
#include "core/logging/app_logger.h"
#include "core/messaging/server/message_outbox.h"

#include "cloud/embedded/server_store.h"
#include "kit/clock.h"
#include "support/app_test_device.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using namespace lumora::test;

class EmbeddedDonationDocumentTest : public AppTestDevice {
 protected:
  CloudFunctionsService& functions() { return container->read(cloudFunctionsServiceProvider); }

  // Records a donation as the server does and gives its receipt number.
  QString storeDonation(const QString& mobile, const QString& email, bool showPublicly = true) {
    DonationRecord d;
    d.donorName = "Meera Joshi";
    d.donorMobile = mobile;
    d.donorEmail = email;
    d.city = "Udaipur";
    d.amount = 1500;
    d.purpose = "Library books";
    d.showPublicly = showPublicly;
    DonationFirestoreService donations(cloudApp->serverFirestore());
    const QString id = await(donations.saveDonation(d));
    return await(cloudApp->serverFirestore().doc("ngos/ngo_001/donations/" + id).get())
        .data()
        .value("receiptNumber")
        .toString();
  }

  // The code of the last message of the NGO's outbox, and the message.
  std::pair<QString, OutboxMessage> lastCode() {
    const QList<OutboxMessage> sent = MessageOutbox::of(*cloudApp).ngoMessages("ngo_001");
    if (sent.isEmpty()) return {};
    const QRegularExpressionMatch m = QRegularExpression("\\b(\\d{6})\\b").match(sent.back().body);
    return {m.captured(1), sent.back()};
  }

  bool check(const QString& contact, const QString& code) {
    return await(functions().verifyDonationOtp(contact, code)).value("success").toBool();
  }

  // What the callable itself answers, refusals included.
  QString refusalOf(const QString& name, const cloud::Map& request) {
    try {
      await(cloudApp->functions().call(name, request, cloud::CallOptions{.withIdentity = false}));
      return "answered";
    } catch (const cloud::CloudException& e) {
      return e.code();
    }
  }
};

TEST_F(EmbeddedDonationDocumentTest, AReceiptsCodeGoesToItsStoredMobileAndOpensOnce) {
  const QString receipt = storeDonation("9876543210", "meera@example.in");
  LogCapture log(AppLogger::instance());
  const QVariantMap sent = await(functions().sendDonationOtp(std::nullopt, "sms", receipt));
  EXPECT_EQ(sent.value("success"), true);
  EXPECT_FALSE(sent.contains("contact"));  // the answer spells no contact

  const auto [code, message] = lastCode();
  ASSERT_EQ(code.size(), 6) << message.body.toStdString();
  EXPECT_EQ(message.channels, QStringList{"sms"});
  ASSERT_EQ(message.recipients.size(), 1);
  EXPECT_EQ(message.recipients.front().mobile, "9876543210");
  EXPECT_TRUE(message.recipients.front().email.isEmpty());

  // The server keeps no readable code: not in its own record, not in any log line.
  const std::vector<cloud::ServerStore::Record> kept =
      cloudApp->serverStore()->list("donation_download_codes", "ngos/ngo_001");
  ASSERT_EQ(kept.size(), 1);
  for (const auto& [key, value] : kept.front().data)
    EXPECT_FALSE(value.toString().contains(code)) << key.toStdString();
  EXPECT_FALSE(kept.front().id.contains("9876543210"));
  EXPECT_FALSE(log.contains(code));

  const QString wrong = code == "000000" ? "000001" : "000000";
  EXPECT_FALSE(check("9876543210", wrong));
  EXPECT_FALSE(check("9876543211", code));  // another contact's code
  EXPECT_TRUE(check("9876543210", code));
  EXPECT_FALSE(check("9876543210", code));  // spent
  EXPECT_FALSE(log.contains(code));
}

TEST_F(EmbeddedDonationDocumentTest, ARightCodeIsRefusedAfterTenMinutesOrFiveWrongTries) {
  kit::ScopedFakeClock time;
  time.clock.setNowMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
  ASSERT_EQ(await(functions().sendDonationOtp(QString("meera@example.in"), "email")).value("success"), true);
  const QString late = lastCode().first;
  time.clock.advance(std::chrono::minutes(10) + std::chrono::seconds(1));
  EXPECT_FALSE(check("meera@example.in", late));

  ASSERT_EQ(await(functions().sendDonationOtp(QString("meera@example.in"), "email")).value("success"), true);
  const QString code = lastCode().first;
  const QString wrong = code == "000000" ? "000001" : "000000";
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(check("meera@example.in", wrong));
  EXPECT_FALSE(check("meera@example.in", code));

  // A new code replaces the old one and is still good within its ten minutes.
  ASSERT_EQ(await(functions().sendDonationOtp(QString("meera@example.in"), "email")).value("success"), true);
  const QString fresh = lastCode().first;
  time.clock.advance(std::chrono::minutes(9));
  EXPECT_TRUE(check("meera@example.in", fresh));
}

TEST_F(EmbeddedDonationDocumentTest, EmptyOrOverLongTextsAreRefusedAndNothingIsSentOrKept) {
  const QString receipt = storeDonation("", "meera@example.in");
  const QString tooLong(300, QChar('9'));
  const struct {
    const char* name;
    cloud::Map request;
    const char* refusal;
  } cases[] = {
      {"sendDonationOtp", {{"contact", ""}, {"channel", "sms"}}, "invalid-argument"},
      {"sendDonationOtp", {{"contact", tooLong}, {"channel", "sms"}}, "invalid-argument"},
      {"sendDonationOtp", {{"contact", "9876543210"}, {"channel", "fax"}}, "invalid-argument"},
      {"sendDonationOtp", {{"channel", "sms"}, {"receiptNumber", ""}}, "invalid-argument"},
      {"sendDonationOtp", {{"channel", "sms"}, {"receiptNumber", tooLong}}, "invalid-argument"},
      {"sendDonationOtp", {{"channel", "sms"}, {"receiptNumber", "DON-2026-999999"}}, "not-found"},
      // The donation has no mobile: no code goes anywhere else.
      {"sendDonationOtp", {{"channel", "sms"}, {"receiptNumber", receipt}}, "failed-precondition"},
      {"verifyDonationOtp", {{"contact", ""}, {"otp", "123456"}}, "invalid-argument"},
      {"verifyDonationOtp", {{"contact", "9876543210"}, {"otp", ""}}, "invalid-argument"},
      {"verifyDonationOtp", {{"contact", "9876543210"}, {"otp", tooLong}}, "invalid-argument"},
      {"verifyCertificate", {{"receiptNumber", ""}, {"qrPayload", ""}}, "invalid-argument"},
      {"verifyCertificate", {{"receiptNumber", tooLong}, {"qrPayload", ""}}, "invalid-argument"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(std::string(c.name) + " case " + std::to_string(i));
    EXPECT_EQ(refusalOf(c.name, c.request), c.refusal);
  }
  EXPECT_TRUE(MessageOutbox::of(*cloudApp).ngoMessages("ngo_001").isEmpty());
  EXPECT_TRUE(cloudApp->serverStore()->list("donation_download_codes", "ngos/ngo_001").empty());
  // The client reads a refused check as a wrong code and a refused look-up as an unknown certificate.
  EXPECT_EQ(await(functions().verifyDonationOtp("", "123456")).value("success"), false);
  EXPECT_EQ(await(functions().verifyCertificate(QString(""), QString(""))), (QVariantMap{{"valid", false}}));
}

TEST_F(EmbeddedDonationDocumentTest, ACertificateIsFoundByReceiptOrPrintedTextAndNamesNoContact) {
  const QString shown = storeDonation("9876543210", "meera@example.in");
  const QString hidden = storeDonation("9000000001", "anon@example.in", false);
  const QString printed = DonationFirestoreService::generateQrCode(hidden, "ngo_001");

  const QVariantMap byReceipt = await(functions().verifyCertificate(shown, QString("")));
  EXPECT_EQ(byReceipt.value("valid"), true);
  EXPECT_EQ(byReceipt.value("donorName").toString(), "Meera Joshi");
  EXPECT_EQ(byReceipt.value("amount").toDouble(), 1500.0);
  EXPECT_EQ(byReceipt.value("city").toString(), "Udaipur");
  EXPECT_EQ(byReceipt.value("purpose").toString(), "Library books");
  EXPECT_EQ(byReceipt.value("receiptNumber").toString(), shown);
  EXPECT_FALSE(byReceipt.value("ngoName").toString().isEmpty());

  const QVariantMap byText = await(functions().verifyCertificate(QString(""), printed));
  EXPECT_EQ(byText.value("valid"), true);
  EXPECT_EQ(byText.value("receiptNumber").toString(), hidden);
  EXPECT_EQ(byText.value("qrVerificationCode").toString(), printed);
  EXPECT_EQ(byText.value("donorName").toString(), "Anonymous Donor");
  for (const QVariantMap& answer : {byReceipt, byText}) {
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
      const QString v = it.value().toString();
      EXPECT_FALSE(v.contains("@") || v.contains("9876543210") || v.contains("9000000001")) << it.key().toStdString();
    }
  }
  EXPECT_EQ(await(functions().verifyCertificate(QString("DON-2026-999999"), QString(""))),
            (QVariantMap{{"valid", false}, {"message", "Certificate not found"}}));
}

}  // namespace
