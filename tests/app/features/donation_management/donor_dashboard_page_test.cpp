// The donor dashboard as the route table builds it, for a signed-in donor whose donations the embedded
// server matches to the account.
#include "core/auth/session/auth_session_notifier.h"
#include "core/donations/donation_firestore_service.h"
#include "core/export/erp_export_service.h"
#include "core/pdf/pdf_font_service.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/screen_target.h"
#include "features/donation_management/donation_management_screens.h"
#include "features/donation_management/presentation/pages/donor_dashboard_page.h"
#include "kit/router.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"

#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/screens_router.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

namespace {

using namespace lumora::test;

// Keeps the shared paths in the order they arrive, which lets a test check that the receipt comes
// before the certificate.
struct DashboardShares : ReportShareTarget {
  QStringList files;
  bool share(const QString& path, const QString&) override {
    files << path;
    return true;
  }
};

// Opens the dashboard through the real route table and container, with donations written to the
// embedded server beforehand. A test stores its donations, signs in and then calls open().
class DonorDashboardPageTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    QCoro::waitFor(PdfFontService::ensureLoaded());
    ErpExportService::setShareTarget(shares);
    AppLocale::setHindi(false);
  }
  // The window goes before the router whose view it shows, and the events are drained so that
  // pending deletions run while the device beneath them still exists.
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  // Each call drops the previous window and router first, so a test can open the page again at
  // another size. The result is null when the route led to some other page.
  DonorDashboardPage* open(QSize size = {1280, 720}) {
    window.reset();
    router.reset();
    drainEvents();
    router = screensRouter(donationManagementScreens(), container);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push("/donor_dashboard");
    drainEvents();
    auto* page = qobject_cast<DonorDashboardPage*>(router->currentPage());
    // The summary loads asynchronously. If it hasn't arrived when the wait runs out, the page is
    // returned all the same, so a caller that depends on it should check summary() first.
    if (page) spinUntil([page] { return page->summary().has_value(); }, 30000);
    drainEvents();
    return page;
  }
  // Saves through the donation service and then reads the document back, because the receipt
  // number is not set here and is found only in the stored record. That number is what the tests
  // use to recognise a donation.
  QString store(const QString& name, const QString& email, const QString& mobile, double amount,
                DonationCategory category, kit::LocalDateTime when,
                std::optional<QString> impact = std::nullopt, DonationStatus status = DonationStatus::completed) {
    DonationRecord d;
    d.donorName = name;
    d.donorEmail = email;
    d.donorMobile = mobile;
    d.amount = amount;
    d.category = category;
    d.donatedAt = when;
    d.impactMessage = impact;
    d.status = status;
    const QString id = await(DonationFirestoreService(cloudApp->serverFirestore()).saveDonation(d));
    return await(cloudApp->serverFirestore().doc("ngos/ngo_001/donations/" + id).get()).data().value("receiptNumber").toString();
  }
  // Skips labels hidden within the page. The texts come in the order of the widget tree, and the
  // tests compare lists in that order.
  QStringList texts(DonorDashboardPage* page, const char* name) {
    QStringList out;
    for (AppText* t : page->findChildren<AppText*>(name)) {
      if (t->isVisibleTo(page)) out << t->biText().text();
    }
    return out;
  }

  std::shared_ptr<DashboardShares> shares = std::make_shared<DashboardShares>();
  std::shared_ptr<kit::AppRouter> router;
  // Declared after the router, so it is also destroyed before it.
  std::unique_ptr<QWidget> window;
};

// Three of the five stored donations count: 400.03 + 99.97 + 1000 = 1500, or 150000 paise. The
// namesake's 5000 has another email, and the 700 is still pending, so sports appears in neither
// the total nor the causes.
TEST_F(DonorDashboardPageTest, OnlyTheAccountsOwnDonationsAreSummedNeverANamesake) {
  // signInAs names every account "Ravi Kumar".
  const QString older = store("Ravi Kumar", "ravi@donor.in", "", 400.03, DonationCategory::education,
                              kit::LocalDateTime(2026, 1, 4));
  const QString newer = store("R. Kumar", "ravi@donor.in", "", 99.97, DonationCategory::education,
                              kit::LocalDateTime(2026, 2, 9), QString("Your gift bought 2 books"));
  const QString library = store("Ravi Kumar", "ravi@donor.in", "", 1000, DonationCategory::library,
                                kit::LocalDateTime(2026, 2, 1));
  store("Ravi Kumar", "other.ravi@donor.in", "9000000001", 5000, DonationCategory::sports,
        kit::LocalDateTime(2026, 2, 3));  // the same name, another donor
  store("Ravi Kumar", "ravi@donor.in", "", 700, DonationCategory::sports, kit::LocalDateTime(2026, 2, 4),
        std::nullopt, DonationStatus::pending);
  signInAs("publicUser", "ravi@donor.in");

  DonorDashboardPage* page = open();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->summary());
  QStringList receipts;
  for (const DonationRecord& d : page->summary()->donations) receipts << d.receiptNumber;
  // Newest first by donation date, 9 February, 1 February, 4 January, which differs from the order
  // in which they were stored.
  EXPECT_EQ(receipts, (QStringList{newer, library, older}));
  EXPECT_EQ(page->summary()->totalPaise, 150000);
  EXPECT_EQ(texts(page, "donorDashboardTotalAmount"), QStringList{"₹1500"});
  EXPECT_EQ(texts(page, "donorDashboardCounts"), QStringList{"3 donations · 2 causes"});
  // Two of the three gifts are for education, so it is listed once.
  EXPECT_EQ(texts(page, "donorDashboardCause"), (QStringList{"Education", "Library"}));
  const QStringList subtitles = texts(page, "donorDashboardDonationSubtitle");
  ASSERT_EQ(subtitles.size(), 3);
  EXPECT_EQ(subtitles[0], newer + "\n9/2/2026\nYour gift bought 2 books");
  // A single line break means receipt and date only, as this donation has no impact message.
  EXPECT_EQ(subtitles[1].count('\n'), 1);
  // The title rounds 99.97 to ₹100, while the total above adds the exact paise. The cause is
  // written in Hindi although the app is set to English.
  EXPECT_EQ(texts(page, "donorDashboardDonationTitle").front(), "₹100 — शिक्षा");

  // A download shares the receipt and then the certificate of that donation.
  ASSERT_TRUE(page->download(page->summary()->donations.front().id));
  // The files are shared some time after download() returns, so the test waits for both; the size
  // is then asserted before the list is indexed.
  spinUntil([this] { return shares->files.size() == 2; }, 30000);
  ASSERT_EQ(shares->files.size(), 2);
  EXPECT_TRUE(shares->files[0].contains("receipt_" + newer)) << shares->files[0].toStdString();
  EXPECT_TRUE(shares->files[1].contains("certificate_" + newer)) << shares->files[1].toStdString();
}

// The only stored donation carries the account's name but another email, so the page must treat
// the account as having none and show the empty text with the donate button.
TEST_F(DonorDashboardPageTest, WithoutLinkedDonationsItOffersToDonate) {
  store("Ravi Kumar", "someone@donor.in", "", 1000, DonationCategory::education, kit::LocalDateTime(2026, 1, 4));
  signInAs("parent", "ravi@donor.in");
  DonorDashboardPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->summary()->donations.isEmpty());
  EXPECT_EQ(texts(page, "donorDashboardEmpty"), QStringList{"No donations linked to your account yet"});
  auto* donate = page->findChild<QWidget*>("donorDashboardDonate");
  ASSERT_TRUE(donate);
  EXPECT_TRUE(donate->isVisibleTo(page));
  EXPECT_TRUE(ScreenEntries::shows("/donor_dashboard"_screen));
}

// Takes the page in two states, with donations and without, at each size that forEachScreenShot
// hands out.
TEST_F(DonorDashboardPageTest, ScreenShots) {
  store("Ravi Kumar", "ravi@donor.in", "", 2500.75, DonationCategory::education, kit::LocalDateTime(2026, 1, 4),
        QString("Your gift of ₹2501 supports a child's schooling for a month"));
  store("Ravi Kumar", "ravi@donor.in", "", 1000, DonationCategory::smartClassroom, kit::LocalDateTime(2026, 2, 1));
  store("Ravi Kumar", "ravi@donor.in", "", 500, DonationCategory::education, kit::LocalDateTime(2026, 3, 15));
  signInAs("publicUser", "ravi@donor.in");
  forEachScreenShot([&](const ScreenShot& shot) {
    // Inside a lambda a failed ASSERT leaves only that call, so a size that doesn't open skips its
    // own picture and not the ones that follow.
    ASSERT_TRUE(open(shot.windowSize()));
    takeScreenShot(*window, "donor_dashboard", shot);
  });
  // The first account has to be signed out before the next signs in; the second has no donations
  // under its email, which brings up the empty page.
  await(container->read(authSessionProvider).signOut());
  signInAs("parent", "nobody@donor.in");
  forEachScreenShot([&](const ScreenShot& shot) {
    ASSERT_TRUE(open(shot.windowSize()));
    takeScreenShot(*window, "donor_dashboard_empty", shot);
  });
}

}  // namespace
