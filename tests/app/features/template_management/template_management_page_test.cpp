// The template management page on the app test device over the embedded cloud: the kind filter, the
// screens before a school is chosen, creating, defaults, deleting and installing starters, the branding
// tiles and their uploads, and the way in from the drawer.
#include "picked_images.h"
#include "template_management_fixture.h"

#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "features/template_management/data/starter/template_starter_layouts.h"
#include "features/template_management/presentation/busy_bar_action.h"
#include "features/template_management/presentation/document_preview_page.h"
#include "features/template_management/presentation/template_designer_page.h"
#include "features/template_management/template_management_screens.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"

#include "support/test_util.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace template_management_test;

namespace {

using T = DocumentTemplateType;
using Entry = TemplateManagementPage::MenuEntry;

// The kind given on the way in and the one set later on the page must narrow the same list. Three
// templates of two kinds are stored, so the counts 2, 3 and 0 tell the filters apart.
TEST_F(TemplateManagementPageTest, TheKindFilterNarrowsTheListOnThePage) {
  signInAccount("asha@school.in", "principal", "s1");
  putTemplate("fee", T::feeReceipt, "Fee slip");
  putTemplate("card", T::studentIdCardFront, "Card");
  putTemplate("fee2", T::feeReceipt, "Fee slip 2");
  TemplateManagementPage* page = open(T::feeReceipt);
  ASSERT_TRUE(page);
  spinUntil([page] { return !page->shownTemplateIds().isEmpty(); });
  QStringList fees = page->shownTemplateIds();
  // The ids are sorted because their order on the page is not what this test is about.
  fees.sort();
  EXPECT_EQ(fees, QStringList({"fee", "fee2"}));

  page->setFilter(std::nullopt);
  // The full list shows at once, with no wait, so a change of filter must work on templates
  // already loaded.
  EXPECT_EQ(page->shownTemplateIds().size(), 3);
  auto* subtitle = page->findChild<QWidget*>("templateCard_card")->findChild<AppText*>("templateSubtitle");
  ASSERT_TRUE(subtitle);
  EXPECT_EQ(subtitle->text(), "Student ID Card (Front) · 0 fields");

  page->setFilter(T::salarySlip);
  EXPECT_TRUE(page->shownTemplateIds().isEmpty());
  // A filter that matches nothing gives the same message as a school with no templates.
  EXPECT_EQ(listMessage(page), "No templates yet");
}

// The demo card shows for each of the three roles, while its seed button shows for the super
// administrator alone. This account does have a school, which keeps it clear of the request to
// choose one.
TEST_F(TemplateManagementPageTest, AnEmptySchoolShowsTheDemoCardAndTheSeedOnlyToTheSuperAdministrator) {
  struct Case {
    const char* role;
    bool seeds;
  };
  for (const Case c : {Case{"principal", false}, Case{"ngoAdmin", false}, Case{"superAdmin", true}}) {
    SCOPED_TRACE(c.role);
    signInAccount(QString(c.role) + "@school.in", c.role, "s1");
    TemplateManagementPage* page = open();
    ASSERT_TRUE(page);
    // The message appears once the empty list has loaded, so the visibility checks wait for it.
    spinUntil([page] { return !listMessage(page).isEmpty(); });
    EXPECT_TRUE(shows(page, "kpwDemoCard"));
    EXPECT_TRUE(shows(page, "kpwDemoPreview"));
    EXPECT_EQ(shows(page, "kpwDemoSeed"), c.seeds);
    EXPECT_TRUE(shows(page, "templateFilter"));
    EXPECT_EQ(listMessage(page), "No templates yet");
    // Signing out ends the session before the next role signs in on the same device.
    await(container->read(authSessionProvider).signOut());
  }
}

// The account is built by hand so that its profile names no school. The page must then offer the
// way to the school selection in place of the demo card.
TEST_F(TemplateManagementPageTest, ASuperAdministratorWithoutASchoolIsAskedToChooseOne) {
  const QString email = "root@lumora.in";
  const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
  const cloud::Map profile{{"name", "Root"}, {"email", email}, {"role", "superAdmin"}, {"status", "approved"}};
  await(cloudApp->serverFirestore().doc("users/" + uid).set(profile));
  // The claims come from the same profile, so the token and the stored user agree that there is no
  // school.
  cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(profile));
  ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);

  TemplateManagementPage* page = open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->schoolId().isEmpty());
  EXPECT_TRUE(shows(page, "selectSchoolFirst"));
  EXPECT_FALSE(shows(page, "kpwDemoCard"));
  auto* choose = page->findChild<QWidget*>("chooseSchool");
  ASSERT_TRUE(choose && choose->isVisible());
  // The named widget holds the real button, so the click goes to the button inside it.
  QTest::mouseClick(choose->findChild<QAbstractButton*>(), Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(routed.router()->currentLocation(), "/school_select");
}

// A kind with a starter opens the designer with its fields and starter name; a kind without one
// opens it empty under the plain label. Dismissing the dialog must leave the page where it is.
TEST_F(TemplateManagementPageTest, CreateOpensTheDesignerWithTheStarterOrAnEmptyTemplate) {
  signInAccount("asha@school.in", "principal", "s1");
  struct Case {
    T kind;
    qsizetype fields;
    QString name;
  };
  const Case cases[] = {
      {T::transferCertificate, 28, DocumentTemplateTypeX::label(T::transferCertificate) + " — Starter"},
      {T::admitCard, 0, DocumentTemplateTypeX::label(T::admitCard)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(DocumentTemplateTypeX::name(c.kind).toStdString());
    TemplateManagementPage* page = open();
    ASSERT_TRUE(page);
    // create waits for an answer from its dialog. Awaiting it here would block before the test
    // could pick a row, so it runs detached and the test waits for the dialog to appear.
    kit::detached(TemplateManagementPage::create(QPointer<TemplateManagementPage>(page)), "test");
    spinUntil([] { return openDialog("templateKind") != nullptr; });
    AppDialog* dialog = openDialog("templateKind");
    ASSERT_TRUE(dialog);
    auto* row = dialog->findChild<AppListTile*>("templateKind_" + DocumentTemplateTypeX::name(c.kind));
    ASSERT_TRUE(row);
    row->click();
    // The designer opens some time after the click, so the wait is on the router's current page.
    spinUntil([this] { return qobject_cast<TemplateDesignerPage*>(routed.router()->currentPage()) != nullptr; });
    auto* designer = qobject_cast<TemplateDesignerPage*>(routed.router()->currentPage());
    ASSERT_TRUE(designer);
    EXPECT_EQ(designer->working().type, c.kind);
    EXPECT_EQ(designer->working().fields.size(), c.fields);
    EXPECT_EQ(designer->working().name, c.name);
    EXPECT_FALSE(designer->working().id.isEmpty());
    EXPECT_EQ(designer->working().schoolId, "s1");
    // The template already has an id and a school, but nothing is written until the user saves.
    EXPECT_FALSE(storedTemplate(designer->working().id));
  }

  // Dismissed: the page stays and nothing opens.
  TemplateManagementPage* page = open();
  kit::detached(TemplateManagementPage::create(QPointer<TemplateManagementPage>(page)), "test");
  spinUntil([] { return openDialog("templateKind") != nullptr; });
  ASSERT_TRUE(openDialog("templateKind"));
  openDialog("templateKind")->reject();
  drainEvents();
  // The same page object must still be current, which rules out a reopened page as well as a
  // designer.
  EXPECT_EQ(routed.router()->currentPage(), page);
}

// The steps build on each other: the one template is made default and then deleted, which leaves
// the school empty for the starters. Each refused write is followed by a plain retry, to show that
// a failure does not leave the page stuck.
TEST_F(TemplateManagementPageTest, DefaultsDeletingAndStarters) {
  signInAccount("asha@school.in", "principal", "s1");
  putTemplate("a", T::feeReceipt, "Fee A");
  TemplateManagementPage* page = open();
  ASSERT_TRUE(page);
  spinUntil([page] { return page->shownTemplateIds().size() == 1; });

  // A refused write is shown, and the next try goes through.
  cloudApp->faults().failNext("permission-denied");
  ASSERT_TRUE(page->choose("a", Entry::setDefault));
  spinUntil([page] { return !snack(page).isEmpty(); });
  EXPECT_TRUE(snack(page).startsWith("Failed: ")) << snack(page).toStdString();
  AppSnackBar::current(page)->hide();
  ASSERT_TRUE(page->choose("a", Entry::setDefault));
  spinUntil([page] { return snack(page) == "Set as default"; });
  // The wait can run out without success, so the text is checked again to show what the bar really
  // said.
  EXPECT_EQ(snack(page), "Set as default");
  EXPECT_TRUE(storedTemplate("a")->value("isDefault").toBool());

  // Cancelled, then confirmed.
  for (const int answer : {0, 1}) {
    ASSERT_TRUE(page->choose("a", Entry::remove));
    spinUntil([] { return openDialog("deleteTemplate") != nullptr; });
    AppDialog* dialog = openDialog("deleteTemplate");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->bodyText()->text(), "Fee A");
    dialog->button(answer)->click();
    drainEvents();
    // After a cancel there is no change to wait for, so the condition holds at once. After a
    // confirmation the wait lasts until the document is gone.
    spinUntil([&] { return answer == 0 || !storedTemplate("a"); });
    EXPECT_EQ(storedTemplate("a").has_value(), answer == 0);
  }

  cloudApp->faults().failNext("permission-denied");
  await(TemplateManagementPage::installStarters(QPointer<TemplateManagementPage>(page)));
  EXPECT_TRUE(snack(page).startsWith("Failed: ")) << snack(page).toStdString();
  EXPECT_FALSE(page->isBusy());
  await(TemplateManagementPage::installStarters(QPointer<TemplateManagementPage>(page)));
  // Eleven is one for each kind with a starter. The full count also shows that the refused run
  // before it left none behind.
  EXPECT_EQ(snack(page), "Installed 11 starter(s)");
  EXPECT_FALSE(page->isBusy());
  await(TemplateManagementPage::installStarters(QPointer<TemplateManagementPage>(page)));
  // A repeated install must find the earlier starters and add no duplicates.
  EXPECT_EQ(snack(page), "Starters already exist");
  auto* install = page->findChild<BusyBarAction*>("installStartersAction");
  ASSERT_TRUE(install);
  // The action in the bar has its own busy state, which must end together with the page's.
  EXPECT_FALSE(install->isBusy());
}

// The tiles stand in one column up to and including 700 pixels and in two above that. The uploads
// then run through three refusals before one success, so the last step also proves that the tab
// recovered.
TEST_F(TemplateManagementPageTest, BrandingTilesStackAtSevenHundredPixelsAndUploadsShowTheirOutcome) {
  signInAccount("asha@school.in", "principal", "s1");
  for (const int width : {700, 1280}) {
    SCOPED_TRACE(width);
    TemplateManagementPage* page = open(std::nullopt, {width, 720});
    ASSERT_TRUE(page);
    page->showTab(1);
    spinUntil([page] { return shows(page, "brandingTile_school_logo"); });
    drainEvents();
    // Each distinct left edge is one column: tiles stacked under each other share a single x.
    QSet<int> lefts;
    for (const BrandingAssetKey& key : kBrandingAssetKeys())
      lefts << page->findChild<QWidget*>("brandingTile_" + key.key)->x();
    EXPECT_EQ(lefts.size(), width > 700 ? 2 : 1);
    // The button for a new template belongs to the other tab and must not show on this one.
    EXPECT_FALSE(shows(page, "newTemplateButton"));
  }

  TemplateManagementPage* page = open();
  page->showTab(1);
  spinUntil([page] { return shows(page, "brandingTile_school_logo"); });
  BrandingTab* tab = page->brandingTab();
  const std::optional<SchoolBrandingAssets> before = tab->branding();
  ASSERT_TRUE(before);

  // Cancelled, no image, too large: nothing stored, and the tab stays usable.
  const struct {
    const char* what;
    std::optional<QString> path;
    const char* says;
  } refused[] = {{"cancelled", std::nullopt, ""},
                 {"no image", template_pick_test::notAnImage(folder.path()), "Failed: "},
                 {"above 3 MB", template_pick_test::oversizedPhoto(folder.path()), "Failed: Image max 3 MB."}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // The last bar is hidden first, or its message could be taken for this case's.
    if (AppSnackBar* bar = AppSnackBar::current(tab)) bar->hide();
    picker->answer = c.path;
    await(BrandingTab::upload(QPointer<BrandingTab>(tab), "school_logo"));
    EXPECT_FALSE(tab->isBusy());
    EXPECT_EQ(tab->branding(), before);
    if (c.says[0]) {
      EXPECT_TRUE(snack(tab).startsWith(c.says)) << snack(tab).toStdString();
    } else {
      EXPECT_EQ(snack(tab), QString());
    }
    drainEvents();
    EXPECT_TRUE(shows(page, "brandingUpload_school_logo"));
  }
  // The branding document was never created, so none of the refused picks reached the store.
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("schools/s1/branding/assets").get()).exists());

  picker->answer = template_pick_test::smallPhoto(folder.path());
  await(BrandingTab::upload(QPointer<BrandingTab>(tab), "school_logo"));
  EXPECT_EQ(snack(tab), "Uploaded");
  // The tab may learn of the new address later than the message appears, so the check waits for
  // it.
  spinUntil([tab] { return tab->branding() && tab->branding()->schoolLogoUrl.has_value(); });
  EXPECT_TRUE(tab->branding()->schoolLogoUrl.has_value());
}

// The receipt must render for a principal of another school with no demo school in the cloud, so
// the preview cannot depend on a seed having run.
TEST_F(TemplateManagementPageTest, TheDemoReceiptOpensInThePreview) {
  signInAccount("asha@school.in", "principal", "s1");
  TemplateManagementPage* page = open();
  ASSERT_TRUE(page);
  page->previewDemoReceipt();
  drainEvents();
  auto* preview = qobject_cast<DocumentPreviewPage*>(routed.router()->currentPage());
  ASSERT_TRUE(preview);
  spinUntil([preview] { return !preview->isLoading(); }, 20000);
  EXPECT_FALSE(preview->pdfBytes().isEmpty()) << preview->messageText().toStdString();
  // Nothing of the demo is stored for it.
  EXPECT_EQ(await(cloudApp->serverFirestore().collection("schools/kpw_pelwari_nagar/document_templates").get()).size(),
            0);
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("schools/kpw_pelwari_nagar").get()).exists());
}

// One page goes through three rounds: a cancel, a confirmed run that is refused, and a confirmed
// run that succeeds. The last round shows that a failed seed can be started again.
TEST_F(TemplateManagementPageTest, TheSeedAsksFirstAndReportsWhatItMade) {
  signInAccount("root@lumora.in", "superAdmin", "s1");
  TemplateManagementPage* page = open();
  ASSERT_TRUE(page);
  // Cancelled: nothing is written; then a refused first read is shown; then the seed runs.
  for (const int answer : {0, 1, 1}) {
    // The two confirmed rounds are told apart by the message left on screen. In the second round
    // no failure has been shown yet, so this is true; in the third the bar still says "Seed
    // failed", so it is false. It must be read before the bar is hidden.
    const bool refused = answer == 1 && !snack(page).startsWith("Seed failed");
    if (AppSnackBar* bar = AppSnackBar::current(page)) bar->hide();
    kit::detached(TemplateManagementPage::seedDemo(QPointer<TemplateManagementPage>(page)), "test");
    spinUntil([] { return openDialog("seedDemo") != nullptr; });
    AppDialog* dialog = openDialog("seedDemo");
    ASSERT_TRUE(dialog);
    // The fault is armed only once the dialog is open, so that it meets the seed's own call and
    // not an earlier one.
    if (refused) cloudApp->faults().failNext("permission-denied");
    // Held a little at every call, so the run can be seen going.
    if (answer == 1 && !refused) cloudApp->faults().setDelay(std::chrono::milliseconds(20));
    dialog->button(answer)->click();
    drainEvents();
    if (answer == 0) {
      EXPECT_FALSE(page->isBusy());
      // The demo school's document is the sign of a seed having started to write.
      EXPECT_FALSE(await(cloudApp->serverFirestore().doc("schools/kpw_pelwari_nagar").get()).exists());
      continue;
    }
    if (!refused) {
      EXPECT_TRUE(page->isBusy());
      EXPECT_TRUE(shows(page, "kpwDemoSeedProgress"));
      // The busy state is shared: while the seed runs, the install action shows as busy too.
      EXPECT_TRUE(page->findChild<BusyBarAction*>("installStartersAction")->isBusy());
    }
    spinUntil([page] { return !page->isBusy(); }, 30000);
    // The delay lasts until it is reset, and would slow the calls that follow.
    cloudApp->faults().setDelay(std::chrono::milliseconds(0));
    EXPECT_FALSE(shows(page, "kpwDemoSeedProgress"));
    if (refused) {
      EXPECT_TRUE(snack(page).startsWith("Seed failed: ")) << snack(page).toStdString();
    } else {
      EXPECT_EQ(snack(page), "KPW seeded: 11 templates, receipt KPW-DN-2026-0001");
      // The summary names a receipt number, and stays up for five seconds.
      EXPECT_EQ(AppSnackBar::current(page)->durationMs(), 5000);
    }
  }
}

TEST_F(TemplateManagementPageTest, TheEntriesToThePageShowForTheRolesTheGuardAdmits) {
  const std::vector<AppScreen> screens = templateManagementScreens();
  const auto page = std::find_if(screens.cbegin(), screens.cend(),
                                 [](const AppScreen& s) { return s.path == "/template_management"; });
  ASSERT_NE(page, screens.cend());
  EXPECT_TRUE(page->isBuilt());
  // The route must not require a school, because a super administrator without one is asked to
  // choose it on the page itself.
  EXPECT_FALSE(page->access.needsSchool);
  EXPECT_TRUE(ScreenEntries::shows("/template_management"_screen));
  EXPECT_TRUE(ScreenEntries::shows("/template_designer"_screen));
}

// This test uses the app's own routes and not the fixture's small router, since the redirect is
// part of the app's route table.
TEST_F(TemplateManagementPageTest, TheDesignerOpenedWithoutATemplateLandsOnThisPage) {
  signInAccount("asha@school.in", "principal", "s1");
  std::shared_ptr<kit::AppRouter> router = createAppRouter(*container, buildAppRoutes(*container));
  // The window is declared after the router and so is destroyed before it.
  std::unique_ptr<QWidget> window = showInWindow(router->view(), 1280, 720);
  // Nothing is passed along with the path, which is the case the designer's route sends on.
  router->push("/template_designer");
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/template_management");
  ASSERT_TRUE(router->currentPage());
  // The page is looked for inside the current one, because the app's router places it within
  // another widget.
  EXPECT_TRUE(router->currentPage()->findChild<TemplateManagementPage*>());
  EXPECT_FALSE(router->currentPage()->findChild<TemplateDesignerPage*>());
}

}  // namespace
