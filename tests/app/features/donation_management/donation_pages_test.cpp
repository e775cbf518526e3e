// The donation page and the donation QR page as the route table builds them, on the embedded backend.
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
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace lumora::test;

// What a phone reads off the code as shown.
QString donationQrText(QrCodeView& view) {
  const QImage gray = view.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView image(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, gray.bytesPerLine());
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  return QString::fromStdWString(ZXing::ReadBarcode(image, hints).text());
}

struct DonateShares : ReportShareTarget {
  QStringList texts;
  bool share(const QString&, const QString& text) override {
    texts << text;
    return true;
  }
};

class DonationPagesTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    QCoro::waitFor(PdfFontService::ensureLoaded());
    ErpExportService::setShareTarget(shares);
  }
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    window.reset();
    router.reset();
    drainEvents();
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  QWidget* open(const QString& location, QSize size = {1280, 720}) {
    window.reset();
    router.reset();
    drainEvents();
    router = screensRouter(donationManagementScreens(), container);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push(location);
    drainEvents();
    return router->currentPage();
  }
  PublicDonationPage* openDonate(const QString& location = "/donate") {
    return qobject_cast<PublicDonationPage*>(open(location));
  }
  void put(const QString& path, const cloud::Map& data) { await(cloudApp->serverFirestore().doc(path).set(data)); }
  int storedCount(const QString& collection) {
    return static_cast<int>(await(cloudApp->serverFirestore().collection(collection).get()).size());
  }
  void finish(PublicDonationPage* page) {
    spinUntil([page] { return !page->isProcessing(); }, 30000);
    drainEvents();
  }
  QString snack() const { return visibleSnackText(window.get()); }

  std::shared_ptr<DonateShares> shares = std::make_shared<DonateShares>();
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(DonationPagesTest, TheFormRefusesANameOrAmountItCannotDonate) {
  PublicDonationPage* page = openDonate();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->amountField()->text(), "500");
  const struct {
    const char* name;
    const char* amount;
  } cases[] = {{"Meera", "0.5"}, {"Meera", "abc"}, {"", "500"}, {"Meera", "1.005"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.amount);
    page->nameField()->setText(c.name);
    page->amountField()->setText(c.amount);
    page->donate();
    EXPECT_FALSE(page->isProcessing());
    EXPECT_EQ(snack(), "Enter name and valid amount");
  }
  EXPECT_EQ(storedCount("ngos/ngo_001/donations"), 0);
}

TEST_F(DonationPagesTest, TheAddressChoosesTheQrCodeAndABrokenOneDonatesNothing) {
  const struct {
    const char* location;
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
    EXPECT_EQ(page->isLinkValid(), c.payload != nullptr);
    if (!c.payload) {
      EXPECT_TRUE(page->findChild<QWidget*>("donateInvalidLink"));
      EXPECT_FALSE(page->qrCode());
      continue;
    }
    ASSERT_TRUE(page->qrCode());
    EXPECT_EQ(donationQrText(*page->qrCode()), c.payload);
  }
}

TEST_F(DonationPagesTest, ASignedOutDonationEndsWithItsReceiptAndBothDocuments) {
  put("ngos/ngo_001/campaigns/c1", {{"title", "Books"}, {"titleHi", "किताबें"}, {"goalAmount", 10000.0},
                                    {"raisedAmount", 0.0}, {"isActive", true}});
  ASSERT_FALSE(container->read(authSessionProvider).state().user);
  PublicDonationPage* page = openDonate("/donate?campaignId=c1");
  ASSERT_TRUE(page);
  page->nameField()->setText("Meera Joshi");
  page->emailField()->setText("meera@example.in");
  page->amountField()->setText(" 1250.50 ");
  page->donate();
  EXPECT_TRUE(page->isProcessing());
  finish(page);
  ASSERT_TRUE(snack().startsWith("Thank you! Receipt: DON-")) << snack().toStdString();
  EXPECT_EQ(snackColour(window.get()), AppColors::color(AppColors::success));
  const QString receipt = snack().mid(QString("Thank you! Receipt: ").size());
  const cloud::QuerySnapshot stored = await(cloudApp->serverFirestore().collection("ngos/ngo_001/donations").get());
  ASSERT_EQ(stored.size(), 1);
  const DonationRecord d = DonationRecord::fromFirestore(stored.docs().front().id(), stored.docs().front().data());
  EXPECT_EQ(d.receiptNumber, receipt);
  EXPECT_EQ(d.campaignId, "c1");
  EXPECT_DOUBLE_EQ(d.amount, 1250.5);
  EXPECT_TRUE(d.razorpayOrderId.value_or("").startsWith("demo_"));
  EXPECT_EQ(d.razorpayPaymentId, "demo_pay");
  const QDir folder(kit::documentsFolder());
  EXPECT_TRUE(QFile::exists(folder.filePath("receipt_" + receipt + ".pdf")));
  EXPECT_TRUE(QFile::exists(folder.filePath("certificate_" + receipt + ".pdf")));
  EXPECT_EQ(shares->texts, QStringList({"Donation Receipt", "Thank You Certificate"}));
  EXPECT_TRUE(page->donateButton()->isRaised());
}

TEST_F(DonationPagesTest, AFailedOrderOrVerificationSaysSoAndLetsTheDonorTryAgain) {
  const struct {
    const char* name;
    cloud::CallableHandler order;
    QString snackStart;
  } cases[] = {
      {"order refused",
       [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
         throw cloud::CloudException("unavailable", "gateway down", 503);
         co_return cloud::Map{};
       },
       "Error: "},
      {"not verified",
       [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
         co_return cloud::Map{{"orderId", "order_R1"}};
       },
       "Payment verification failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cloudApp->functions().registerHandler("createDonationOrder", c.order);
    PublicDonationPage* page = openDonate();
    ASSERT_TRUE(page);
    page->nameField()->setText("Meera Joshi");
    page->donate();
    finish(page);
    EXPECT_TRUE(snack().startsWith(c.snackStart)) << snack().toStdString();
    EXPECT_TRUE(page->donateButton()->isRaised());
  }
  EXPECT_EQ(storedCount("ngos/ngo_001/donations"), 0);
  EXPECT_EQ(storedCount("audit_logs"), 0);
}

TEST_F(DonationPagesTest, CampaignsWithNoneActiveShowTheHeadingAlone) {
  signInAccount("ngo@veltaro.in", "ngoAdmin", "");
  put("ngos/ngo_001/campaigns/c1", {{"title", "Old"}, {"titleHi", "पुराना"}, {"isActive", false}});
  PublicDonationPage* page = openDonate();
  ASSERT_TRUE(page);
  spinUntil([page] { return page->findChild<QWidget*>("donateCampaigns")->isVisible(); });
  EXPECT_TRUE(page->findChild<QWidget*>("donateCampaigns")->isVisible());
  EXPECT_TRUE(page->findChildren<QWidget*>("donateCampaignCard").isEmpty());
}

TEST_F(DonationPagesTest, TheQrPageHasACardPerSchoolAndCampaign) {
  signInAccount("ngo@veltaro.in", "ngoAdmin", "");
  QWidget* page = open("/donation_qr");
  ASSERT_TRUE(qobject_cast<DonationQrPage*>(page));
  spinUntil([page] { return page->findChild<QWidget*>("donationQrNoCampaigns") != nullptr; });
  EXPECT_TRUE(page->findChild<QWidget*>("donationQrNoCampaigns"));
  EXPECT_EQ(page->findChildren<QrCodeView*>("donationQrCode").size(), 4);

  put("ngos/ngo_001/campaigns/c9", {{"title", "Lab"}, {"titleHi", "लैब"}, {"isActive", false}});
  spinUntil([page] { return page->findChildren<QrCodeView*>("donationQrCode").size() == 5; });
  drainEvents();
  QStringList payloads;
  for (QrCodeView* qr : page->findChildren<QrCodeView*>("donationQrCode")) {
    if (qr->isVisibleTo(page)) payloads << qr->payload();
  }
  EXPECT_TRUE(payloads.contains("TESSARO|donate|ngo_001|campaign|c9")) << payloads.join(", ").toStdString();
  EXPECT_TRUE(payloads.contains("TESSARO|donate|ngo_001|school|school_003"));

  // The second school's card opens the donation page for that school.
  QList<AppButton*> buttons = page->findChildren<AppButton*>("donationQrOpen");
  ASSERT_GE(buttons.size(), 3);
  QTest::mouseClick(buttons.at(2)->button(), Qt::LeftButton);
  drainEvents();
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
    spinUntil([donate] { return donate->findChild<QWidget*>("donateStats") != nullptr; });
    takeScreenShot(*window, "donate", shot);
    // The foot of the form: the button, the switch and the page's own QR code.
    QScrollArea* scroll = donate->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    takeScreenShot(*window, "donate_foot", shot);
    QWidget* qr = open("/donation_qr", shot.windowSize());
    spinUntil([qr] { return qr->findChildren<QrCodeView*>("donationQrCode").size() == 5; });
    takeScreenShot(*window, "donation_qr", shot);
    QScrollArea* qrScroll = qr->findChild<QScrollArea*>();
    ASSERT_TRUE(qrScroll);
    qrScroll->verticalScrollBar()->setValue(qrScroll->verticalScrollBar()->maximum());
    takeScreenShot(*window, "donation_qr_foot", shot);
  });
}

}  // namespace
