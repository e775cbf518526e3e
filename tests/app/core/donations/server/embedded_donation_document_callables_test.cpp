// The embedded server's side of getting a donation's documents back, called as a signed-out donor's
// client calls it: one-time codes that only the server knows, spent once, short-lived, and a verification
// answer that names no contact.
#include "core/donations/donation_firestore_service.h"
#include "core/donations/donor_copy.h"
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

// Each test talks to the device's embedded server, `cloudApp`, from two sides. storeDonation and
// lastCode work on the server's side, writing donations and reading the outbox as the donor would
// read the message; check and refusalOf call in from outside. A donation has to be stored before a
// code can be asked for by its receipt, because the receipt number comes out of the stored
// document.
class EmbeddedDonationDocumentTest : public AppTestDevice {
 protected:
  CloudFunctionsService& functions() { return container->read(cloudFunctionsServiceProvider); }

  // Records a donation as the server does and gives its receipt number.
  QString storeDonation(const QString& mobile, const QString& email, bool showPublicly = true,
                        kit::LocalDateTime when = kit::LocalDateTime(2026, 3, 5),
                        DonationStatus status = DonationStatus::completed, const QString& ngoId = "ngo_001") {
    DonationRecord d;
    d.ngoId = ngoId;
    d.donorName = "Meera Joshi";
    d.donorMobile = mobile;
    d.donorEmail = email;
    d.city = "Udaipur";
    d.amount = 1500;
    d.purpose = "Library books";
    d.showPublicly = showPublicly;
    d.donatedAt = when;
    d.status = status;
    DonationFirestoreService donations(cloudApp->serverFirestore());
    // The record filled above carries no receipt number. It is read back from the stored document,
    // whose path is made of the NGO and the id saveDonation gives, so the save has to be awaited
    // first.
    const QString id = await(donations.saveDonation(d));
    return await(cloudApp->serverFirestore().doc("ngos/" + ngoId + "/donations/" + id).get())
        .data()
        .value("receiptNumber")
        .toString();
  }

  // Keeps the order of the answer, so comparing the result with a list checks the order of the
  // donations as well as which ones are there.
  static QStringList receiptsOf(const QVariantMap& answer) {
    QStringList out;
    for (const DonationRecord& d : donor_copy::donationsOf(answer)) out << d.receiptNumber;
    return out;
  }

  // The code of the last message of the NGO's outbox, and the message.
  std::pair<QString, OutboxMessage> lastCode() {
    // Only the outbox of ngo_001 is read. With nothing sent, both the code and the message come
    // back empty, which an assertion on the code's size of six tells apart from a real code.
    const QList<OutboxMessage> sent = MessageOutbox::of(*cloudApp).ngoMessages("ngo_001");
    if (sent.isEmpty()) return {};
    // Takes the first six digits that stand alone. The word boundaries keep longer numbers out: a
    // mobile such as 9876543210 in the text gives no match. Without any match captured(1) is an
    // empty string.
    const QRegularExpressionMatch m = QRegularExpression("\\b(\\d{6})\\b").match(sent.back().body);
    return {m.captured(1), sent.back()};
  }

  // Goes through the client's service, which turns a refusal by the server into success false. So
  // false stands for a wrong, spent or expired code and also for a request the server would not
  // take; refusalOf gives the reason.
  bool check(const QString& contact, const QString& code) {
    return await(functions().verifyDonationOtp(contact, code)).value("success").toBool();
  }

  // What the callable itself answers, refusals included.
  QString refusalOf(const QString& name, const cloud::Map& request) {
    // Calls the callable by name instead of through the client's service, which would fold the
    // refusal into an ordinary answer. The options send no identity, so the server sees a
    // signed-out caller. A call that goes through gives "answered", which equals no refusal code
    // and so fails the comparison.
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
  // The capture starts before the code is asked for, so the lines logged while sending are covered
  // as well as those logged while checking.
  LogCapture log(AppLogger::instance());
  // No contact is given, only the receipt: the server has to look up the mobile itself.
  const QVariantMap sent = await(functions().sendDonationOtp(std::nullopt, "sms", receipt));
  EXPECT_EQ(sent.value("success"), true);
  EXPECT_EQ(sent.value("channel"), "sms");
  EXPECT_EQ(sent.value("contact"), "••••••3210");  // the answer spells the contact only masked

  const auto [code, message] = lastCode();
  ASSERT_EQ(code.size(), 6) << message.body.toStdString();
  EXPECT_EQ(message.channels, QStringList{"sms"});
  ASSERT_EQ(message.recipients.size(), 1);
  EXPECT_EQ(message.recipients.front().mobile, "9876543210");
  EXPECT_TRUE(message.recipients.front().email.isEmpty());

  // The server keeps no readable code: not in its own record, not in any log line.
  const std::vector<cloud::ServerStore::Record> kept =
      cloudApp->serverStore()->list("donation_download_codes", "ngos/ngo_001");
  // Exactly one record is kept for one code. Its fields are then searched for the code, and its id
  // for the mobile, since an id can give a contact away just as a field can.
  ASSERT_EQ(kept.size(), 1);
  for (const auto& [key, value] : kept.front().data)
    EXPECT_FALSE(value.toString().contains(code)) << key.toStdString();
  EXPECT_FALSE(kept.front().id.contains("9876543210"));
  EXPECT_FALSE(log.contains(code));

  // A wrong code has to be well formed and still differ from the real one, which could itself be
  // 000000; in that case 000001 is taken.
  const QString wrong = code == "000000" ? "000001" : "000000";
  // The order matters. Both refused tries come before the right one, which shows that a failed try
  // does not spend the code; only the successful check does, and the same call repeated is then
  // refused.
  EXPECT_FALSE(check("9876543210", wrong));
  EXPECT_FALSE(check("9876543211", code));  // another contact's code
  EXPECT_TRUE(check("9876543210", code));
  EXPECT_FALSE(check("9876543210", code));  // spent
  EXPECT_FALSE(log.contains(code));
}

TEST_F(EmbeddedDonationDocumentTest, ARightCodeIsRefusedAfterTenMinutesOrFiveWrongTries) {
  kit::ScopedFakeClock time;
  // The clock counts microseconds, hence milliseconds times 1000. It starts at the present and
  // from here on moves only when the test advances it.
  time.clock.setNowMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
  ASSERT_EQ(await(functions().sendDonationOtp(QString("meera@example.in"), "email")).value("success"), true);
  const QString late = lastCode().first;
  // One second past the limit: 601 seconds after sending, against 600 allowed. The code itself is
  // right, so its age alone explains the refusal.
  time.clock.advance(std::chrono::minutes(10) + std::chrono::seconds(1));
  EXPECT_FALSE(check("meera@example.in", late));

  ASSERT_EQ(await(functions().sendDonationOtp(QString("meera@example.in"), "email")).value("success"), true);
  const QString code = lastCode().first;
  const QString wrong = code == "000000" ? "000001" : "000000";
  // The clock stands still during these tries, so the code is not too old. Five wrong tries use it
  // up, and the sixth try is refused although it brings the right code.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(check("meera@example.in", wrong));
  EXPECT_FALSE(check("meera@example.in", code));

  // A new code replaces the old one and is still good within its ten minutes.
  ASSERT_EQ(await(functions().sendDonationOtp(QString("meera@example.in"), "email")).value("success"), true);
  const QString fresh = lastCode().first;
  time.clock.advance(std::chrono::minutes(9));
  // Passing here also shows that the five wrong tries counted against the old code are not carried
  // over to its successor.
  EXPECT_TRUE(check("meera@example.in", fresh));
}

TEST_F(EmbeddedDonationDocumentTest, EmptyOrOverLongTextsAreRefusedAndNothingIsSentOrKept) {
  // A donation with neither mobile nor e-mail still gets a receipt number. The table needs such a
  // receipt to get past the look-up and reach failed-precondition instead of not-found.
  const QString receipt = storeDonation("", "");
  // 300 digits, so the text is neither empty nor made of odd characters, and its length is what
  // gets it refused.
  const QString tooLong(300, QChar('9'));
  // Each row breaks one rule and leaves the rest of its request plausible, so the refusal code
  // points at that rule. The listMyDonations row has a proper NGO id and fails only because the
  // call carries no identity.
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
      // The donation holds no contact: no code goes anywhere.
      {"sendDonationOtp", {{"channel", "sms"}, {"receiptNumber", receipt}}, "failed-precondition"},
      {"verifyDonationOtp", {{"receiptNumber", ""}, {"otp", "123456"}}, "invalid-argument"},
      {"listMyDonations", {{"ngoId", "ngo_001"}}, "unauthenticated"},
      {"verifyDonationOtp", {{"contact", ""}, {"otp", "123456"}}, "invalid-argument"},
      {"verifyDonationOtp", {{"contact", "9876543210"}, {"otp", ""}}, "invalid-argument"},
      {"verifyDonationOtp", {{"contact", "9876543210"}, {"otp", tooLong}}, "invalid-argument"},
      {"verifyCertificate", {{"receiptNumber", ""}, {"qrPayload", ""}}, "invalid-argument"},
      {"verifyCertificate", {{"receiptNumber", tooLong}, {"qrPayload", ""}}, "invalid-argument"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The same callable name stands in several rows, so the row's index is put into the trace to
    // tell them apart.
    SCOPED_TRACE(std::string(c.name) + " case " + std::to_string(i));
    EXPECT_EQ(refusalOf(c.name, c.request), c.refusal);
  }
  // Checked after all the refused calls together: one of them queuing a message or keeping a code
  // record for ngo_001 would show up here.
  EXPECT_TRUE(MessageOutbox::of(*cloudApp).ngoMessages("ngo_001").isEmpty());
  EXPECT_TRUE(cloudApp->serverStore()->list("donation_download_codes", "ngos/ngo_001").empty());
  // The client reads a refused check as a wrong code and a refused look-up as an unknown certificate.
  EXPECT_EQ(await(functions().verifyDonationOtp("", "123456")).value("success"), false);
  // The receipt exists, but no code was ever kept for it, so any six digits fail.
  EXPECT_EQ(await(functions().verifyReceiptOtp(receipt, "123456")).value("success"), false);
  // A refused look-up gives valid false and nothing else. A well-formed but unknown receipt also
  // brings the message "Certificate not found", as the next test shows.
  EXPECT_EQ(await(functions().verifyCertificate(QString(""), QString(""))), (QVariantMap{{"valid", false}}));
}

TEST_F(EmbeddedDonationDocumentTest, ACertificateIsFoundByReceiptOrPrintedTextAndNamesNoContact) {
  const QString shown = storeDonation("9876543210", "meera@example.in");
  const QString hidden = storeDonation("9000000001", "anon@example.in", false);
  // The printed text is built from the receipt and the NGO id of the hidden donation, so the
  // look-up by text below has to find that one and not the shown one.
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
  // This donation was stored with showPublicly false, so the donor's name is replaced; the shown
  // donation above answers with "Meera Joshi" as stored.
  EXPECT_EQ(byText.value("donorName").toString(), "Anonymous Donor");
  // Values are searched under whatever key they stand, so a contact added to the answer under a
  // new name fails here too.
  for (const QVariantMap& answer : {byReceipt, byText}) {
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
      const QString v = it.value().toString();
      EXPECT_FALSE(v.contains("@") || v.contains("9876543210") || v.contains("9000000001")) << it.key().toStdString();
    }
  }
  EXPECT_EQ(await(functions().verifyCertificate(QString("DON-2026-999999"), QString(""))),
            (QVariantMap{{"valid", false}, {"message", "Certificate not found"}}));
}

TEST_F(EmbeddedDonationDocumentTest, ARightCodeAnswersWithThatContactsDonationsOnly) {
  // The four donations overlap on purpose: `pending` holds both the mobile and the e-mail, `older`
  // and `otherNgo` only the mobile, and `someoneElse` the same e-mail with a mobile one digit off.
  // Each contact therefore opens a different set, with `pending` in both.
  const QString older = storeDonation("9876543210", "", true, kit::LocalDateTime(2026, 1, 2));
  const QString pending = storeDonation("9876543210", "meera@example.in", false, kit::LocalDateTime(2026, 2, 9),
                                        DonationStatus::pending);
  const QString otherNgo = storeDonation("9876543210", "", true, kit::LocalDateTime(2026, 2, 1),
                                         DonationStatus::completed, "ngo_002");
  const QString someoneElse = storeDonation("9876543211", "meera@example.in", true, kit::LocalDateTime(2026, 2, 10));

  ASSERT_EQ(await(functions().sendDonationOtp(QString("9876543210"), "sms")).value("success"), true);
  const QString code = lastCode().first;
  const QString wrong = code == "000000" ? "000001" : "000000";
  const QVariantMap refused = await(functions().verifyDonationOtp("9876543210", wrong));
  EXPECT_EQ(refused.value("success"), false);
  EXPECT_FALSE(refused.contains("donations"));  // nothing without the right code

  // That mobile's donations of any status and NGO, newest first; never another mobile's.
  const QVariantMap answer = await(functions().verifyDonationOtp("9876543210", code));
  ASSERT_EQ(answer.value("success"), true);
  // Newest first by donation date: 9 February, 1 February, 2 January. The order of storing was
  // different, so it cannot pass for the sorted one.
  EXPECT_EQ(receiptsOf(answer), (QStringList{pending, otherNgo, older}));
  EXPECT_FALSE(receiptsOf(answer).contains(someoneElse));
  const QList<DonationRecord> copies = donor_copy::donationsOf(answer);
  EXPECT_EQ(copies.front().donatedAt, kit::LocalDateTime(2026, 2, 9));
  EXPECT_EQ(copies.front().status, DonationStatus::pending);
  EXPECT_EQ(copies.front().amount, 1500.0);

  // A code sent to the e-mail opens the e-mail's donations, not the mobile's.
  ASSERT_EQ(await(functions().sendDonationOtp(QString("meera@example.in"), "email")).value("success"), true);
  // 10 February comes before 9 February. The two donations stored without an e-mail stay out,
  // though one donor's mobile links them to `pending`.
  EXPECT_EQ(receiptsOf(await(functions().verifyDonationOtp("meera@example.in", lastCode().first))),
            (QStringList{someoneElse, pending}));
}

TEST_F(EmbeddedDonationDocumentTest, AReceiptWithoutMobileSendsToItsEmailAndIsCheckedByItsReceipt) {
  const QString receipt = storeDonation("", "meera@example.in");
  // A real receipt with a contact of its own, so that checking the code against it fails because
  // the code belongs elsewhere, not because the receipt is unknown.
  const QString another = storeDonation("9876543299", "", true, kit::LocalDateTime(2026, 3, 6));
  const QVariantMap sent = await(functions().sendDonationOtp(std::nullopt, "sms", receipt));
  EXPECT_EQ(sent.value("success"), true);
  // The channel asked for is "sms", but without a stored mobile the server falls back to the
  // e-mail and the answer names the channel really used.
  EXPECT_EQ(sent.value("channel"), "email");
  // The first letter and the domain stay readable. Three dots stand for the four letters "eera",
  // so the mask does not give the length of the name away.
  EXPECT_EQ(sent.value("contact"), "m•••@example.in");
  const auto [code, message] = lastCode();
  ASSERT_EQ(code.size(), 6);
  EXPECT_EQ(message.channels, QStringList{"email"});
  EXPECT_EQ(message.recipients.front().email, "meera@example.in");

  EXPECT_EQ(await(functions().verifyReceiptOtp(another, code)).value("success"), false);  // not that receipt's code
  const QVariantMap answer = await(functions().verifyReceiptOtp(receipt, code));
  ASSERT_EQ(answer.value("success"), true);
  EXPECT_EQ(receiptsOf(answer), QStringList{receipt});
  EXPECT_EQ(await(functions().verifyReceiptOtp(receipt, code)).value("success"), false);  // spent

  // An unknown receipt is told apart from a code that could not be sent.
  EXPECT_EQ(await(functions().sendDonationOtp(std::nullopt, "sms", QString("DON-2026-999999"))),
            (QVariantMap{{"success", false}, {"notFound", true}}));
}

TEST_F(EmbeddedDonationDocumentTest, MyDonationsAreMatchedByTheAccountNeverByTheRequest) {
  // Only the first two donations are to be found by e-mail. Each of the next four misses by one
  // thing: its status, its NGO, the spelling of the e-mail, or the e-mail itself. The last one, in
  // `byMobile`, can be reached through its mobile alone.
  const QString mine = storeDonation("", "asha@example.in", true, kit::LocalDateTime(2026, 1, 5));
  const QString mineNewer = storeDonation("9876500000", "asha@example.in", false, kit::LocalDateTime(2026, 2, 5));
  storeDonation("", "asha@example.in", true, kit::LocalDateTime(2026, 2, 6), DonationStatus::pending);
  storeDonation("", "asha@example.in", true, kit::LocalDateTime(2026, 2, 7), DonationStatus::completed, "ngo_002");
  storeDonation("", "Asha@example.in", true, kit::LocalDateTime(2026, 2, 8));   // another spelling
  storeDonation("", "other@example.in", true, kit::LocalDateTime(2026, 2, 9));  // the same name, another donor
  const QString byMobile = storeDonation("9876512345", "", true, kit::LocalDateTime(2026, 3, 1));
  await(cloudApp->serverFirestore()
            .doc("ngos/ngo_001")
            .set(cloud::Map{{"name", "Dornavi Trust Udaipur"}}));

  const QString uid = signInAs("publicUser", "asha@example.in");
  // The profile names a mobile its owner typed: it proves nothing and links nothing.
  await(cloudApp->serverFirestore().doc("users/" + uid).set(cloud::Map{{"mobile", "9876512345"}}, cloud::SetOptions::merged()));
  QVariantMap answer = await(functions().listMyDonations("ngo_001"));
  // Newest first, 5 February before 5 January. Unlike the answer to a one-time code, this list
  // leaves out the pending donation and keeps to the NGO asked for.
  EXPECT_EQ(receiptsOf(answer), (QStringList{mineNewer, mine}));
  EXPECT_EQ(answer.value("ngoName"), "Dornavi Trust Udaipur");

  // A request that names someone else's contact changes nothing.
  const cloud::Map asking{{"ngoId", "ngo_001"}, {"email", "other@example.in"}, {"mobile", "9876512345"}};
  // Called directly because the client's method takes only the NGO id and could not send the extra
  // contact fields. The signed-in identity goes along, and it alone decides the match.
  const cloud::Map direct = await(cloudApp->functions().call("listMyDonations", asking));
  EXPECT_EQ(receiptsOf(direct.toVariantMap()), (QStringList{mineNewer, mine}));

  // A mobile an administrator recorded on the account links its donations too.
  await(cloudApp->serverFirestore().doc("users/" + uid).set(cloud::Map{{"createdByUid", "principal_1"}}, cloud::SetOptions::merged()));
  answer = await(functions().listMyDonations("ngo_001"));
  // The mobile on the profile is the same as before; only createdByUid was merged in. That field
  // turns the typed number into a recorded one and brings in the donation of 1 March.
  EXPECT_EQ(receiptsOf(answer), (QStringList{byMobile, mineNewer, mine}));
  EXPECT_EQ(receiptsOf(await(functions().listMyDonations("ngo_002"))).size(), 1);
}

}  // namespace
