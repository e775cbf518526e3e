/*
 * Opens the donation screens in a real window for the tests and runs them against the embedded
 * backend. Each open() builds a new router and window on the same container, so stored documents
 * carry over from one page to the next while widgets do not, and a page pointer is good only until
 * the next open(). Tests seed documents with put(), start a donation on the page, wait in finish()
 * and then read the result from the snack bar, the store and the recorded shares.
 * donateSignedOut() walks that whole path once.
 */
#pragma once
// The donation pages on the app test device: the donation screens on their own route table, the
// PDF fonts loaded, the shared documents recorded instead of handed to a share sheet.
#include "core/auth/session/auth_session_notifier.h"
#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/pdf/pdf_font_service.h"
#include "core/donations/donation_record.h"
#include "features/donation_management/donation_management_screens.h"
#include "features/donation_management/presentation/pages/public_donation_page.h"
#include "kit/paths.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/text_field.h"

#include "support/app_test_device.h"
#include "support/screens_router.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <memory>

namespace donation_pages_test {

using namespace lumora::test;

struct DonateShares : ReportShareTarget {
  QStringList texts;
  // Returning true reports the share as done. Texts are kept in call order, which
  // donateSignedOut() compares.
  bool share(const QString&, const QString& text) override {
    texts << text;
    return true;
  }
};

class DonationPagesTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    // Waited for here so that the fonts are ready before a donation prints its receipt and
    // certificate.
    QCoro::waitFor(PdfFontService::ensureLoaded());
    ErpExportService::setShareTarget(shares);
  }
  void TearDown() override {
    // The target is set through a static call, so it is cleared before this test's recorder goes
    // away with the fixture.
    ErpExportService::setShareTarget(nullptr);
    // The window shows the router's view, so it goes first; draining then lets pending events run
    // before the base class takes the backend down.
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
    // The cast gives null when the route led to some other page, which is why callers assert the
    // pointer before using it.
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
  // A signed-out donor gives to a campaign on the embedded backend: the receipt, the record and both
  // documents in the documents folder.
  void donateSignedOut() {
    // The assertions below end only this helper when they fail, and they need it to return void.
    put("ngos/ngo_001/campaigns/c1", {{"title", "Books"}, {"titleHi", "किताबें"}, {"goalAmount", 10000.0},
                                      {"raisedAmount", 0.0}, {"isActive", true}});
    ASSERT_FALSE(container->read(authSessionProvider).state().user);
    PublicDonationPage* page = openDonate("/donate?campaignId=c1");
    ASSERT_TRUE(page);
    page->nameField()->setText("Meera Joshi");
    page->emailField()->setText("meera@example.in");
    page->amountField()->setText(" 1250.50 ");
    page->donate();
    // donate() returns while the payment is still under way, so the busy state has to be visible
    // at once, before finish() waits for it to clear.
    EXPECT_TRUE(page->isProcessing());
    finish(page);
    // Asserted because the receipt number is cut out of this very text and then used to find the
    // record and both files.
    ASSERT_TRUE(snack().startsWith("Thank you! Receipt: DON-")) << snack().toStdString();
    EXPECT_EQ(snackColour(window.get()), AppColors::color(AppColors::success));
    const QString receipt = snack().mid(QString("Thank you! Receipt: ").size());
    const cloud::QuerySnapshot stored = await(cloudApp->serverFirestore().collection("ngos/ngo_001/donations").get());
    ASSERT_EQ(stored.size(), 1);
    const DonationRecord d = DonationRecord::fromFirestore(stored.docs().front().id(), stored.docs().front().data());
    EXPECT_EQ(d.receiptNumber, receipt);
    EXPECT_EQ(d.campaignId, "c1");
    // The typed " 1250.50 " has spaces around it, so this also shows that they are ignored.
    EXPECT_DOUBLE_EQ(d.amount, 1250.5);
    EXPECT_TRUE(d.razorpayOrderId.value_or("").startsWith("demo_"));
    EXPECT_EQ(d.razorpayPaymentId, "demo_pay");
    const QDir folder(kit::documentsFolder());
    EXPECT_TRUE(QFile::exists(folder.filePath("receipt_" + receipt + ".pdf")));
    EXPECT_TRUE(QFile::exists(folder.filePath("certificate_" + receipt + ".pdf")));
    // The order counts: the receipt is shared before the certificate.
    EXPECT_EQ(shares->texts, QStringList({"Donation Receipt", "Thank You Certificate"}));
    EXPECT_TRUE(page->donateButton()->isRaised());
  }

  std::shared_ptr<DonateShares> shares = std::make_shared<DonateShares>();
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace donation_pages_test
