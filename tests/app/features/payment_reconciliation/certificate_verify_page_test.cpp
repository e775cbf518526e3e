// The certificate verification page as the route table builds it, against the embedded server or a server
// that answers as the test says.
#include "core/donations/donation_firestore_service.h"
#include "features/payment_reconciliation/payment_reconciliation_screens.h"
#include "features/payment_reconciliation/presentation/pages/certificate_verify_page.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/text_field.h"

#include "cloud/functions.h"
#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/screens_router.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

using namespace lumora::test;

// Opens the certificate page through a router, lets it ask the verifyCertificate function, and
// reads the verdict and its details from named widgets. The answer comes either from a handler the
// test registers or from the embedded server over a stored donation. Order matters: a receipt in
// the route starts a check at once, so the handler must be registered before the page opens, and
// settle must run before anything is read. Requests that answerWith catches gather in one list for
// the whole test.
class CertificateVerifyPageTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    AppLocale::setHindi(false);  // the verdicts are read in English
  }
  // The window shows the router's view, so it is destroyed before the router, and draining events
  // lets deferred deletions finish. The language setting is static and outlives the test, so Hindi
  // is put back.
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  // Can be called repeatedly in one test: the old window and router are taken down first, so
  // nothing typed or shown earlier carries over. Gives null if the route leads to another page.
  CertificateVerifyPage* open(const QString& location, QSize size = {1280, 720}) {
    window.reset();
    router.reset();
    drainEvents();
    router = screensRouter(paymentReconciliationScreens(), container);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push(location);
    drainEvents();
    return qobject_cast<CertificateVerifyPage*>(router->currentPage());
  }
  // The server answers every check with `answer` and keeps the requests.
  void answerWith(const cloud::Map& answer) {
    // Registering the same name again replaces the previous answer, which lets a test change the
    // answer under an open page. The answer is captured by value because the handler outlives this
    // call.
    cloudApp->functions().registerHandler(
        "verifyCertificate", [this, answer](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          requests << data.toMap();
          co_return answer;
        });
  }
  QString textOf(QWidget* page, const QString& name) {
    auto* text = page->findChild<AppText*>(name);
    return text ? text->biText().text() : QString("<none>");
  }
  void settle(CertificateVerifyPage* page) {
    // A result from an earlier check may still be on the page after a second press, so running()
    // has to be false as well. A timeout is not reported here; it shows up as a failed check in
    // the caller.
    spinUntil([page] { return !page->running() && page->findChild<QWidget*>("verifyResult"); }, 30000);
    drainEvents();
  }
  void press(CertificateVerifyPage* page) {
    page->findChild<AppButton*>("verifyButton")->button()->click();
    settle(page);
  }

  QList<cloud::Map> requests;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

// No press is made here, so the single request must come from the receipt in the route.
TEST_F(CertificateVerifyPageTest, TheRoutesReceiptIsFilledAndCheckedWithoutAPress) {
  answerWith({{"valid", true}, {"ngoName", "Veltaro Foundation"}, {"donorName", "Meera Joshi"}, {"amount", 1500},
              {"purpose", "Library"}, {"receiptNumber", "DON-2026-004082"}});
  CertificateVerifyPage* page = open("/certificate_verify?receipt=DON-2026-004082");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->findChild<QLineEdit*>("verifyReceipt")->text(), "DON-2026-004082");
  settle(page);
  ASSERT_EQ(requests.size(), 1);
  // The empty QR field is sent as an empty text, not left out of the request.
  EXPECT_EQ(requests.front(), (cloud::Map{{"receiptNumber", "DON-2026-004082"}, {"qrPayload", ""}}));
  EXPECT_EQ(textOf(page, "verifyVerdict"), "Authentic Certificate");
  EXPECT_EQ(textOf(page, "verifyAmountValue"), "₹1500.00");
  EXPECT_EQ(textOf(page, "verifyDonorValue"), "Meera Joshi");
  // The answer carries neither a city nor a QR code, and the page must leave both out instead of
  // showing them blank.
  EXPECT_FALSE(page->findChild<QWidget*>("verifyCity"));
  EXPECT_FALSE(page->findChild<QWidget*>("verifyQr"));
}

TEST_F(CertificateVerifyPageTest, EachAnswerShowsItsVerdict) {
  const struct {
    const char* label;
    cloud::Map answer;
    const char* verdict;
    const char* line;  // the message, or the City value
  } cases[] = {
      {"not found", {{"valid", false}}, "Not Found", "Certificate not found"},
      {"server message", {{"valid", false}, {"message", "Receipt revoked"}}, "Not Found", "Receipt revoked"},
      {"empty city", {{"valid", true}, {"amount", 250.5}, {"city", ""}}, "Authentic Certificate", "<none>"},
      {"city", {{"valid", true}, {"amount", 250.5}, {"city", "Udaipur"}}, "Authentic Certificate", "Udaipur"},
  };
  // One page serves all four cases, so each press must also clear what the previous answer left:
  // the message of the second case must not survive into the third.
  CertificateVerifyPage* page = open("/certificate_verify");
  ASSERT_TRUE(page);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    answerWith(c.answer);
    press(page);
    EXPECT_EQ(textOf(page, "verifyVerdict"), c.verdict);
    const bool valid = c.answer.value("valid") == cloud::Value(true);
    EXPECT_EQ(textOf(page, valid ? "verifyCityValue" : "verifyMessage"), c.line);
  }
  // Both fields empty still asks the server, with both texts.
  EXPECT_EQ(requests.back(), (cloud::Map{{"receiptNumber", ""}, {"qrPayload", ""}}));
}

TEST_F(CertificateVerifyPageTest, AnUnreachableServerIsNeverAGenuineDocument) {
  cloudApp->functions().registerHandler(
      "verifyCertificate", [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        throw cloud::CloudException("unavailable", "down", 503);
        // Never reached, but a co_return is what makes this lambda a coroutine, so that the
        // exception travels through the task to the caller.
        co_return cloud::Map{};
      });
  CertificateVerifyPage* page = open("/certificate_verify?receipt=DON-2026-000001");
  ASSERT_TRUE(page);
  settle(page);
  EXPECT_EQ(textOf(page, "verifyVerdict"), "Not Found");
  // The verdict is the same as for an unknown receipt; the message alone tells that the check
  // could not be made.
  EXPECT_EQ(textOf(page, "verifyMessage"), "Verification unavailable");
}

TEST_F(CertificateVerifyPageTest, TheEmbeddedServerNamesAnAnonymousDonorAndShowsThePrintedCode) {
  DonationRecord d;
  d.donorName = "Meera Joshi";
  d.donorMobile = "9876543210";
  d.city = "Udaipur";
  d.amount = 1500;
  // The record keeps the donor's name, but with this off the answer must hide it while still
  // giving the city.
  d.showPublicly = false;
  const QString id = await(DonationFirestoreService(cloudApp->serverFirestore()).saveDonation(d));
  // The donation was saved without a receipt number, so the one it was given is read back from the
  // stored document.
  const QString receipt =
      await(cloudApp->serverFirestore().doc("ngos/ngo_001/donations/" + id).get()).data().value("receiptNumber").toString();
  CertificateVerifyPage* page = open("/certificate_verify?receipt=" + receipt);
  ASSERT_TRUE(page);
  settle(page);
  EXPECT_EQ(textOf(page, "verifyVerdict"), "Authentic Certificate");
  EXPECT_EQ(textOf(page, "verifyDonorValue"), "Anonymous Donor");
  EXPECT_EQ(textOf(page, "verifyCityValue"), "Udaipur");
  EXPECT_TRUE(page->findChild<QWidget*>("verifyQr"));
}

TEST_F(CertificateVerifyPageTest, ScreenShots) {
  forEachScreenShot([this](const ScreenShot& shot) {
    // Registered anew for each shot, before the page opens, because the previous shot ended with
    // the refusing answer in place.
    answerWith({{"valid", true}, {"ngoName", "Veltaro Foundation"}, {"donorName", "Meera Joshi"}, {"amount", 1500},
                {"purpose", "Library Books"}, {"city", "Udaipur"}, {"receiptNumber", "DON-2026-004082"},
                {"qrVerificationCode", "TESSARO|cert|ngo_001|DON-2026-004082"}});
    CertificateVerifyPage* page = open("/certificate_verify?receipt=DON-2026-004082", shot.windowSize());
    ASSERT_TRUE(page);
    settle(page);
    takeScreenShot(*window, "certificate_verify_valid", shot);
    answerWith({{"valid", false}});
    press(page);
    takeScreenShot(*window, "certificate_verify_refused", shot);
  });
}

}  // namespace
