// The NGO administrator's campaign and CSR pages as the route table builds them, on the embedded backend.
#include "core/export/erp_export_service.h"
#include "core/export/xlsx_reader.h"
#include "core/routing/presentation/screen_target.h"
#include "features/donation_management/donation_management_screens.h"
#include "features/donation_management/presentation/pages/campaign_management_page.h"
#include "features/donation_management/presentation/pages/csr_donations_page.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/qr_code_view.h"

#include "cloud/firestore.h"
#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/screens_router.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <algorithm>
#include <QPushButton>

namespace {

using namespace lumora::test;

// The CSR list is ordered by the donation time, so every stored record carries one.
const cloud::Timestamp kDay = cloud::Timestamp::fromMicros(1'767'225'600'000'000);

// Takes the place of the share target, so an exported workbook ends up as a path that a test can
// wait for and read back. Answering true reports the share as done.
struct SheetShares : ReportShareTarget {
  QStringList paths;
  bool share(const QString& path, const QString&) override {
    paths << path;
    return true;
  }
};

// Opens the pages as an NGO administrator and compares what they show with what the embedded
// server holds. put() and stored() go to the server's store directly, so they don't depend on the
// page under test.
class DonationAdminPagesTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    ErpExportService::setShareTarget(shares);
    actAs("ngoAdmin", "");
  }
  // The share target and the language are static, so both are put back here. Window and router are
  // released, in that order, while the device still exists.
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    window.reset();
    router.reset();
    drainEvents();
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  // Replaces the page opened before, so pointers into the old page must not be used after this
  // call. It doesn't wait for the page's data; callers do that with spinUntil.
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
  void put(const QString& path, const cloud::Map& data) { await(cloudApp->serverFirestore().doc(path).set(data)); }
  // Reads the collection from the server on each call, so it can serve as the condition of a wait.
  QList<cloud::Map> stored(const QString& collection) {
    const cloud::QuerySnapshot snap = await(cloudApp->serverFirestore().collection(collection).get());
    QList<cloud::Map> out;
    for (const auto& doc : snap.docs()) out << doc.data();
    return out;
  }
  // Collects only the texts that are not hidden inside the page. The list is empty when there is
  // none, which is how the tests notice that data has arrived.
  static QStringList texts(QWidget* page, const QString& name) {
    QStringList out;
    for (AppText* t : page->findChildren<AppText*>(name))
      if (t->isVisibleTo(page)) out << t->text();
    return out;
  }
  // The assertion leaves only this function when the field is missing; the calling test is marked
  // as failed but goes on.
  static void fill(QWidget* page, const QString& name, const QString& text) {
    QLineEdit* field = page->findChild<QLineEdit*>(name);
    ASSERT_TRUE(field) << name.toStdString();
    field->setText(text);
  }
  // A missing field gives a text that is not empty, so it can't be taken for a field that was
  // cleared.
  static QString fieldText(QWidget* page, const QString& name) {
    QLineEdit* field = page->findChild<QLineEdit*>(name);
    return field ? field->text() : QStringLiteral("<no field>");
  }

  std::shared_ptr<SheetShares> shares = std::make_shared<SheetShares>();
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

// A goal that isn't a number doesn't stop the save: "lots" is stored as 100000.
TEST_F(DonationAdminPagesTest, ALetteredGoalCreatesACampaignOfOneLakh) {
  auto* page = qobject_cast<CampaignManagementPage*>(open("/campaigns"));
  ASSERT_TRUE(page);
  spinUntil([page] { return !texts(page, "campaignEmpty").isEmpty(); });
  EXPECT_EQ(texts(page, "campaignEmpty"), QStringList{"No campaigns — tap + to create"});
  AppDialog* dialog = page->_showCreateDialog();
  drainEvents();
  fill(dialog, "campaignTitleField", "Library");
  fill(dialog, "campaignGoalField", "lots");
  QPushButton* create = dialog->findChild<QPushButton*>("campaignCreate");
  ASSERT_TRUE(create);
  create->click();
  create->click();  // a second tap while the first save runs stores nothing more
  // The first record ends the wait, and the events run after it give a second save the chance to
  // show up before the records are counted.
  spinUntil([this] { return !stored("ngos/ngo_001/campaigns").isEmpty(); });
  drainEvents();
  const QList<cloud::Map> campaigns = stored("ngos/ngo_001/campaigns");
  ASSERT_EQ(campaigns.size(), 1);
  EXPECT_EQ(campaigns[0].value("goalAmount").toDouble(), 100000.0);
  EXPECT_EQ(campaigns[0].value("title").toString(), "Library");
  // The category wasn't touched in the dialog, so this is its preset value.
  EXPECT_EQ(campaigns[0].value("category").toString(), "education");
  spinUntil([page] { return !texts(page, "campaignTitle").isEmpty(); });
  // The card joins the title and the Hindi title with " / ". No Hindi title was typed, so nothing
  // follows the slash.
  EXPECT_EQ(texts(page, "campaignTitle"), QStringList{"Library / "});
}

TEST_F(DonationAdminPagesTest, ACampaignCardShowsItsBoundedShareAndItsCodeOnlyWithAPayload) {
  // 1500 of 1000 would be 150%, but the share is held at 100% and the bar at 1.0, while the
  // amounts are shown as they are.
  put("ngos/ngo_001/campaigns/a", {{"title", "Over"}, {"titleHi", "अधिक"}, {"goalAmount", 1000}, {"raisedAmount", 1500},
                                   {"qrPayload", "TESSARO|donate|ngo_001|campaign|a"}});
  // With a goal of 0 there is nothing to divide by, so the share is 0% although 300 came in. The
  // null payload leaves out the whole row of the code, not just the picture.
  put("ngos/ngo_001/campaigns/b", {{"title", "NoGoal"}, {"titleHi", "x"}, {"goalAmount", 0}, {"raisedAmount", 300},
                                   {"qrPayload", nullptr}});
  auto* page = open("/campaigns");
  spinUntil([page] { return page->findChildren<QWidget*>("campaignCard").size() == 2; });
  const QList<QWidget*> cards = page->findChildren<QWidget*>("campaignCard");
  ASSERT_EQ(cards.size(), 2);
  EXPECT_EQ(cards[0]->findChild<AppText*>("campaignAmounts")->text(), "₹1500 / ₹1000 (100%)");
  EXPECT_EQ(cards[0]->findChild<ProgressLine*>("campaignProgress")->fraction(), 1.0);
  EXPECT_TRUE(cards[0]->findChild<QrCodeView*>("campaignQr"));
  EXPECT_EQ(cards[1]->findChild<AppText*>("campaignAmounts")->text(), "₹300 / ₹0 (0%)");
  EXPECT_EQ(cards[1]->findChild<ProgressLine*>("campaignProgress")->fraction(), 0.0);
  EXPECT_FALSE(cards[1]->findChild<QWidget*>("campaignQrRow"));
}

TEST_F(DonationAdminPagesTest, TheCsrFormRecordsOnlyAWholeRupeeAndEmptiesItselfThen) {
  QWidget* page = open("/csr_donations");
  ASSERT_TRUE(qobject_cast<CsrDonationsPage*>(page));
  spinUntil([page] { return !texts(page, "csrEmpty").isEmpty(); });
  fill(page, "csrCompanyField", "Tata Steel");
  // Half a rupee is below the smallest amount the form takes, so nothing is saved and both fields
  // keep their text for the user to correct.
  fill(page, "csrAmountField", "0.5");
  page->findChild<AppButton*>("csrRecordButton")->button()->click();
  // Nothing visible marks a refusal, so events are run for a while to let a wrong save reach the
  // store before it is checked.
  drainEvents(50);
  EXPECT_TRUE(stored("ngos/ngo_001/csr_donations").isEmpty());
  EXPECT_EQ(fieldText(page, "csrCompanyField"), "Tata Steel");
  EXPECT_EQ(fieldText(page, "csrAmountField"), "0.5");

  fill(page, "csrAmountField", "2500");
  page->findChild<AppButton*>("csrRecordButton")->button()->click();
  // The form clears itself only once a record is accepted, so the empty company field is the sign
  // that the save is through.
  spinUntil([page] { return fieldText(page, "csrCompanyField").isEmpty(); });
  const QList<cloud::Map> records = stored("ngos/ngo_001/csr_donations");
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records[0].value("companyName").toString(), "Tata Steel");
  EXPECT_EQ(records[0].value("amount").toDouble(), 2500.0);
  EXPECT_EQ(fieldText(page, "csrAmountField"), "");
  EXPECT_EQ(visibleSnackText(window.get()), "CSR donation recorded");
  // The list gets its own wait, as the new row need not be there yet when the form is cleared.
  spinUntil([page] { return !texts(page, "csrCompany").isEmpty(); });
  EXPECT_EQ(texts(page, "csrCompany"), QStringList{"Tata Steel"});
  EXPECT_EQ(texts(page, "csrAmount"), QStringList{"₹2500"});
}

TEST_F(DonationAdminPagesTest, TheCsrSheetNamesEachCompanyAndItsReceipt) {
  AppLocale::setHindi(false);
  // The document id matters here: the receipt in the sheet is made from it, so r1 becomes
  // "CSR-r1".
  put("ngos/ngo_001/csr_donations/r1", {{"companyName", "Infosys"}, {"amount", 5000}, {"donatedAt", kDay}});
  QWidget* page = open("/csr_donations");
  spinUntil([page] { return !texts(page, "csrCompany").isEmpty(); });
  // Searched from the window and not from the page, so it is found wherever in the window it sits.
  QWidget* exportButton = page->window()->findChild<QWidget*>("csrExport");
  ASSERT_TRUE(exportButton);
  // The button is held as a plain QWidget, which has no click(), so the call goes by name through
  // Qt's meta-object system.
  QMetaObject::invokeMethod(exportButton, "click");
  spinUntil([this] { return !shares->paths.isEmpty(); }, 20000);
  ASSERT_EQ(shares->paths.size(), 1);
  const XlsxReadResult read = readXlsxFile(shares->paths[0]);
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  const auto& sheets = read.workbook->sheets();
  // The sheet is found by name, so the place of the sheet in the workbook may change without
  // breaking the test.
  const auto donors = std::find_if(sheets.begin(), sheets.end(), [](const XlsxSheet& s) { return s.name() == "Donors"; });
  ASSERT_NE(donors, sheets.end());
  const XlsxSheet& sheet = *donors;
  // Rows and columns count from 0: the first company is in row 1, with its name in column 0 and
  // its receipt in column 5.
  EXPECT_EQ(sheet.cell(1, 0).toString(), "Infosys");
  EXPECT_EQ(sheet.cell(1, 5).toString(), "CSR-r1");
}

TEST_F(DonationAdminPagesTest, Pictures) {
  // 62000.5 of 150000 is about 41%, so the picture shows a bar that is partly filled and an amount
  // with a fraction.
  put("ngos/ngo_001/campaigns/a", {{"title", "Smart Classroom for Morvashi"}, {"titleHi", "मोरवाशी स्मार्ट कक्षा"},
                                   {"description", "Projector, speakers and a board for class 8."},
                                   {"goalAmount", 150000}, {"raisedAmount", 62000.5},
                                   {"qrPayload", "TESSARO|donate|ngo_001|campaign|a"}});
  put("ngos/ngo_001/csr_donations/r1", {{"companyName", "Infosys Foundation"}, {"contactPerson", "R. Mehta"},
                                        {"amount", 250000}, {"donatedAt", kDay}});
  forEachScreenShot([this](const ScreenShot& shot) {
    // Each shot opens both pages anew at its own window size. The picture of the first has to be
    // taken before the second open(), which destroys it, and each waits for its data so that no
    // empty list is pictured.
    QWidget* campaigns = open("/campaigns", shot.windowSize());
    spinUntil([campaigns] { return campaigns->findChild<QWidget*>("campaignCard") != nullptr; });
    takeScreenShot(*window, "campaigns", shot);
    QWidget* csr = open("/csr_donations", shot.windowSize());
    spinUntil([csr] { return !texts(csr, "csrCompany").isEmpty(); });
    takeScreenShot(*window, "csr_donations", shot);
  });
}

}  // namespace
