// The annual report page and its PDF, and the NGO administration screen: the social drafts and their
// decision buttons, the audit lines each viewer may read, the analysis that always ends and the backup
// status; and the console's NGO cards that now lead somewhere.
#include "ngo_ecosystem_fixture.h"

#include "core/audit/audit_log_service.h"
#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "features/admin/presentation/admin_action_card.h"
#include "features/admin/presentation/admin_module_hub_page.h"
#include "features/ngo_ecosystem/data/services/ngo_annual_report_service.h"
#include "features/ngo_ecosystem/presentation/pages/annual_transparency_report_page.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_admin_ecosystem_page.h"
#include "kit/clock.h"
#include "kit/paths.h"
#include "kit/router.h"
#include "shared/widgets/admin_card_grid.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_area.h"

#include "../timetable/export/printed_pdf.h"
#include "support/qpdf_check.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace {

using namespace ngo_ecosystem_test;
using timetable_export_test::PrintedPdf;

// Stands in for the share sheet: it keeps the paths in order and reports success, so a test can
// see which file was handed over.
struct NgoReportShares : ReportShareTarget {
  QStringList shared;
  bool share(const QString& path, const QString&) override {
    shared << path;
    return true;
  }
};

// Runs the pages against the test store, each alone in a window or, for the console, inside a
// router. The print fonts and the recording share target are set up for each test and the target
// is taken away again afterwards.
class NgoEcosystemPages : public NgoEcosystemTest {
 protected:
  void SetUp() override {
    NgoEcosystemTest::SetUp();
    timetable_export_test::loadPrintFonts();
    ErpExportService::setShareTarget(shares);
  }
  void TearDown() override {
    // The window goes first, while the router, the container and the share target its widgets may
    // use are still there. Draining then lets deferred work finish before the base class tears
    // down the store.
    window.reset();
    router.reset();
    drainEvents();
    ErpExportService::setShareTarget(nullptr);
    // The language is shared by the whole program, so it is set back for the tests that follow.
    AppLocale::setHindi(true);
    NgoEcosystemTest::TearDown();
  }
  // The page lives in `window`, so the returned pointer is good only until the window is reset or
  // open() is called again.
  template <class Page>
  Page* open() {
    auto* page = new Page(*container);
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  static void click(QWidget* w) {
    // A failed assertion leaves only this helper, not the test that called it; the test goes on
    // without the click.
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
  }
  // Renders straight from the figures, without a page or the store, in the language set at the
  // time of the call.
  static PrintedPdf pdfOf(const AnnualTransparencyData& data) {
    return PrintedPdf(NgoAnnualReportService::reportPdf(data));
  }

  std::shared_ptr<NgoReportShares> shares = std::make_shared<NgoReportShares>();
  std::unique_ptr<QWidget> window;
  // Used only by the console test; it has to outlive the window that shows its view.
  std::shared_ptr<kit::AppRouter> router;
};

TEST_F(NgoEcosystemPages, AYearWithoutUtilizationKeepsBothHeadingsWithNothingUnderThem) {
  AppLocale::setHindi(false);
  // Expenses, CSR and both breakdown lists are left at their defaults, which is the case of a year
  // with donations but no utilization.
  const AnnualTransparencyData data{
      .year = 2026, .totalDonations = 125000.5, .beneficiaries = 54, .schools = 3};
  const PrintedPdf pdf = pdfOf(data);
  ASSERT_TRUE(pdf.ok());
  ASSERT_EQ(pdf.pages(), 1);
  // A4 in points: 210 mm / 25.4 * 72 = 595.276 wide and 297 mm / 25.4 * 72 = 841.89 high.
  EXPECT_NEAR(pdf.pageSize().width(), 595.276, 0.01);
  EXPECT_NEAR(pdf.pageSize().height(), 841.89, 0.01);
  const QStringList lines = pdf.text().split(' ');
  const QString text = pdf.text();
  // Amounts are rounded to whole rupees, so 125000.5 is printed as 125001. The last entry runs
  // both headings and the closing note together, which holds only if nothing is printed between
  // them.
  for (const char* expected : {"Annual Public Transparency Report 2026", "Dornavi Trust Morvashi",
                               "वार्षिक सार्वजनिक पारदर्शिता रिपोर्ट", "Total Donations Received ₹125001",
                               "Total Expenses ₹0", "Beneficiaries 54", "Schools Impacted 3",
                               "Project-wise Expenses School-wise Impact This report is auto-generated"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in: " << text.toStdString();
  }
  // The check may give no result at all; the PDF is judged only when there is one.
  if (const std::optional<QString> problems = qpdfProblems(pdf.bytes())) EXPECT_EQ(*problems, QString());
  pdf.picture("ngo_ecosystem/annual_report_pdf_empty");
}

TEST_F(NgoEcosystemPages, InHindiThePdfsFiveLabelsAreHindiAndTheScreensStayEnglish) {
  signInNgo();
  const int year = kit::LocalDateTime::now().year();
  // One record with both a project and a school, so that each of the two breakdowns gets exactly
  // one line.
  put("utilization",
      {{"amount", 800}, {"projectName", "Smart Board"}, {"schoolId", "s7"}, {"expenseDate", at(year, 1, 3)}});
  AppLocale::setHindi(true);
  const QString text = pdfOf(await(store().buildAnnualData(year))).text();
  for (const char* label : {"कुल दान", "कुल व्यय", "CSR योगदान", "लाभार्थी", "स्कूल"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label << " in: " << text.toStdString();
  // The Hindi labels must replace the English ones, not stand beside them.
  EXPECT_FALSE(text.contains("Total Donations Received"));
  EXPECT_TRUE(text.contains("Smart Board ₹800")) << text.toStdString();
  EXPECT_TRUE(text.contains("School-wise Impact s7")) << text.toStdString();
  pdfOf(await(store().buildAnnualData(year))).picture("ngo_ecosystem/annual_report_pdf_hi");

  auto* page = open<AnnualTransparencyReportPage>();
  // The rows can be read only after the figures have arrived and the spinner has gone.
  ASSERT_TRUE(spinUntil([page] { return !page->showsProgress(); }));
  QStringList labels;
  // Only the first column, the label, is kept; value(0) gives an empty text for an empty row
  // instead of failing.
  for (const QStringList& row : page->rows()) labels << row.value(0);
  // The schools are in the PDF alone.
  EXPECT_EQ(labels, QStringList({"Total Donations", "Total Expenses", "CSR Contributions", "Beneficiaries",
                                 "Schools Impacted", "Smart Board"}));
  EXPECT_EQ(page->rows().value(5), QStringList({"Smart Board", "₹800"}));
  click(page->downloadButton());
  // The file reaches the share target some time after the click, so the test waits for the first
  // recorded path.
  ASSERT_TRUE(spinUntil([this] { return !shares->shared.isEmpty(); }));
  EXPECT_EQ(shares->shared.value(0),
            QDir(kit::documentsFolder()).filePath(QString("annual_transparency_%1.pdf").arg(year)));
}

TEST_F(NgoEcosystemPages, ManyProjectsFlowOverFurtherA4Pages) {
  AnnualTransparencyData data{.year = 2025};
  // 60 projects and 60 schools make 120 lines, enough to need at least three pages.
  for (int i = 0; i < 60; ++i) {
    data.projectExpenses.append({QString("Project %1").arg(i), 100.0 + i});
    data.schoolImpact.append({QString("school_%1").arg(i), 100.0 + i});
  }
  const PrintedPdf pdf = pdfOf(data);
  ASSERT_GE(pdf.pages(), 3);
  for (int p = 0; p < pdf.pages(); ++p) EXPECT_NEAR(pdf.pageSize(p).height(), 841.89, 0.01);
  // The closing note belongs after the last line, so it is looked for on the last page.
  EXPECT_TRUE(pdf.text(pdf.pages() - 1).contains("auto-generated"));
  EXPECT_EQ(NgoAnnualReportService::fileNameFor(2025), "annual_transparency_2025.pdf");
}

TEST_F(NgoEcosystemPages, AFailedReadKeepsTheSpinner) {
  // Signed out, the donations are not the public's to read.
  auto* page = open<AnnualTransparencyReportPage>();
  drainEvents();
  EXPECT_TRUE(page->showsProgress());
}

TEST_F(NgoEcosystemPages, ApprovingAPostRemovesItsButtons) {
  signInNgo();
  auto* page = open<NgoAdminEcosystemPage>();
  QStringList tabs;
  for (int i = 0; i < page->tabs()->count(); ++i) tabs << page->tabs()->tabText(i);
  EXPECT_EQ(tabs, QStringList({"Social", "Compliance", "AI Analytics", "Backup"}));
  page->postField()->setText("Tree plantation day at Sindola");
  // The platform is chosen once; the empty post further down is sent with the same choice.
  ASSERT_TRUE(page->platformBox()->choose("instagram"));
  click(page->submitButton());
  ASSERT_TRUE(spinUntil([page] { return page->postRows().size() == 1; }));
  // The field is emptied once the post is stored, so the next click sends a post without text.
  EXPECT_EQ(page->postField()->text(), "");
  // An empty post may be submitted too.
  click(page->submitButton());
  ASSERT_TRUE(spinUntil([page] { return page->postRows().size() == 2; }));
  // The newest post stands first, so the tree post has moved to row 1 and the empty one is row 0.
  const NgoAdminEcosystemPage::PostRow tree = page->postRows().value(1);
  EXPECT_EQ(tree.content, "Tree plantation day at Sindola");
  EXPECT_EQ(tree.line, "instagram · pending");
  EXPECT_TRUE(tree.decidable);
  ASSERT_TRUE(page->decide(tree.id, true));
  // Looked up by id and not by position, since the list is delivered anew after a decision and the
  // old row is only a copy.
  ASSERT_TRUE(spinUntil([page, &tree] {
    for (const auto& row : page->postRows())
      if (row.id == tree.id) return row.line == "instagram · approved";
    return false;
  }));
  // A decision is final: rejecting the approved post is refused and decide() returns false.
  EXPECT_FALSE(page->decide(tree.id, false));
  ASSERT_TRUE(page->decide(page->postRows().value(0).id, false));
  // The platform chosen stays chosen for the next post.
  ASSERT_TRUE(spinUntil([page] { return page->postRows().value(0).line == "instagram · rejected"; }));
  for (const auto& row : page->postRows()) EXPECT_FALSE(row.decidable);
}

TEST_F(NgoEcosystemPages, TheComplianceTabListsOnlyWhatTheViewerMayRead) {
  // As the audit log writes them: with the actor's stored school and NGO, when they have them.
  const auto logged = [this](const char* who, const char* action, std::optional<QString> ngo, qint64 micros) {
    cloud::Map record{{"actorUid", "u"}, {"actorName", who}};
    if (ngo) record.insert("ngoId", *ngo);
    record.insert("action", action);
    record.insert("entityType", "campaign");
    record.insert("entityId", "c1");
    record.insert("createdAt", cloud::Timestamp::fromMicros(micros));
    await(db().collection("audit_logs").add(record));
  };
  logged("Nidhi", "campaign_saved", QString("ngo_001"), 3'000'000);
  logged("Other NGO", "campaign_closed", QString("ngo_002"), 2'000'000);
  logged("Donor", "donation_made", std::nullopt, 1'500'000);
  logged("Old", "old", std::nullopt, 1'000'000);
  signInNgo();
  auto* page = open<NgoAdminEcosystemPage>();
  ASSERT_TRUE(spinUntil([page] { return !page->auditRows().isEmpty(); }));
  // Gives further lines time to arrive, so that one which must stay hidden would show up in the
  // exact comparison.
  drainEvents();
  EXPECT_EQ(page->auditRows(), (QList<QStringList>{{"campaign_saved — campaign", "Nidhi · c1"}}));
  // The page is closed before signing out, so it isn't left listening with rights it no longer
  // has.
  window.reset();
  await(container->read(authSessionProvider).signOut());

  // This administrator has no NGO of its own and so must also see the records that carry no ngoId.
  signInNgo("superAdmin", std::nullopt, "root@lumora.in");
  page = open<NgoAdminEcosystemPage>();
  // Waits for at least three rows rather than an exact number, as the wanted actions are then
  // looked up by name.
  ASSERT_TRUE(spinUntil([page] { return page->auditRows().size() >= 3; }));
  QStringList actions;
  // Cuts "campaign_saved — campaign" at the dash and keeps the action, "campaign_saved".
  for (const QStringList& row : page->auditRows()) actions << row.value(0).section(" — ", 0, 0);
  EXPECT_TRUE(actions.contains("campaign_saved") && actions.contains("donation_made") &&
              actions.contains("old"))
      << actions.join(",").toStdString();
}

TEST_F(NgoEcosystemPages, TheAnalysisEndsAndShowsItsInsight) {
  signInNgo();
  auto* page = open<NgoAdminEcosystemPage>();
  click(page->runAiButton());
  ASSERT_TRUE(spinUntil([page] { return page->insight().has_value(); }));
  EXPECT_FALSE(page->analysisRunning());
  EXPECT_FALSE(page->runAiButton()->isLoading());
  // No donations are stored, so there is no money left over to advise on and the rules give three
  // recommendations.
  EXPECT_EQ(page->insight()->recommendations.size(), 3);

  // A failed read of the figures ends the run too, with its error shown.
  put("donations", {{"amount", "lots"}});
  click(page->runAiButton());
  // The insight of the first run says nothing about the second, so the wait here is for the run
  // itself to end.
  ASSERT_TRUE(spinUntil([page] { return !page->analysisRunning(); }));
  ASSERT_TRUE(page->analysisError().has_value());
  EXPECT_FALSE(page->runAiButton()->isLoading());
}

TEST_F(NgoEcosystemPages, LeavingWhileTheAnalysisRunsDropsItsResultQuietly) {
  signInNgo();
  useKey();
  // In place before the page starts its run, so the answer limit can be passed without waiting for
  // it.
  kit::ScopedFakeClock clock;
  answer = [](const HttpRequestRecord&) { return HttpReply{.delayMs = 600000}; };
  std::vector<QString> failures;
  // Collects the failures of detached tasks, which have no caller to throw to. The former handler
  // is kept to be put back.
  const auto previous = kit::setDetachedFailureHandler(
      [&failures](const QString& tag, const QString& message) { failures.push_back(tag + ": " + message); });
  auto* page = open<NgoAdminEcosystemPage>();
  click(page->runAiButton());
  EXPECT_TRUE(page->analysisRunning());
  ASSERT_TRUE(spinUntil([this] { return !model.requests().isEmpty(); }));
  // Destroys the page while its request is still open; a result that touched the page from here on
  // would touch a deleted object.
  window.reset();
  drainEvents();
  clock.clock.advance(OnlineModelRequests::kAnswerLimit);
  drainEvents();
  // The condition never holds, so this simply runs the event loop for 200 ms and gives a late
  // result the time to do harm.
  spinUntil([] { return false; }, 200);
  // Put back before the check, because the handler refers to the local `failures`. The message
  // below calls front() only when the check fails, that is when the list has an entry.
  kit::setDetachedFailureHandler(previous);
  EXPECT_TRUE(failures.empty()) << failures.front().toStdString();
}

TEST_F(NgoEcosystemPages, TheBackupTabShowsTheLoggedStatus) {
  signInNgo();
  auto* page = open<NgoAdminEcosystemPage>();
  ASSERT_TRUE(spinUntil([page] { return !page->backupRows().isEmpty(); }));
  // With no backup logged the tab still shows its three rows, filled with defaults instead of
  // being left empty.
  EXPECT_EQ(page->backupRows(),
            (QList<QStringList>{{"Status", "No backup yet"}, {"Records", "0"}, {"Last Backup", "Never"}}));
  const kit::LocalDateTime done(2026, 12, 17, 2, 0, 5);
  // The 250000 microseconds added to 02:00:05 must come out as the ".250" at the end of the shown
  // time.
  await(db().collection("backup_logs")
            .add({{"ngoId", "ngo_001"},
                  {"status", "completed"},
                  {"recordCount", 812},
                  {"completedAt", cloud::Timestamp::fromMicros(done.toUtcMicros() + 250'000)}}));
  click(page->refreshBackupButton());
  // Row 1, column 1 is the record count. value() gives an empty text while the rows are missing,
  // so the condition can be polled at any moment.
  ASSERT_TRUE(spinUntil([page] { return page->backupRows().value(1).value(1) == "812"; }));
  EXPECT_EQ(page->backupRows().value(2), QStringList({"Last Backup", "2026-12-17 02:00:05.250"}));
}

TEST_F(NgoEcosystemPages, TheConsolesNgoCardsLeadToTheScreen) {
  EXPECT_TRUE(ScreenEntries::showsDeclared("/ngo_admin"));
  EXPECT_TRUE(ScreenEntries::showsDeclared("/annual_report"));
  signInNgo("superAdmin", std::nullopt, "root@lumora.in");
  // Built after the sign-in, so the first navigation already runs as the superAdmin.
  router = createAppRouter(*container, buildAppRoutes(*container));
  // Without animations a new page is in place as soon as the events are drained, and the click
  // isn't aimed at a moving card.
  router->setAnimationsEnabled(false);
  window = showInWindow(router->view(), 1280, 800);
  router->go("/admin/ngo");
  drainEvents();
  auto* hub = router->view()->findChild<AdminModuleHubPage*>();
  ASSERT_TRUE(hub);
  // The titles below are compared in English, so the language is switched before they are read.
  AppLocale::setHindi(false);
  QWidget* list = nullptr;
  QStringList titles;
  for (QWidget* card : hub->grid()->cards()) {
    auto* action = qobject_cast<AdminActionCard*>(card);
    ASSERT_TRUE(action);
    titles << action->titleText();
    // The card is picked by its title, so the test doesn't depend on its place in the grid; it
    // stays null if no card matches.
    if (action->titleText() == "NGO List") list = card;
  }
  EXPECT_TRUE(titles.contains("Create / Edit NGO") && titles.contains("Activate / Deactivate NGO"))
      << titles.join("|").toStdString();
  ASSERT_TRUE(list) << titles.join("|").toStdString();
  click(list);
  // Both are checked: the location shows where the card leads, the page that the route really
  // builds its screen for this role.
  EXPECT_EQ(router->currentLocation(), "/ngo_admin");
  EXPECT_TRUE(router->view()->findChild<NgoAdminEcosystemPage*>());
}

}  // namespace
