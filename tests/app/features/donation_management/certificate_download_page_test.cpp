// The certificate download page as the route table builds it, used by a donor who is not signed in, against
// the embedded server's one-time codes or a server that answers as the test says.
#include "core/donations/donation_firestore_service.h"
#include "core/export/erp_export_service.h"
#include "core/messaging/server/message_outbox.h"
#include "core/pdf/pdf_font_service.h"
#include "features/donation_management/donation_management_screens.h"
#include "features/donation_management/presentation/pages/certificate_download_page.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/segmented_choice.h"
#include "shared/widgets/text_field.h"

#include "cloud/functions.h"
#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/screens_router.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

using namespace lumora::test;

// Walks the download page from a typed receipt or mobile number through the one-time code to the
// donations and shared PDFs, and checks what it shows, sends and holds back. Donations are stored
// on the embedded server first; the page then requests a code, which the tests read from the
// server's message outbox as the donor would from a phone. A code has to be read after its send
// has finished, since a later send puts a newer message at the end of the outbox. Shared files end
// up as paths in a list instead of leaving the app.
struct DownloadShares : ReportShareTarget {
  // Paths in the order they were shared, which the tests rely on to tell the receipt from the
  // certificate.
  QStringList files;
  bool share(const QString& path, const QString&) override {
    files << path;
    return true;
  }
};

// Holds one router and one window at a time. The window shows the router's view, so it is always
// released before the router.
class CertificateDownloadPageTest : public AppTestDevice {
 protected:
  // The fonts are loaded before a test begins, so no PDF has to wait for them, and the language is
  // set to English because the checks compare English texts.
  void SetUp() override {
    AppTestDevice::SetUp();
    QCoro::waitFor(PdfFontService::ensureLoaded());
    ErpExportService::setShareTarget(shares);
    AppLocale::setHindi(false);
  }
  // The share target and the language are static and outlive the test, so both are put back for
  // the tests that follow. The widgets go, and their pending events are run, before the base class
  // takes the device down.
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    window.reset();
    router.reset();
    drainEvents();
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  // Builds a new page each time, so nothing typed or verified earlier survives. The result is null
  // when the route leads to another kind of page, which callers check with ASSERT_TRUE.
  CertificateDownloadPage* open(QSize size = {1280, 720}) {
    window.reset();
    router.reset();
    drainEvents();
    router = screensRouter(donationManagementScreens(), container);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push("/certificate_download");
    drainEvents();
    return qobject_cast<CertificateDownloadPage*>(router->currentPage());
  }
  // Saves a donation through the service and returns its receipt number. The record is saved
  // without one, so the number is read back from the stored document.
  QString storeDonation(const QString& mobile, const QString& email, double amount, kit::LocalDateTime when,
                        DonationStatus status = DonationStatus::completed,
                        std::optional<QString> schoolId = std::nullopt) {
    DonationRecord d;
    d.schoolId = schoolId;
    d.donorName = "Meera Joshi";
    d.donorMobile = mobile;
    d.donorEmail = email;
    d.amount = amount;
    d.status = status;
    d.donatedAt = when;
    const QString id = await(DonationFirestoreService(cloudApp->serverFirestore()).saveDonation(d));
    return await(cloudApp->serverFirestore().doc("ngos/ngo_001/donations/" + id).get()).data().value("receiptNumber").toString();
  }
  // Replaces the whole text of the field. The field must exist, as the lookup isn't checked for
  // null.
  void type(CertificateDownloadPage* page, const char* field, const QString& text) {
    page->findChild<QLineEdit*>(field)->setText(text);
  }
  // Clicks and then lets events run until the page is no longer busy, for at most 30 seconds, so
  // the next line sees the answer of the server. Work that goes on after the page stops being busy
  // needs a wait of its own.
  void press(CertificateDownloadPage* page, const char* button) {
    page->findChild<AppButton*>(button)->button()->click();
    spinUntil([page] { return !page->busy(); }, 30000);
    drainEvents();
  }
  void choose(CertificateDownloadPage* page, const char* method) {
    page->findChild<SegmentedChoice*>("downloadMethods")->segmentButton(method)->click();
    drainEvents();
  }
  // A widget that doesn't exist counts as not shown. isVisibleTo leaves out whether the page
  // itself is on screen and looks only at what is hidden inside it.
  bool shows(CertificateDownloadPage* page, const char* name) {
    QWidget* w = page->findChild<QWidget*>(name);
    return w && w->isVisibleTo(page);
  }
  // Takes the first group of exactly six digits from the newest message. The word boundaries keep
  // it from cutting six digits out of a longer number such as 9876543210. Without a message or a
  // match the result is empty.
  QString lastCode() {
    const QList<OutboxMessage> sent = MessageOutbox::of(*cloudApp).ngoMessages("ngo_001");
    return sent.isEmpty() ? QString() : QRegularExpression("\\b(\\d{6})\\b").match(sent.back().body).captured(1);
  }
  OutboxMessage lastMessage() {
    const QList<OutboxMessage> sent = MessageOutbox::of(*cloudApp).ngoMessages("ngo_001");
    return sent.isEmpty() ? OutboxMessage{} : sent.back();
  }
  // Replaces the server's send function by one that keeps the request and answers with success
  // alone. It names no contact and sends no message, so lastCode() finds nothing new after it.
  void recordSends() {
    cloudApp->functions().registerHandler(
        "sendDonationOtp", [this](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          sends << data.toMap();
          co_return cloud::Map{{"success", true}};
        });
  }
  QString snack() const { return visibleSnackText(window.get()); }

  QList<cloud::Map> sends;
  std::shared_ptr<DownloadShares> shares = std::make_shared<DownloadShares>();
  std::shared_ptr<kit::AppRouter> router;
  // Declared after the router and so destroyed before it, the same order that open() and
  // TearDown() keep.
  std::unique_ptr<QWidget> window;
};

TEST_F(CertificateDownloadPageTest, TheReceiptMethodAsksForTheStoredContactAndShowsItMasked) {
  // This donation has both contacts and the next one an e-mail address only, which shows that the
  // mobile is preferred and the e-mail is the second choice.
  const QString withMobile = storeDonation("9876543210", "meera@example.in", 1500, kit::LocalDateTime(2026, 3, 5));
  const QString withoutMobile = storeDonation("", "meera@example.in", 700, kit::LocalDateTime(2026, 3, 6));
  CertificateDownloadPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->method(), CertificateDownloadPage::Method::receipt);
  EXPECT_TRUE(shows(page, "downloadSend"));
  EXPECT_TRUE(page->findChild<AppButton*>("downloadSend")->button()->isEnabled());

  // The blanks around the number must not keep the receipt from being found.
  type(page, "downloadReceipt", " " + withMobile + " ");
  press(page, "downloadSend");
  EXPECT_TRUE(page->codeSent());
  EXPECT_EQ(lastMessage().channels, QStringList{"sms"});
  ASSERT_EQ(lastMessage().recipients.size(), 1);
  EXPECT_EQ(lastMessage().recipients.front().mobile, "9876543210");
  // Only the last four digits stay readable: 9876543210 becomes six dots and 3210.
  EXPECT_EQ(page->findChild<AppText*>("downloadSentTo")->biText().text(), "OTP sent to: ••••••3210");
  EXPECT_EQ(snack(), "OTP sent to registered contact");

  // Switching to the mobile method starts over and forgets the contact.
  choose(page, "mobile");
  EXPECT_TRUE(shows(page, "downloadSend"));
  EXPECT_FALSE(shows(page, "downloadVerify"));
  EXPECT_FALSE(page->contact());

  // Without a mobile the code goes by e-mail.
  choose(page, "receipt");
  type(page, "downloadReceipt", withoutMobile);
  press(page, "downloadSend");
  EXPECT_EQ(lastMessage().channels, QStringList{"email"});
  // Of an address the first letter and the domain stay. The dots are always three here, for the
  // five letters of "meera" as for the four of "asha", so they don't tell the length.
  EXPECT_EQ(page->findChild<AppText*>("downloadSentTo")->biText().text(), "OTP sent to: m•••@example.in");
  EXPECT_EQ(CertificateDownloadPage::maskedContact("asha@school.in"), "a•••@school.in");

  // The page asks with the receipt number alone: it never learns the contact.
  recordSends();
  // Going to the other method and back drops the code already sent and brings the send button
  // back. The receipt number isn't typed again, yet the request below carries it, so the field
  // keeps its text.
  choose(page, "mobile");
  choose(page, "receipt");
  press(page, "downloadSend");
  ASSERT_EQ(sends.size(), 1);
  // The request names the sms channel although this donation has no mobile. The page can't know
  // that; in the sends above it was the server that changed to e-mail.
  EXPECT_EQ(sends.back(), (cloud::Map{{"channel", "sms"}, {"receiptNumber", withoutMobile}}));
  EXPECT_FALSE(shows(page, "downloadSentTo"));  // an answer that names no contact shows none
}

TEST_F(CertificateDownloadPageTest, AFailedSendOrCheckIsARefusalAndNoCodeIsTakenWithoutTheServer) {
  CertificateDownloadPage* page = open();
  ASSERT_TRUE(page);
  // No donation is stored in this test, so no receipt number can be found.
  type(page, "downloadReceipt", "DON-2026-999999");
  press(page, "downloadSend");
  EXPECT_EQ(snack(), "Receipt not found");
  EXPECT_FALSE(page->codeSent());

  choose(page, "mobile");
  type(page, "downloadMobile", "");
  press(page, "downloadSend");  // the server refuses an empty contact
  EXPECT_EQ(snack(), "Failed to send OTP");
  EXPECT_FALSE(page->codeSent());

  type(page, "downloadMobile", "9876543210");
  press(page, "downloadSend");
  EXPECT_TRUE(page->codeSent());
  const QString code = lastCode();
  // Picks a code that is sure to be wrong: 000000, or 000001 in case the server drew 000000.
  type(page, "downloadCode", code == "000000" ? "000001" : "000000");
  press(page, "downloadVerify");
  EXPECT_EQ(snack(), "Invalid OTP");
  EXPECT_FALSE(page->verified());
  EXPECT_TRUE(page->codeSent());  // another code may be typed
}

TEST_F(CertificateDownloadPageTest, TheMobileMethodListsThatNumbersDonationsOfAnyStatusNewestFirst) {
  const QString older = storeDonation("9876543210", "", 500, kit::LocalDateTime(2026, 1, 2));
  const QString newer = storeDonation("9876543210", "", 800, kit::LocalDateTime(2026, 2, 9), DonationStatus::pending);
  // This number differs from the typed one in its last digit only, so a loose comparison would let
  // the donation into the list.
  storeDonation("9876543211", "", 900, kit::LocalDateTime(2026, 2, 10));
  CertificateDownloadPage* page = open();
  ASSERT_TRUE(page);
  choose(page, "mobile");
  type(page, "downloadMobile", "9876543210");
  press(page, "downloadSend");
  type(page, "downloadCode", lastCode());
  press(page, "downloadVerify");
  ASSERT_TRUE(page->verified());
  QStringList receipts;
  for (const DonationRecord& d : page->donations()) receipts << d.receiptNumber;
  // The older donation was stored first, so this order comes from the donation time. The newer one
  // is still pending and is listed all the same.
  EXPECT_EQ(receipts, (QStringList{newer, older}));
  EXPECT_EQ(page->findChildren<QWidget*>("downloadDonation").size(), 2);
  EXPECT_TRUE(shares->files.isEmpty());  // the donor picks one first
}

TEST_F(CertificateDownloadPageTest, TheReceiptMethodSharesBothDocumentsOfTheFixedLayoutAfterTheCode) {
  // A school's donation too: a donor who is not one of the school's people may not read its designs.
  for (const std::optional<QString>& school : {std::optional<QString>(), std::optional<QString>("s1")}) {
    SCOPED_TRACE(school.value_or("no school").toStdString());
    // The same list serves both passes, so the files of the first would otherwise count towards
    // the two expected in the second.
    shares->files.clear();
    const QString receipt =
        storeDonation("9876543210", "", 1500, kit::LocalDateTime(2026, 3, 5), DonationStatus::completed, school);
    CertificateDownloadPage* page = open();
    ASSERT_TRUE(page);
    type(page, "downloadReceipt", receipt);
    press(page, "downloadSend");
    type(page, "downloadCode", lastCode());
    press(page, "downloadVerify");
    ASSERT_TRUE(page->verified());
    // Making and sharing the PDFs can go on after the code is accepted, so the files get their own
    // wait.
    spinUntil([this] { return shares->files.size() == 2; }, 30000);
    ASSERT_EQ(shares->files.size(), 2) << snack().toStdString();
    // The order is fixed: the receipt first, then the certificate, each with the receipt number in
    // its name.
    EXPECT_TRUE(shares->files[0].endsWith("receipt_" + receipt + ".pdf")) << shares->files[0].toStdString();
    EXPECT_TRUE(shares->files[1].endsWith("certificate_" + receipt + ".pdf")) << shares->files[1].toStdString();
  }
}

TEST_F(CertificateDownloadPageTest, ScreenShots) {
  const QString receipt = storeDonation("9876543210", "", 1500, kit::LocalDateTime(2026, 3, 5));
  // A second donation of the same number gives the list two rows, one of them with a fraction in
  // its amount.
  storeDonation("9876543210", "", 2500.75, kit::LocalDateTime(2026, 4, 12));
  // A snack bar still on screen would cover part of the picture, so it is hidden first. There may
  // be none, hence the check.
  auto hideSnack = [this] {
    if (AppSnackBar* bar = AppSnackBar::current(router->currentPage())) bar->hide();
  };
  forEachScreenShot([&](const ScreenShot& shot) {
    CertificateDownloadPage* page = open(shot.windowSize());
    ASSERT_TRUE(page);
    type(page, "downloadReceipt", receipt);
    takeScreenShot(*window, "certificate_download", shot);
    press(page, "downloadSend");
    hideSnack();
    takeScreenShot(*window, "certificate_download_code", shot);
    // Changing the method starts over on the same page, so the list can be pictured without
    // opening the page again.
    choose(page, "mobile");
    type(page, "downloadMobile", "9876543210");
    press(page, "downloadSend");
    type(page, "downloadCode", lastCode());
    press(page, "downloadVerify");
    hideSnack();
    takeScreenShot(*window, "certificate_download_list", shot);
  });
}

TEST_F(CertificateDownloadPageTest, AnotherDonorsRecordsNeverAppear) {
  const QString mine = storeDonation("9876543210", "", 500, kit::LocalDateTime(2026, 1, 2));
  const QString theirs = storeDonation("9876543211", "", 900, kit::LocalDateTime(2026, 2, 10));
  CertificateDownloadPage* page = open();
  ASSERT_TRUE(page);
  choose(page, "mobile");
  type(page, "downloadMobile", "9876543210");
  press(page, "downloadSend");
  // Kept now because the next send puts the other donor's message last in the outbox.
  const QString myCode = lastCode();

  // Another donor's receipt sends its code to that donor; my code does not open it.
  choose(page, "receipt");
  type(page, "downloadReceipt", theirs);
  press(page, "downloadSend");
  ASSERT_TRUE(page->codeSent());
  const QString theirCode = lastCode();
  // If both draws gave the same six digits, my code would rightly be accepted for the other
  // receipt and the checks below would fail without a fault in the page.
  if (theirCode == myCode) GTEST_SKIP() << "both codes drawn alike";
  type(page, "downloadCode", myCode);
  press(page, "downloadVerify");
  EXPECT_EQ(snack(), "Invalid OTP");
  EXPECT_FALSE(page->verified());
  EXPECT_TRUE(page->donations().isEmpty());
  EXPECT_TRUE(shares->files.isEmpty());

  // My code opens my own donations only.
  choose(page, "mobile");
  type(page, "downloadMobile", "9876543210");
  type(page, "downloadCode", myCode);
  // The first code is still in the field when the new one is requested, and has to be overwritten
  // with the new one before the check.
  press(page, "downloadSend");  // a new code replaces the first
  type(page, "downloadCode", lastCode());
  press(page, "downloadVerify");
  ASSERT_TRUE(page->verified());
  QStringList receipts;
  for (const DonationRecord& d : page->donations()) receipts << d.receiptNumber;
  EXPECT_EQ(receipts, QStringList{mine});
}

}  // namespace
