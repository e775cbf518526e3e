/*
 * Opens the storage monitor on a prepared device and compares its rows, chart slices, paths and
 * alert cards with exact texts. Each page test first writes folder files, settings or queue
 * entries and then calls open(), because the page takes its figures when it loads. The page's
 * counters of completed loads and syncs tell a test when later background work has ended. The size
 * formatter is checked on its own, without a page.
 */
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/storage/storage_policy_service.h"
#include "core/sync/firestore_sync_service.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/pie_chart.h"

#include "storage_dashboard_fixture.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace {

using namespace storage_dashboard_test;

class StorageMonitoringDashboardPageTest : public StorageDashboardTest {
 protected:
  void SetUp() override {
    // The expected texts are English, so the language is set before any test opens the page.
    StorageDashboardTest::SetUp();
    AppLocale::setHindi(false);
  }
  // Gives each slice as title=value with the value rounded to a whole number, so a test can
  // compare the chart, order included, as plain strings.
  static QStringList slices(const StorageMonitoringDashboardPage* page) {
    QStringList out;
    for (const PieChartSlice& slice : page->chart()->slices()) out << slice.title + u'=' + QString::number(qRound64(slice.value));
    return out;
  }
  // Joins the object name of each visible alert card to its first text. Hidden cards are left out,
  // and the list keeps the order in which the cards are found, which lets a test check which alert
  // comes first.
  static QStringList alertCards(const StorageMonitoringDashboardPage* page) {
    QStringList out;
    for (const AppCard* card : page->list()->findChildren<AppCard*>()) {
      if (card->objectName().startsWith("alert_") && card->isVisible())
        out << card->objectName() + u':' + card->findChildren<AppText*>().value(0)->text();
    }
    return out;
  }
};

TEST(StorageMonitorSizes, ThePagesSizeTextSwitchesToMegabytesAt1048576Bytes) {
  // The unit is chosen before rounding: 1,023 / 1,024 rounds to 1.0 KB, and 1,048,575 bytes stays
  // in KB although it rounds to 1024.0. The last case shows that there is no step up to gigabytes.
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {{0, "0.0 KB"},           {1'023, "1.0 KB"},          {1'048'575, "1024.0 KB"},
               {1'048'576, "1.00 MB"}, {524'288'000, "500.00 MB"}, {1'073'741'824, "1024.00 MB"}};
  for (const auto& c : cases) EXPECT_EQ(StorageMonitoringDashboardPage::formatSize(c.bytes), c.text) << c.bytes;
}

TEST_F(StorageMonitoringDashboardPageTest, AnEmptyMachineShowsNeverZeroCostAGreenCardAndTheEmptyChart) {
  StorageMonitoringDashboardPage* page = open();
  ASSERT_TRUE(page->snapshot());
  EXPECT_FALSE(page->showsProgress());
  EXPECT_EQ(page->rowValue("Last Data Sync"), "Never");
  EXPECT_EQ(page->rowValue("Tracked Uploads"), "0.0 KB");
  EXPECT_EQ(page->rowValue("Est. Monthly Cost"), "₹0.00");
  EXPECT_EQ(page->rowValue("Budget"), "500.00 MB");
  EXPECT_EQ(page->rowValue("Pending Queue"), "0");
  // The total is written differently from the single rows: zero is "0 B" here but "0.0 KB" for the
  // tracked uploads.
  EXPECT_EQ(page->rowValue("Total Local"), "0 B");
  EXPECT_EQ(page->pathText("Chapters"), "(not found — use Pen Drive/SSD)");
  EXPECT_EQ(page->pathText("Face"), docs("TESSARO_FACE/school_001/embeddings"));
  EXPECT_EQ(page->list()->findChild<AppText*>("costLine")->text(), "Est. Firebase: ₹0.00/month");
  // Light green: not over budget.
  EXPECT_EQ(page->list()->findChild<AppCard*>("costCard")->findChild<AppText*>()->text(), "Cost Optimization Active");
  // With no local files the chart still gets one placeholder slice of value 1.
  EXPECT_EQ(slices(page), QStringList{"Empty=1"});
  EXPECT_EQ(alertCards(page),
            QStringList{"alert_info:Chapter content folder not found. Use Pen Drive/SSD with TESSARO_CONTENT."});
}

TEST_F(StorageMonitoringDashboardPageTest, FolderSizesFillTheChartAndTablesAndTheBudgetAlertComesFirst) {
  writeFile(docs("TESSARO_CCTV/cam1/clips/a.mp4"), 2'097'152);
  // One byte below a megabyte, so the row stays in KB. The three files add up to 3,145,827 bytes,
  // which the total shows as 3.0 MB.
  writeFile(docs("TESSARO_CONTENT/Class_8/v.mp4"), 1'048'575);
  writeFile(docs("TESSARO_DOCUMENTS/school_001/r.pdf"), 100);
  // 600,000,000 / 1,048,576 is 572.20 MB, above the 500 MB budget, which raises the critical
  // alert.
  settings().put(StoragePolicyService::kBytesUploadedKey, QVariant::fromValue<qint64>(600'000'000));
  // The row shows this time with a space for the T and without the fraction of a second.
  settings().put(FirestoreSyncService::kLastSyncKey, "2026-03-05T09:07:00.123456");
  queuePhoto("p1");
  StorageMonitoringDashboardPage* page = open();
  // The face folder holds no files and gets no slice, though its table row still reads 0.0 KB.
  EXPECT_EQ(slices(page), QStringList({"CCTV=2097152", "Chapters=1048575", "Docs=100"}));
  EXPECT_EQ(page->rowValue("CCTV (NVR/Local)"), "2.00 MB");
  EXPECT_EQ(page->rowValue("Chapter Videos (SSD)"), "1024.0 KB");
  EXPECT_EQ(page->rowValue("Face Embeddings"), "0.0 KB");
  EXPECT_EQ(page->rowValue("Documents"), "0.1 KB");
  EXPECT_EQ(page->pathText("Chapters"), docs("TESSARO_CONTENT"));
  EXPECT_EQ(page->rowValue("Total Local"), "3.0 MB");
  EXPECT_EQ(page->rowValue("Tracked Uploads"), "572.20 MB");
  EXPECT_EQ(page->rowValue("Pending Queue"), "1");
  EXPECT_EQ(page->rowValue("Last Data Sync"), "2026-03-05 09:07:00");
  // The chapter folder exists in this test, so the alert about a missing one is absent.
  EXPECT_EQ(alertCards(page), QStringList({"alert_critical:Firebase Storage budget exceeded! Review uploads.",
                                           "alert_info:1 small uploads queued for sync when online."}));
}

TEST_F(StorageMonitoringDashboardPageTest, TheActionSendsTheWaitingFilesSyncsAndLoadsAgain) {
  queuePhoto("p1");
  StorageMonitoringDashboardPage* page = open();
  EXPECT_EQ(page->rowValue("Pending Queue"), "1");
  // Taken before the click, so that the reload after the sync can be told from the load that
  // opened the page.
  const int loads = page->completedLoads();
  QTest::mouseClick(page->syncButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([page] { return page->completedSyncs() == 1; }, 20000));
  ASSERT_TRUE(AppSnackBar::current(page));
  const QString text = AppSnackBar::current(page)->text();
  EXPECT_TRUE(text.startsWith("Uploaded 1 files. ")) << text.toStdString();
  // Only the presence of further text is checked, not its wording.
  EXPECT_GT(text.size(), QStringLiteral("Uploaded 1 files. ").size()) << "the run's message follows";
  ASSERT_TRUE(spinUntil([page, loads] { return page->completedLoads() > loads; }, 20000));
  drainEvents();
  EXPECT_EQ(page->rowValue("Pending Queue"), "0");
  EXPECT_NE(page->rowValue("Last Data Sync"), "Never");
}

TEST_F(StorageMonitoringDashboardPageTest, AFailedLoadShowsItsMessageAndPullingDownLoadsAgain) {
  // This entry is not valid JSON, which is enough to make the whole load fail rather than just
  // miss one entry.
  kit::BoxStore::instance().box("offline_queue").put("broken", "{not json");
  StorageMonitoringDashboardPage* page = open();
  EXPECT_FALSE(page->showsProgress());
  ASSERT_TRUE(page->errorText());
  const auto* notice = page->findChild<Notice*>("storageError");
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), *page->errorText());

  // The broken entry has to go before the reload, or the second load would fail like the first.
  kit::BoxStore::instance().box("offline_queue").remove("broken");
  auto* failure = page->findChild<PageColumn*>("storageFailure");
  ASSERT_TRUE(failure);
  // An angle delta of +120 is one wheel notch upwards, which on a list already at its top counts
  // as pulling down. The event goes straight to the viewport, so no real pointer is needed.
  QWheelEvent wheel(QPointF(100, 100), failure->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(0, 0),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(failure->viewport(), &wheel);
  // The count reaches 2 because the failed load is counted as well.
  ASSERT_TRUE(spinUntil([page] { return page->completedLoads() == 2; }, 20000));
  EXPECT_EQ(page->errorText(), std::nullopt);
  EXPECT_EQ(page->rowValue("Pending Queue"), "0");
}

}  // namespace
