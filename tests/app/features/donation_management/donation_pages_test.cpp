// The donation page and the donation QR page as the route table builds them, on the embedded backend.
#include "donation_pages_fixture.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/export/erp_export_service.h"
#include "core/pdf/pdf_font_service.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/screen_target.h"
#include "features/donation_management/donation_management_screens.h"
#include "features/donation_management/presentation/pages/donation_qr_page.h"
#include "features/donation_management/presentation/pages/public_donation_page.h"
#include "kit/paths.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/text_field.h"

#include "cloud/functions.h"
#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/screens_router.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace lumora::test;
using namespace donation_pages_test;

// What a phone reads off the code as shown.
QString donationQrText(QrCodeView& view) {
  // One byte per pixel is what the Lum format below expects. QImage pads each row to a multiple of
  // four bytes, so a width of 201 takes 204 bytes a row, and the reader needs bytesPerLine() to
  // find the next row. The view only points into `gray`, which must live until the read is over.
  const QImage gray = view.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView image(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, gray.bytesPerLine());
  ZXing::DecodeHints hints;
  // Other barcode kinds are not looked for. If no code is found the text is empty and the caller's
  // comparison fails.
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  return QString::fromStdWString(ZXing::ReadBarcode(image, hints).text());
}


TEST_F(DonationPagesTest, TheFormRefusesANameOrAmountItCannotDonate) {
  PublicDonationPage* page = openDonate();
  ASSERT_TRUE(page);
  // The form starts with an amount filled in; other tests rely on this and set the name alone.
  EXPECT_EQ(page->amountField()->text(), "500");
  const struct {
    const char* name;
    // Each case spoils one field: an amount that is too small, one that is no number, a missing
    // name, and an amount with a third decimal.
    const char* amount;
  } cases[] = {{"Meera", "0.5"}, {"Meera", "abc"}, {"", "500"}, {"Meera", "1.005"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.amount);
    page->nameField()->setText(c.name);
    page->amountField()->setText(c.amount);
    page->donate();
    // Checked without waiting: a refused form must not enter the busy state at all, and the
    // message is already showing when donate() returns.
    EXPECT_FALSE(page->isProcessing());
    EXPECT_EQ(snack(), "Enter name and valid amount");
  }
  EXPECT_EQ(storedCount("ngos/ngo_001/donations"), 0);
}

TEST_F(DonationPagesTest, TheAddressChoosesTheQrCodeAndABrokenOneDonatesNothing) {
  const struct {
    const char* location;
    // The two refused ids carry separators once decoded: %2F is a slash, which divides a Firestore
    // path, and %7C is the bar that divides the payload's fields.
    const char* payload;  // none: the link is refused
  } cases[] = {{"/donate", "TESSARO|donate|ngo_001|general"},
               {"/donate?campaignId=c1", "TESSARO|donate|ngo_001|campaign|c1"},
               {"/donate?schoolId=school_002", "TESSARO|donate|ngo_001|school|school_002"},
               {"/donate?campaignId=a%2Fb", nullptr},
               {"/donate?schoolId=x%7Cy", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    PublicDonationPage* page = openDonate(c.location);
    ASSERT_TRUE(page);
    // A refused link still opens the page, so the pointer is valid in all five cases; the page
    // then shows a notice in place of its code.
    EXPECT_EQ(page->isLinkValid(), c.payload != nullptr);
    if (!c.payload) {
      EXPECT_TRUE(page->findChild<QWidget*>("donateInvalidLink"));
      EXPECT_FALSE(page->qrCode());
      continue;
    }
    ASSERT_TRUE(page->qrCode());
    // The picture is decoded, so a code drawn too small or without enough contrast would fail here
    // even with the right payload behind it.
    EXPECT_EQ(donationQrText(*page->qrCode()), c.payload);
  }
}

TEST_F(DonationPagesTest, ASignedOutDonationEndsWithItsReceiptAndBothDocuments) { donateSignedOut(); }

TEST_F(DonationPagesTest, AFailedOrderOrVerificationSaysSoAndLetsTheDonorTryAgain) {
  const struct {
    const char* name;
    cloud::CallableHandler order;
    QString snackStart;
  } cases[] = {
      {"order refused",
       [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
         throw cloud::CloudException("unavailable", "gateway down", 503);
         // Never reached, but a co_return is what makes the lambda a coroutine. Without it the
         // lambda would be a plain function with no task to return.
         co_return cloud::Map{};
       },
       "Error: "},
      {"not verified",
       [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
         // An order id without the demo_ prefix, so the donation is expected to get past the order
         // and stop at the verification.
         co_return cloud::Map{{"orderId", "order_R1"}};
       },
       "Payment verification failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Registered anew in each round, so that the page opened next meets this case's order handler.
    cloudApp->functions().registerHandler("createDonationOrder", c.order);
    PublicDonationPage* page = openDonate();
    ASSERT_TRUE(page);
    page->nameField()->setText("Meera Joshi");
    page->donate();
    finish(page);
    EXPECT_TRUE(snack().startsWith(c.snackStart)) << snack().toStdString();
    // The button has to come back after a failure, or the donor could not try again without
    // reopening the page.
    EXPECT_TRUE(page->donateButton()->isRaised());
  }
  // Counted after both rounds: neither failure may leave a donation or an audit entry behind.
  EXPECT_EQ(storedCount("ngos/ngo_001/donations"), 0);
  EXPECT_EQ(storedCount("audit_logs"), 0);
}

TEST_F(DonationPagesTest, CampaignsWithNoneActiveShowTheHeadingAlone) {
  signInAccount("ngo@veltaro.in", "ngoAdmin", "");
  put("ngos/ngo_001/campaigns/c1", {{"title", "Old"}, {"titleHi", "पुराना"}, {"isActive", false}});
  PublicDonationPage* page = openDonate();
  ASSERT_TRUE(page);
  // Waiting for the section first makes the check for no cards mean something, since a page that
  // has not loaded has no cards either.
  spinUntil([page] { return page->findChild<QWidget*>("donateCampaigns")->isVisible(); });
  EXPECT_TRUE(page->findChild<QWidget*>("donateCampaigns")->isVisible());
  EXPECT_TRUE(page->findChildren<QWidget*>("donateCampaignCard").isEmpty());
}

// A signed-out donor reads neither the donations nor their contacts, yet sees the NGO's totals (from
// the public records) and its active campaigns.
TEST_F(DonationPagesTest, ASignedOutDonorSeesTheTotalsAndTheActiveCampaigns) {
  put("ngos/ngo_001/campaigns/c1", {{"title", "Books"}, {"titleHi", "किताबें"}, {"goalAmount", 10000.0},
                                    {"raisedAmount", 1500.0}, {"isActive", true}});
  put("ngos/ngo_001/public_donations/d1", {{"donorName", "Meera"}, {"amount", 1500.5}, {"status", "completed"},
                                           {"donorKey", "k1"}});
  // Raised is 1500.5 and spent is 500, which leaves 1000.5. Both labels are expected without the
  // half rupee, as ₹1500 and ₹1000.
  put("ngos/ngo_001/utilization/u1", {{"projectName", "Library"}, {"amount", 500.0}});
  ASSERT_FALSE(container->read(authSessionProvider).state().user);
  PublicDonationPage* page = openDonate();
  ASSERT_TRUE(page);
  // Asserted because the lookups below use the labels without a null check, and the labels appear
  // only when the totals have loaded.
  ASSERT_TRUE(spinUntil([page] { return page->findChild<QLabel*>("donateRaised") != nullptr; }));
  EXPECT_EQ(page->findChild<QLabel*>("donateRaised")->text(), "₹1500");
  EXPECT_EQ(page->findChild<QLabel*>("donateDonors")->text(), "1");
  EXPECT_EQ(page->findChild<QLabel*>("donateCampaignCount")->text(), "1");
  EXPECT_EQ(page->findChild<QLabel*>("donateBalance")->text(), "₹1000");
  ASSERT_TRUE(spinUntil([page] { return page->findChildren<QWidget*>("donateCampaignCard").size() == 1; }));
}

TEST_F(DonationPagesTest, TheQrPageHasACardPerSchoolAndCampaign) {
  signInAccount("ngo@veltaro.in", "ngoAdmin", "");
  QWidget* page = open("/donation_qr");
  ASSERT_TRUE(qobject_cast<DonationQrPage*>(page));
  spinUntil([page] { return page->findChild<QWidget*>("donationQrNoCampaigns") != nullptr; });
  EXPECT_TRUE(page->findChild<QWidget*>("donationQrNoCampaigns"));
  // Four codes stand here without a campaign; the fifth awaited below belongs to the campaign
  // added next.
  EXPECT_EQ(page->findChildren<QrCodeView*>("donationQrCode").size(), 4);

  // Written while the page is open, so the card must arrive through the page's own listening. The
  // campaign is inactive and still gets a code here, whereas the donation page leaves inactive
  // campaigns out.
  put("ngos/ngo_001/campaigns/c9", {{"title", "Lab"}, {"titleHi", "लैब"}, {"isActive", false}});
  spinUntil([page] { return page->findChildren<QrCodeView*>("donationQrCode").size() == 5; });
  drainEvents();
  QStringList payloads;
  for (QrCodeView* qr : page->findChildren<QrCodeView*>("donationQrCode")) {
    // findChildren also returns hidden widgets, so codes the page does not show are skipped.
    if (qr->isVisibleTo(page)) payloads << qr->payload();
  }
  EXPECT_TRUE(payloads.contains("TESSARO|donate|ngo_001|campaign|c9")) << payloads.join(", ").toStdString();
  EXPECT_TRUE(payloads.contains("TESSARO|donate|ngo_001|school|school_003"));

  // The second school's card opens the donation page for that school.
  QList<AppButton*> buttons = page->findChildren<AppButton*>("donationQrOpen");
  // Guards the index 2 below, which would be out of range in a shorter list.
  ASSERT_GE(buttons.size(), 3);
  QTest::mouseClick(buttons.at(2)->button(), Qt::LeftButton);
  drainEvents();
  // `page` still points to the QR page, so the new page has to be asked of the router.
  auto* donate = qobject_cast<PublicDonationPage*>(router->currentPage());
  ASSERT_TRUE(donate);
  EXPECT_EQ(donate->schoolId(), "school_002");
  EXPECT_EQ(donationQrText(*donate->qrCode()), "TESSARO|donate|ngo_001|school|school_002");
}

// The NGO home's two tiles and the finance hub's card lead to these screens, and so show.
TEST_F(DonationPagesTest, TheEntriesToBothScreensShow) {
  EXPECT_TRUE(ScreenEntries::shows("/donate"_screen));
  EXPECT_TRUE(ScreenEntries::shows("/donation_qr"_screen));

  // The page's own way to the download page shows now that the download screen is declared.
  EXPECT_TRUE(ScreenEntries::shows("/certificate_download"_screen));
  PublicDonationPage* page = openDonate();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->findChild<QWidget*>("donateDownload"));
}

TEST_F(DonationPagesTest, ScreenShots) {
  signInAccount("ngo@veltaro.in", "ngoAdmin", "");
  put("ngos/ngo_001/campaigns/c1", {{"title", "Library Books"}, {"titleHi", "पुस्तकालय किताबें"},
                                    {"goalAmount", 50000.0}, {"raisedAmount", 12500.0}, {"isActive", true}});
  forEachScreenShot([this](const ScreenShot& shot) {
    QWidget* donate = open("/donate?campaignId=c1", shot.windowSize());
    // The picture is taken when the statistics have arrived, so that it does not show a loading
    // state.
    spinUntil([donate] { return donate->findChild<QWidget*>("donateStats") != nullptr; });
    takeScreenShot(*window, "donate", shot);
    // The foot of the form: the button, the switch and the page's own QR code.
    QScrollArea* scroll = donate->findChild<QScrollArea*>();
    // Inside the lambda a failed assertion leaves only the current shot; the test function itself
    // goes on.
    ASSERT_TRUE(scroll);
    // The window holds just the top of the form, so the second picture needs the column moved to
    // its end.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    takeScreenShot(*window, "donate_foot", shot);
    // This replaces the window and with it `donate` and `scroll`, neither of which may be used
    // from here on.
    QWidget* qr = open("/donation_qr", shot.windowSize());
    // Four codes that need no campaign and one for the campaign stored above.
    spinUntil([qr] { return qr->findChildren<QrCodeView*>("donationQrCode").size() == 5; });
    takeScreenShot(*window, "donation_qr", shot);
    QScrollArea* qrScroll = qr->findChild<QScrollArea*>();
    ASSERT_TRUE(qrScroll);
    qrScroll->verticalScrollBar()->setValue(qrScroll->verticalScrollBar()->maximum());
    takeScreenShot(*window, "donation_qr_foot", shot);
  });
}

}  // namespace
