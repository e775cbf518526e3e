// The payment reports: the periods' bounds, and the page as the route table builds it for the NGO's
// administrator, over the embedded cloud, with its PDF read back with poppler and its spreadsheet with the
// project's reader.
#include "core/export/erp_export_service.h"
#include "core/export/xlsx_reader.h"
#include "core/routing/presentation/app_router.h"
#include "features/admin/presentation/admin_action_card.h"
#include "features/payment_reconciliation/payment_reconciliation_screens.h"
#include "features/payment_reconciliation/presentation/pages/reconciliation_reports_page.h"
#include "features/payment_reconciliation/presentation/report_period.h"
#include "kit/paths.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/segmented_choice.h"

#include "../timetable/export/printed_pdf.h"
#include "cloud/fault_injector.h"
#include "cloud/firestore.h"
#include "support/app_test_device.h"
#include "support/qpdf_check.h"
#include "support/recording_share_target.h"
#include "support/screen_shots.h"
#include "support/screens_router.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>

#include <set>

namespace {

using namespace lumora::test;
using timetable_export_test::PrintedPdf;

// Checks the payment reports from the inside out: first the period filter and the paise total as
// plain functions, then the page over donations, logs and webhook events stored in the embedded
// cloud, and finally the ways into it through the app's guarded routes. Page tests store their
// data, open the page, wait for a named text and compare what is visible. Exports are pressed like
// a user would, and the file handed to a recording share target is read back. Most page data hangs
// on the real current date, so expected dates are computed from it.
DonationRecord reportDonationAt(const QString& id, const kit::LocalDateTime& at, double amount = 500) {
  DonationRecord d;
  d.id = id;
  d.donorName = QStringLiteral("Donor ") + id;
  d.amount = amount;
  d.receiptNumber = QStringLiteral("DON-2026-") + id;
  d.donatedAt = at;
  return d;
}

QStringList reportIdsOf(const QList<DonationRecord>& donations) {
  QStringList ids;
  for (const DonationRecord& d : donations) ids << d.id;
  return ids;
}

// Periods are the calendar day, month and year that contain now, not spans of hours. With now at
// 28 February 15:00, the last moment of 27 February is little more than 15 hours back and still
// falls outside daily.
TEST(ReportPeriodTest, EachPeriodKeepsTheDonationsOfItsCalendarDayMonthOrYear) {
  using P = ReportPeriod;
  using T = kit::LocalDateTime;
  // The upper bound is the end of the period and not now itself: 23:59:59.999 on the same day is
  // kept by daily although it lies ahead of 15:00, and 1 March is kept by annual.
  const struct {
    const char* label;
    T now;
    T at;
    std::set<P> keptBy;  // reconciliation keeps every one
  } cases[] = {
      // The last day of a month, in the afternoon.
      {"midnight starting today", T(2026, 2, 28, 15), T(2026, 2, 28), {P::daily, P::monthly, P::annual}},
      {"today's last moment",
       T(2026, 2, 28, 15),
       T(2026, 2, 28, 23, 59, 59, 999),
       {P::daily, P::monthly, P::annual}},
      {"yesterday's last moment",
       T(2026, 2, 28, 15),
       T(2026, 2, 27, 23, 59, 59, 999),
       {P::monthly, P::annual}},
      {"the month's first moment", T(2026, 2, 28, 15), T(2026, 2, 1), {P::monthly, P::annual}},
      {"the month before's last day", T(2026, 2, 28, 15), T(2026, 1, 31, 23, 59, 59), {P::annual}},
      {"the next month's first moment", T(2026, 2, 28, 15), T(2026, 3, 1), {P::annual}},
      {"the same day a year earlier", T(2026, 2, 28, 15), T(2025, 2, 28, 15), {}},
      {"the year's first moment", T(2026, 2, 28, 15), T(2026, 1, 1), {P::annual}},
      {"the year before's last moment", T(2026, 2, 28, 15), T(2025, 12, 31, 23, 59, 59, 999), {}},
      // The year's last day, just before midnight.
      {"new year's eve", T(2026, 12, 31, 23, 59), T(2026, 12, 31), {P::daily, P::monthly, P::annual}},
      {"the first of December", T(2026, 12, 31, 23, 59), T(2026, 12, 1), {P::monthly, P::annual}},
      {"the next year's first moment", T(2026, 12, 31, 23, 59), T(2027, 1, 1), {}},
      // A leap day, and the day a year later that has the same month but not the same day.
      {"a leap day a year earlier", T(2025, 2, 28, 12), T(2024, 2, 29, 12), {}},
      {"the same month's 29th", T(2024, 2, 29, 12), T(2024, 2, 28, 12), {P::monthly, P::annual}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QList<DonationRecord> one{reportDonationAt("x", c.at)};
    for (P period : {P::daily, P::monthly, P::annual}) {
      SCOPED_TRACE(reportPeriodName(period).toStdString());
      // The list holds one donation, so the filtered size is 1 or 0, just as count() on a set is.
      EXPECT_EQ(filterByPeriod(one, period, c.now).size(), c.keptBy.count(period) ? 1 : 0);
    }
    // Reconciliation does not filter by date: it keeps even the donations of another year.
    EXPECT_EQ(filterByPeriod(one, P::reconciliation, c.now).size(), 1);
  }
}

TEST(ReportPeriodTest, AFilterKeepsTheListsOrderAndTheTotalCountsWholePaise) {
  const kit::LocalDateTime now(2026, 3, 5, 10);
  // The list is deliberately out of time order: c is from 9:00 on the 5th, b from the 1st and a
  // from 8:00 on the 5th. The expected c, b, a shows that the filter drops entries without
  // sorting.
  const QList<DonationRecord> donations{reportDonationAt("c", kit::LocalDateTime(2026, 3, 5, 9), 0.125),
                                        reportDonationAt("old", kit::LocalDateTime(2025, 3, 5, 9), 1000),
                                        reportDonationAt("b", kit::LocalDateTime(2026, 3, 1), 0.125),
                                        reportDonationAt("a", kit::LocalDateTime(2026, 3, 5, 8), 1250.5)};
  // Only the donation from 2025 drops out. The total is then 13 + 13 + 125050 = 125076 paise;
  // adding the rupees first would make 0.25 of the two small ones, 25 paise, and end at 125075.
  const QList<DonationRecord> month = filterByPeriod(donations, ReportPeriod::monthly, now);
  EXPECT_EQ(reportIdsOf(month), (QStringList{"c", "b", "a"}));
  // Each amount is rounded to the paisa first: two eighths of a rupee are 13 paise each.
  EXPECT_EQ(totalPaise(month), 125076);
  EXPECT_EQ(totalPaise({}), 0);
}

struct ReportPeriodLabelCase {
  ReportPeriod period;
  const char* label;
  const char* file;
};

// The segment says Reconcile while its file begins with reconciliation, so the label and the file
// name cannot be derived from one another.
TEST(ReportPeriodTest, SegmentsAndFilesAreNamedAfterTheirPeriod) {
  const ReportPeriodLabelCase cases[] = {
      {ReportPeriod::daily, "Daily", "daily_donation_report.pdf"},
      {ReportPeriod::monthly, "Monthly", "monthly_donation_report.pdf"},
      {ReportPeriod::annual, "Annual", "annual_donation_report.pdf"},
      {ReportPeriod::reconciliation, "Reconcile", "reconciliation_donation_report.pdf"},
  };
  for (const ReportPeriodLabelCase& c : cases) {
    EXPECT_EQ(reportPeriodLabel(c.period), c.label);
    EXPECT_EQ(ReconciliationReportsPage::pdfFileName(c.period), c.file);
  }
  // Reconciliation is a view of the log, so an export made from it takes the month's donations;
  // the other example, annual, maps to itself.
  EXPECT_EQ(ReconciliationReportsPage::exportedPeriod(ReportPeriod::reconciliation), ReportPeriod::monthly);
  EXPECT_EQ(ReconciliationReportsPage::exportedPeriod(ReportPeriod::annual), ReportPeriod::annual);
}

// Holds the router, the window and the recording share target for one test, and the helpers that
// store data, press controls and read what the page or a file shows.
class ReconciliationReportsPageTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    AppLocale::setHindi(false);
    timetable_export_test::loadPrintFonts();
    // The share target is static, so TearDown has to take this test's recorder out again.
    ErpExportService::setShareTarget(shares);
    actAs("ngoAdmin", "");
  }
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    // A test may have slowed the server calls; the delay is removed first so that closing the page
    // and the base teardown do not wait on it.
    cloudApp->faults().setDelay(std::chrono::milliseconds(0));
    window.reset();
    router.reset();
    drainEvents();
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  // A new router and window on every call, so the chosen period starts over at the page's default.
  ReconciliationReportsPage* open(QSize size = {1280, 720}) {
    window.reset();
    router.reset();
    drainEvents();
    router = screensRouter(paymentReconciliationScreens(), container);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push("/reconciliation_reports");
    drainEvents();
    return qobject_cast<ReconciliationReportsPage*>(router->currentPage());
  }
  void put(const QString& path, const cloud::Map& data) {
    // Written through the server's own Firestore and awaited, so the document is stored before the
    // caller goes on.
    await(cloudApp->serverFirestore().doc(path).set(data));
  }
  // The donation's id is also its document id, so storing the same id twice replaces the first.
  // The status is set on a copy, leaving the caller's record as it was.
  void donate(const DonationRecord& d, DonationStatus status = DonationStatus::completed) {
    DonationRecord stored = d;
    stored.status = status;
    put("ngos/ngo_001/donations/" + d.id, stored.toFirestore());
  }
  // Takes a local time and stores it as UTC, so a page that shows local time gives the same text
  // in any time zone: inMarch(5, 9, 7) reads as 09:07 on 5 March.
  static cloud::Timestamp inMarch(int day, int hour = 0, int minute = 0) {
    return cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, day, hour, minute).toUtcMicros());
  }
  // A reconciled payment with its receipt and a manual one without, a verified event and one that is not.
  void putTwoLogsAndTwoEvents() {
    put("payment_reconciliation_logs/a", {{"ngoId", "ngo_001"},
                                          {"paymentType", "donation"},
                                          {"receiptNumber", "DON-2026-000041"},
                                          {"amount", 1250.5},
                                          {"gateway", "razorpay"},
                                          {"status", "success"},
                                          {"createdAt", inMarch(6)}});
    put("payment_reconciliation_logs/b", {{"ngoId", "ngo_001"},
                                          {"paymentType", "donation"},
                                          {"amount", 500},
                                          {"gateway", "manual"},
                                          {"status", "success"},
                                          {"createdAt", inMarch(5)}});
    put("payment_webhook_events/v", {{"gateway", "razorpay"},
                                     {"eventType", "payment.captured"},
                                     {"signatureVerified", true},
                                     {"processedAt", inMarch(5, 9, 7)}});
    put("payment_webhook_events/u", {{"gateway", "razorpay"},
                                     {"eventType", "payment.failed"},
                                     {"signatureVerified", false},
                                     {"processedAt", inMarch(4, 18, 30)}});
  }
  // Widgets that share a name are collected in child order, which the tests take as the order of
  // the list. Hidden ones are left out; visibility is judged relative to the page, so it does not
  // depend on the window being shown.
  static QStringList texts(QWidget* page, const QString& name) {
    QStringList out;
    for (AppText* t : page->findChildren<AppText*>(name))
      if (t->isVisibleTo(page)) out << t->text();
    return out;
  }
  static QString textOf(QWidget* page, const QString& name) {
    const QStringList all = texts(page, name);
    // Anything but exactly one match gives a text such as <2 shown>, so a missing or doubled label
    // fails the comparison and says how many there were.
    return all.size() == 1 ? all.front() : QStringLiteral("<%1 shown>").arg(all.size());
  }
  static void choose(ReconciliationReportsPage* page, ReportPeriod period) {
    auto* periods = page->findChild<SegmentedChoice*>("reportPeriods");
    ASSERT_TRUE(periods);
    periods->segmentButton(reportPeriodName(period))->click();
    drainEvents();
  }
  // Waits for at least one visible text of that name. It reports a timeout but does not stop the
  // test, so the checks after it still run.
  static void shows(ReconciliationReportsPage* page, const QString& name) {
    EXPECT_TRUE(spinUntil([page, name] { return !texts(page, name).isEmpty(); })) << name.toStdString();
  }
  static QAbstractButton* button(ReconciliationReportsPage* page, const QString& name) {
    // AppButton is a wrapper; clicks and the enabled state belong to the button inside it. The
    // name must exist on the page, since the result of the search is used directly.
    return page->findChild<AppButton*>(name)->button();
  }
  // Presses an export and waits until it has finished; gives the path it handed over.
  QString exportWith(ReconciliationReportsPage* page, const QString& name) {
    // The recorder keeps the files of earlier exports, so success is one more than before. If
    // nothing was added the path is empty and the reader that follows fails.
    const size_t before = shares->files.size();
    button(page, name)->click();
    // This works because exporting() is already true when click() returns; otherwise the wait
    // would end before the export had begun.
    EXPECT_TRUE(spinUntil([page] { return !page->exporting(); }, 30000));
    EXPECT_EQ(shares->files.size(), before + 1);
    return shares->files.size() > before ? shares->files.back().path : QString();
  }
  static PrintedPdf readPdf(const QString& path) {
    QFile f(path);
    // A file that cannot be opened is reported and still yields a PDF over no bytes, which is why
    // callers assert ok() before looking inside.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return PrintedPdf(f.readAll());
  }
  // The printed donation lines of every page (those that begin with a receipt number).
  static QStringList printedLines(const PrintedPdf& pdf) {
    // The PDF is read word by word, so a donation line contributes just its receipt number, and
    // the size of the list is the number of printed donations.
    QStringList lines;
    for (int p = 0; p < pdf.pages(); ++p)
      for (const QString& word : pdf.texts(p))
        if (word.startsWith("DON-")) lines << word;
    return lines;
  }

  // Shared with the export service, which holds it from SetUp until TearDown.
  std::shared_ptr<RecordingShareTarget> shares = std::make_shared<RecordingShareTarget>();
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(ReconciliationReportsPageTest, EachPeriodShowsItsCompletedDonationsAndTheirTotalInPaise) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // Today at fixed hours, newest first: the list is ordered by the donation time.
  const auto today = [&now](int hour) {
    // These hours may lie ahead of the current time. That does no harm, since the periods go by
    // calendar day, and it keeps the order of the list fixed whatever the hour of the run.
    return kit::LocalDateTime(now.year(), now.month(), now.day(), hour);
  };
  donate(reportDonationAt("000001", today(12), 1250.5));
  donate(reportDonationAt("000002", today(11), 0.125));
  donate(reportDonationAt("000003", today(10), 0.125));
  // The same day and month one year back, so a filter that forgot the year would count it in all
  // three periods.
  donate(reportDonationAt("000004", kit::LocalDateTime(now.year() - 1, now.month(), now.day(), now.hour())));
  // Large enough to change the total visibly if a pending donation were counted.
  donate(reportDonationAt("000005", now, 9000), DonationStatus::pending);
  ReconciliationReportsPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->period(), ReportPeriod::monthly);
  shows(page, "periodTotal");
  // All three counted donations are from today, so each period must show the same count, total and
  // lines.
  for (ReportPeriod period : {ReportPeriod::monthly, ReportPeriod::daily, ReportPeriod::annual}) {
    SCOPED_TRACE(reportPeriodName(period).toStdString());
    choose(page, period);
    // The page rounds 1250.76 to whole rupees for the heading. The lines are rounded on their own,
    // which gives ₹1251, ₹0 and ₹0.
    EXPECT_EQ(textOf(page, "periodTotal"), reportPeriodName(period).toUpper() + " Donations: ₹1251");
    EXPECT_EQ(textOf(page, "periodCount"), "3 transactions");
    EXPECT_EQ(texts(page, "donationLineTitle"),
              (QStringList{"Donor 000001 — ₹1251", "Donor 000002 — ₹0", "Donor 000003 — ₹0"}));
  }
  const QString date = now.toQDate().toString("d/M/yyyy");
  EXPECT_EQ(texts(page, "donationLineLine").front(), "DON-2026-000001 | " + date);

  // The totals of the PDF count the paise of every amount.
  choose(page, ReportPeriod::daily);
  const PrintedPdf pdf = readPdf(exportWith(page, "exportPdf"));
  ASSERT_TRUE(pdf.ok());
  const QString text = pdf.text();
  // The total has two decimals and comes from whole paise, 125050 + 13 + 13. Donation lines drop a
  // trailing zero, so 1250.5 stays as it is and 0.125 prints as 0.13.
  for (const QString& line :
       {QString("daily Donation Report"), QString("Lumora NGO"), QString("Total: ₹1250.76"),
        QString("Transactions: 3"), "DON-2026-000001 | Donor 000001 | ₹1250.5 | " + date,
        "DON-2026-000002 | Donor 000002 | ₹0.13 | " + date}) {
    EXPECT_TRUE(text.contains(line)) << line.toStdString() << " in: " << text.toStdString();
  }
  EXPECT_EQ(QFileInfo(shares->files.back().path).fileName(), "daily_donation_report.pdf");
}

TEST_F(ReconciliationReportsPageTest, AnEmptyPeriodShowsNothingOwedAndExportsAnEmptyReport) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // A donation does exist, but from last year, so it is the period that is empty and not the
  // collection.
  donate(reportDonationAt("000004", kit::LocalDateTime(now.year() - 1, now.month(), now.day(), now.hour())));
  ReconciliationReportsPage* page = open();
  ASSERT_TRUE(page);
  shows(page, "periodTotal");
  EXPECT_EQ(textOf(page, "periodTotal"), "MONTHLY Donations: ₹0");
  EXPECT_EQ(textOf(page, "periodCount"), "0 transactions");
  EXPECT_TRUE(texts(page, "donationLineTitle").isEmpty());
  // With nothing to print the export still produces a one-page report with its totals at zero.
  const PrintedPdf pdf = readPdf(exportWith(page, "exportPdf"));
  ASSERT_TRUE(pdf.ok());
  EXPECT_EQ(pdf.pages(), 1);
  EXPECT_TRUE(pdf.text().contains("Total: ₹0.00")) << pdf.text().toStdString();
  EXPECT_TRUE(pdf.text().contains("Transactions: 0"));
  EXPECT_TRUE(printedLines(pdf).isEmpty());
}

TEST_F(ReconciliationReportsPageTest, AHundredAndTwentyDonationsListFiftyPrintAHundredAndCountAll) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // Padding to six digits gives 000001 to 000120, so each donation has its own document. At 100
  // rupees each they come to 12000.
  for (int i = 1; i <= 120; ++i)
    donate(reportDonationAt(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), now, 100));
  ReconciliationReportsPage* page = open();
  ASSERT_TRUE(page);
  shows(page, "periodTotal");
  EXPECT_EQ(textOf(page, "periodTotal"), "MONTHLY Donations: ₹12000");
  EXPECT_EQ(textOf(page, "periodCount"), "120 transactions");
  // The list on the page stops at a fixed number of lines, while the count and the total above
  // cover all 120.
  EXPECT_EQ(texts(page, "donationLineTitle").size(), ReconciliationReportsPage::kListedDonations);

  const QString path = exportWith(page, "exportPdf");
  // The file name depends on the period alone, so a later export of the same period has the same
  // path.
  EXPECT_EQ(path, QDir(kit::documentsFolder()).filePath("monthly_donation_report.pdf"));
  const PrintedPdf pdf = readPdf(path);
  ASSERT_TRUE(pdf.ok());
  EXPECT_EQ(pdf.pages(), 2);
  // A4 in points: 210 mm is 595.276 and 297 mm is 841.89 at 72 points to the inch.
  EXPECT_NEAR(pdf.pageSize().width(), 595.276, 0.01);
  EXPECT_NEAR(pdf.pageSize(1).height(), 841.89, 0.01);
  // The printed lines have their own, separate limit; the printed total and the transaction count
  // still include the donations that are not listed.
  EXPECT_EQ(printedLines(pdf).size(), ReconciliationReportsPage::kPrintedDonations);
  EXPECT_TRUE(pdf.text().contains("Total: ₹12000.00")) << pdf.text().toStdString();
  EXPECT_TRUE(pdf.text().contains("Transactions: 120"));
  // Every line lies inside the 2 cm margins.
  const double margin = 20 * 72 / 25.4;
  for (int p = 0; p < pdf.pages(); ++p) {
    for (const timetable_export_test::PrintedWord& w : pdf.words(p)) {
      // The margin is 56.69 points, with one point of slack for the glyph boxes. Boxes are
      // measured from the top of the page, so on A4 a word may start no higher than about 55.7 and
      // end no lower than about 786.2. The sides are not checked here.
      ASSERT_GE(w.box.top(), margin - 1) << p << " " << w.text.toStdString();
      ASSERT_LE(w.box.bottom(), pdf.pageSize(p).height() - margin + 1) << p << " " << w.text.toStdString();
    }
  }
  // Without a value there is nothing to compare; a value must be an empty list of problems.
  if (const std::optional<QString> problems = qpdfProblems(pdf.bytes())) EXPECT_EQ(*problems, QString());
  pdf.picture("reconciliation_reports_pdf");
}

TEST_F(ReconciliationReportsPageTest, TheReconcileExportsCoverTheCurrentMonth) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  donate(reportDonationAt("000001", now, 700));
  // Lies outside the current month, so it must be missing from both files although reconciliation
  // itself filters nothing.
  donate(reportDonationAt("000004", kit::LocalDateTime(now.year() - 1, now.month(), now.day(), now.hour())));
  ReconciliationReportsPage* page = open();
  ASSERT_TRUE(page);
  choose(page, ReportPeriod::reconciliation);
  // No log was stored, so the empty notice is the sign that the reconciliation view has loaded.
  shows(page, "logsEmpty");

  const QString pdfPath = exportWith(page, "exportPdf");
  // The name follows the chosen period, reconciliation, while the contents follow the month it is
  // exported as.
  EXPECT_EQ(pdfPath, QDir(kit::documentsFolder()).filePath("reconciliation_donation_report.pdf"));
  const PrintedPdf pdf = readPdf(pdfPath);
  ASSERT_TRUE(pdf.ok());
  EXPECT_TRUE(pdf.text().contains("reconciliation Donation Report")) << pdf.text().toStdString();
  EXPECT_EQ(printedLines(pdf), QStringList{"DON-2026-000001"});

  const QString sheetPath = exportWith(page, "exportExcel");
  EXPECT_EQ(sheetPath, QDir(kit::documentsFolder()).filePath("donor_report.xlsx"));
  const XlsxReadResult read = readXlsxFile(sheetPath);
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  const auto& sheets = read.workbook->sheets();
  // The sheet is looked up by name, so its position in the workbook may change.
  const auto donors =
      std::find_if(sheets.begin(), sheets.end(), [](const XlsxSheet& s) { return s.name() == "Donors"; });
  ASSERT_NE(donors, sheets.end());
  // Rows and columns count from zero, and the first donor stands in row 1. An empty cell in row 2
  // shows that last year's donor was left out.
  EXPECT_EQ(donors->cell(1, 0), QVariant("Donor 000001"));
  EXPECT_EQ(donors->cell(1, 2), QVariant(700.0));
  EXPECT_FALSE(donors->cell(2, 0).isValid());
}

TEST_F(ReconciliationReportsPageTest, TheLogAndTheWebhookEventsShowTheirLines) {
  putTwoLogsAndTwoEvents();
  ReconciliationReportsPage* page = open();
  ASSERT_TRUE(page);
  choose(page, ReportPeriod::reconciliation);
  shows(page, "logLineTitle");
  // Newest first: the entry of 6 March stands before that of 5 March. The first amount, 1250.5, is
  // rounded up to 1251, as in the donation list.
  EXPECT_EQ(texts(page, "logLineTitle"), (QStringList{"donation — ₹1251", "donation — ₹500"}));
  // The manual payment has no receipt number, and a dash takes its place.
  EXPECT_EQ(texts(page, "logLineLine"),
            (QStringList{"razorpay | success | DON-2026-000041", "manual | success | -"}));
  EXPECT_EQ(texts(page, "logLineDate"), (QStringList{"6/3/2026", "5/3/2026"}));
  // The log takes the place of the donation summary, so no total may remain visible.
  EXPECT_TRUE(texts(page, "periodTotal").isEmpty());

  // The webhook events are a list of their own and can arrive after the log, so they are awaited
  // separately.
  shows(page, "eventLineTitle");
  EXPECT_EQ(texts(page, "eventLineTitle"),
            (QStringList{"razorpay — payment.captured", "razorpay — payment.failed"}));
  // Events show the full time down to milliseconds, unlike the log's short dates.
  EXPECT_EQ(texts(page, "eventLineLine"),
            (QStringList{"2026-03-05 09:07:00.000", "2026-03-04 18:30:00.000"}));
  EXPECT_EQ(page->findChildren<QWidget*>("eventVerified").size(), 1);
  EXPECT_EQ(page->findChildren<QWidget*>("eventUnverified").size(), 1);

  // Back to the donations, the log leaves the page.
  choose(page, ReportPeriod::monthly);
  shows(page, "periodTotal");
  EXPECT_TRUE(texts(page, "logLineTitle").isEmpty());
}

TEST_F(ReconciliationReportsPageTest, WithoutEntriesEachListSaysSo) {
  // Twenty-five events one minute apart, from 9:00 to 9:24. They are more than the page lists, and
  // the latest, 9:24, must come first.
  for (int i = 0; i < 25; ++i) {
    put(QStringLiteral("payment_webhook_events/e%1").arg(i, 2, 10, QLatin1Char('0')),
        {{"gateway", "razorpay"}, {"eventType", "order.paid"}, {"processedAt", inMarch(5, 9, i)}});
  }
  ReconciliationReportsPage* page = open();
  ASSERT_TRUE(page);
  shows(page, "eventLineTitle");
  EXPECT_EQ(texts(page, "eventLineTitle").size(), ReconciliationReportsPage::kListedEvents);
  EXPECT_EQ(texts(page, "eventLineLine").front(), "2026-03-05 09:24:00.000");
  choose(page, ReportPeriod::reconciliation);
  shows(page, "logsEmpty");
  EXPECT_EQ(textOf(page, "logsEmpty"), "No reconciliation logs yet.");

  // The page stays open while its events are deleted, so the empty notice can appear only if the
  // list follows the server. All 25 have to go, because removing just the listed ones would let
  // the older ones move up.
  for (int i = 0; i < 25; ++i)
    await(cloudApp->serverFirestore()
              .doc(QStringLiteral("payment_webhook_events/e%1").arg(i, 2, 10, QLatin1Char('0')))
              .remove());
  shows(page, "eventsEmpty");
  EXPECT_EQ(textOf(page, "eventsEmpty"), "No webhook events logged yet.");
}

TEST_F(ReconciliationReportsPageTest, AFailedReadIsShownAsAnErrorNotAsAnEmptyList) {
  // Set before the page opens, since it starts reading at once. The count is three for the three
  // lists checked below: donations, events and logs.
  cloudApp->faults().failNext("permission-denied", 3, "Missing or insufficient permissions.");
  ReconciliationReportsPage* page = open();
  ASSERT_TRUE(page);
  shows(page, "donationsError");
  EXPECT_EQ(textOf(page, "donationsError"), "Error: Missing or insufficient permissions.");
  // A zero total would look like a month without donations, so no total may stand beside the
  // error.
  EXPECT_TRUE(texts(page, "periodTotal").isEmpty());
  shows(page, "eventsError");
  EXPECT_TRUE(texts(page, "eventsEmpty").isEmpty());
  choose(page, ReportPeriod::reconciliation);
  shows(page, "logsError");
  EXPECT_TRUE(texts(page, "logsEmpty").isEmpty());
  // An export whose read fails writes and shares nothing, and frees the buttons again.
  const QString written = QDir(kit::documentsFolder()).filePath("reconciliation_donation_report.pdf");
  // The documents folder may still hold this file from another test, and the last check would then
  // find the old one.
  QFile::remove(written);
  // Set just before the press so that the single failure meets the export's read and not one of
  // the page's.
  cloudApp->faults().failNext("permission-denied", 1, "Missing or insufficient permissions.");
  button(page, "exportPdf")->click();
  EXPECT_TRUE(spinUntil([page] { return !page->exporting(); }, 30000));
  // This test made no export before, so the recorder must still be empty.
  EXPECT_TRUE(shares->files.empty());
  EXPECT_TRUE(button(page, "exportPdf")->isEnabled());
  EXPECT_FALSE(QFile::exists(written));
}

TEST_F(ReconciliationReportsPageTest, ASecondPressWhileAnExportRunsDoesNothing) {
  donate(reportDonationAt("000001", kit::LocalDateTime::now(), 700));
  ReconciliationReportsPage* page = open();
  ASSERT_TRUE(page);
  shows(page, "periodTotal");
  // Every server call now waits a little, so the export is still reading when the buttons are pressed.
  cloudApp->faults().setDelay(std::chrono::milliseconds(40));
  // The page has already loaded without the delay, so what waits now is the export's own read.
  button(page, "exportPdf")->click();
  // The flag is up as soon as click() returns, before any event is handled; the exportWith helper
  // depends on this too.
  ASSERT_TRUE(page->exporting());
  EXPECT_FALSE(button(page, "exportPdf")->isEnabled());
  EXPECT_FALSE(button(page, "exportExcel")->isEnabled());
  // Qt ignores click() on a disabled button, so these presses have no effect as long as both
  // buttons were disabled above.
  button(page, "exportPdf")->click();
  button(page, "exportExcel")->click();
  EXPECT_TRUE(spinUntil([page] { return !page->exporting(); }, 30000));
  // Gives a second export, had one been queued, the chance to show up before the files are
  // counted.
  drainEvents();
  ASSERT_EQ(shares->files.size(), 1u);
  EXPECT_EQ(QFileInfo(shares->files.front().path).fileName(), "monthly_donation_report.pdf");
  EXPECT_TRUE(button(page, "exportPdf")->isEnabled());
  EXPECT_TRUE(button(page, "exportExcel")->isEnabled());
}

TEST_F(ReconciliationReportsPageTest, ScreenShots) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const QStringList donors{"Meera Joshi", "Asha Verma", "Ravi Kumar", "सुनीता शर्मा"};
  for (int i = 0; i < donors.size(); ++i) {
    // Gives receipts ending in 004080 to 004083 and amounts of 1500, 1750.5, 2001 and 2251.5, so
    // the four lines differ.
    DonationRecord d = reportDonationAt(QStringLiteral("00408%1").arg(i), now, 1500 + 250.5 * i);
    d.donorName = donors[i];
    donate(d);
  }
  putTwoLogsAndTwoEvents();
  forEachScreenShot([this](const ScreenShot& shot) {
    ReconciliationReportsPage* page = open(shot.windowSize());
    ASSERT_TRUE(page);
    // The donations and the events load independently, and both are in the picture, so both are
    // awaited before it is taken.
    shows(page, "periodTotal");
    shows(page, "eventLineTitle");
    takeScreenShot(*window, "reconciliation_reports_monthly", shot);
    choose(page, ReportPeriod::reconciliation);
    shows(page, "logLineTitle");
    takeScreenShot(*window, "reconciliation_reports_reconcile", shot);
  });
}

// The page under the app's own route table and guard, reached as its users reach it.
class ReconciliationReportsRouteTest : public AppTestDevice {
 protected:
  // Nobody is signed in here: each test signs in its own account, and has to do so before showAt,
  // because the guard decides by that account.
  void SetUp() override {
    AppTestDevice::SetUp();
    AppLocale::setHindi(false);
  }
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  void showAt(const QString& location) {
    router = createAppRouter(*container, buildAppRoutes(*container));
    // Without animations the new page is in place once the events are drained, so the tests need
    // not wait for a transition.
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), 1280, 720);
    router->go(location);
    drainEvents();
  }
  // The reports page may be the current page itself or sit inside another widget that the route
  // builds around it, so both are accepted.
  bool reportsOnTop() const {
    QWidget* page = router->currentPage();
    return page &&
           (qobject_cast<ReconciliationReportsPage*>(page) || page->findChild<ReconciliationReportsPage*>());
  }

  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(ReconciliationReportsRouteTest, TheNgoHomesTileOpensIt) {
  signInAccount("ngo@lumora.in", "ngoAdmin", "");
  showAt("/ngo");
  // The tile's object name contains the route it opens, so it is found without depending on its
  // label.
  auto* tile = router->view()->findChild<QAbstractButton*>("tile:/reconciliation_reports");
  ASSERT_TRUE(tile);
  tile->click();
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/reconciliation_reports");
  EXPECT_TRUE(reportsOnTop());
}

TEST_F(ReconciliationReportsRouteTest, TheConsolesFinanceCardOpensIt) {
  signInAccount("super@lumora.in", "superAdmin", "");
  showAt("/admin/finance");
  AdminActionCard* card = nullptr;
  // The cards of the hub share one object name, so the right one is picked by its English title,
  // which is why SetUp switches Hindi off.
  for (auto* c : router->view()->findChildren<AdminActionCard*>("hubCard"))
    if (c->titleText() == "Payment Reconciliation") card = c;
  // On failure the current location is printed, which tells a missing card from a visit that the
  // guard sent elsewhere.
  ASSERT_TRUE(card) << router->currentLocation().toStdString();
  card->click();
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/reconciliation_reports");
  EXPECT_TRUE(reportsOnTop());
}

TEST_F(ReconciliationReportsRouteTest, APrincipalIsSentToTheirHome) {
  signInAccount("principal@school.in", "principal", "s1");
  showAt("/reconciliation_reports");
  // The guard changes the location itself, and the check below makes sure the reports page was not
  // left on top under the new address.
  EXPECT_EQ(router->currentLocation(), "/principal");
  EXPECT_FALSE(reportsOnTop());
}

}  // namespace
