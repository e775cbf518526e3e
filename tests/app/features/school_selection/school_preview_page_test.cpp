/*
 * Tests the page that shows one school and asks the user to confirm it. The school and the route
 * to return to travel in a navigation object; openPreview() pushes the page with such an object on
 * top of the school selection, and confirm() presses its button. Confirming has to store the id in
 * the preferences, update the selected-school provider and move on to the return route, after
 * which the route guard lets school pages through. The other tests cover unusable navigation
 * objects, missing details, logo loading, a failed write and the way back to the selection.
 */
#include "features/school_selection/presentation/school_preview_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "features/school_selection/presentation/widgets/school_logo.h"
#include "kit/preferences.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"

#include "selection_fixture.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>

namespace lumora::test {
namespace {

class SchoolPreviewPageTest : public SelectionFixture {
 protected:
  SchoolPreviewPage* preview() const { return page<SchoolPreviewPage>(); }

  // Collects the rows by their shared object name. The name, the codes and other texts on the page
  // do not carry it, so callers can compare the whole list.
  QStringList detailTexts() const {
    QStringList texts;
    for (BrandText* t : preview()->findChildren<BrandText*>("detailText")) texts << t->text();
    return texts;
  }

  // The page is pushed over /school_select so that there is something beneath it to go back to. A
  // failed ASSERT ends this helper but not the calling test.
  void openPreview(const School& school, const QString& returnRoute) {
    showWindow("/school_select");
    router->push("/school_preview", SchoolPreviewPage::navigationObject(school, returnRoute));
    drainEvents();
    ASSERT_NE(preview(), nullptr);
  }

  // Storing the choice may still be under way when this returns, so a test that needs the outcome
  // waits for it.
  void confirm() {
    preview()->findChild<QAbstractButton*>("confirmSchoolButton")->click();
    drainEvents(10);
  }

  const cloud::Map kFull{{"name", "Saraswati Vidya Mandir"},
                         {"schoolCode", "SVM-7"},
                         {"udiseCode", "09100100101"},
                         {"address", "Station Road"},
                         {"village", "Rahimabad"},
                         {"tehsil", "Malihabad"},
                         {"district", "Lucknow"},
                         {"state", "Uttar Pradesh"},
                         {"pincode", "226102"},
                         {"principalName", "R. K. Mishra"}};
};

// One unusable navigation object; why is added to the failure messages to tell which case broke.
struct MissingCase {
  const char* why;
  QVariant object;
};

TEST_F(SchoolPreviewPageTest, WithoutAUsableNavigationObjectTheSchoolIsNotFound) {
  const MissingCase cases[] = {
      {"nothing", QVariant()},
      {"a text", QVariant(QStringLiteral("s1"))},
      {"a map without school", QVariant(QVariantMap{{"returnRoute", "/fees"}})},
      {"a map whose school is a text", QVariant(QVariantMap{{"school", "s1"}})},
  };
  for (const MissingCase& c : cases) {
    showWindow("/school_preview", c.object);
    ASSERT_NE(preview(), nullptr) << c.why;
    EXPECT_FALSE(preview()->school().has_value()) << c.why;
    auto* missing = preview()->findChild<BrandText*>("schoolNotFound");
    ASSERT_NE(missing, nullptr) << c.why;
    EXPECT_EQ(missing->text(), "School not found");
    EXPECT_EQ(AppPageScaffold::of(missing)->title(), "School Preview");
    // Without a school there must be nothing to confirm, so the button does not exist at all.
    EXPECT_EQ(preview()->findChild<QAbstractButton*>("confirmSchoolButton"), nullptr);
  }
}

TEST_F(SchoolPreviewPageTest, ShowsTheSchoolsDetailsAndOnlyTheRowsItHas) {
  openPreview(schoolOf("s1", kFull), "/attendance");
  // The address row joins address, village, tehsil, district, state and pincode; village and
  // district then appear again on rows of their own.
  EXPECT_EQ(detailTexts(),
            (QStringList{"Station Road, Rahimabad, Malihabad, Lucknow, Uttar Pradesh, 226102",
                         "Principal: R. K. Mishra", "Village/City: Rahimabad", "District: Lucknow"}));
  EXPECT_EQ(AppPageScaffold::of(preview()->findChild<BrandText*>("schoolName"))->title(), "Confirm School");
  // The open page must follow the language switch without being rebuilt by the test. Labels change
  // while the school's data stays as stored. English is restored because the texts expected
  // further down are English.
  AppLocale::setHindi(true);
  EXPECT_EQ(detailTexts().at(2), "गाँव/शहर: Rahimabad");
  EXPECT_EQ(detailTexts().at(3), "ज़िला: Lucknow");
  AppLocale::setHindi(false);

  router->pop();
  openPreview(schoolOf("bare", {{"name", "Bare School"}}), "/attendance");
  // The address and principal rows stay even when empty, whereas the village and district rows are
  // left out.
  EXPECT_EQ(detailTexts(), (QStringList{"", "Principal: "}));
  EXPECT_FALSE(preview()->findChild<SchoolLogo*>("schoolLogo")->hasImage());
  // The code texts are not among the detail rows, so every BrandText on the page is collected.
  // With no schoolCode the id takes its place in capitals: "bare" becomes "ID: BARE".
  QStringList codes;
  for (BrandText* t : preview()->findChildren<BrandText*>()) codes << t->text();
  EXPECT_TRUE(codes.contains("ID: BARE"));
  EXPECT_TRUE(codes.contains("UDISE: "));
}

TEST_F(SchoolPreviewPageTest, AnHttpLogoArrivesThroughTheLogoService) {
  // The server's handler captures this array by reference. It is declared before the server and
  // therefore destroyed after it.
  QByteArray png;
  {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  HttpTestServer server([&png](const HttpRequestRecord& r) {
    return r.path == "/logo.png" ? HttpReply{200, "image/png", png} : HttpReply{404, "text/plain", "no"};
  });
  openPreview(schoolOf("logo", {{"name", "Logo School"}, {"logoUrl", server.baseUrl() + "/logo.png"}}), "/login");
  EXPECT_TRUE(spinUntil([this] { return preview()->findChild<SchoolLogo*>("schoolLogo")->hasImage(); }));

  router->pop();
  openPreview(schoolOf("gone", {{"name", "Gone School"}, {"logoUrl", server.baseUrl() + "/missing.png"}}),
              "/login");
  // One request for each school makes two. Waiting for the second matters: until the 404 has been
  // asked for, the page has no image anyway and the check below would prove nothing.
  ASSERT_TRUE(spinUntil([&server] { return server.requests().size() == 2; }));
  drainEvents(10);
  EXPECT_FALSE(preview()->findChild<SchoolLogo*>("schoolLogo")->hasImage());
}

TEST_F(SchoolPreviewPageTest, ConfirmingStoresTheSchoolAndTheGuardThenAdmitsSchoolRoutes) {
  waitForSelection();
  signIn(UserRole::ngoAdmin);
  // The guard answers with a redirect, the wanted location percent-encoded in its query. Once a
  // school is selected it answers nullopt, which means the route may open.
  EXPECT_EQ(guard("/attendance"), "/school_select?return=%2Fattendance");

  openPreview(schoolOf("s1", kFull), "/attendance");
  confirm();
  ASSERT_TRUE(spinUntil([this] { return location() == "/attendance"; }));
  // The return route replaces the stack, so Back cannot lead to the selection or the preview
  // again.
  EXPECT_FALSE(router->canPop());
  EXPECT_EQ(kit::Preferences::instance().getString(SelectedSchoolNotifier::kPreferenceKey), "s1");
  EXPECT_EQ(container->read(selectedSchoolIdProvider), "s1");
  EXPECT_EQ(guard("/attendance"), std::nullopt);
}

TEST_F(SchoolPreviewPageTest, AFailedWriteKeepsThePageAndTheOldSelection) {
  waitForSelection();
  openPreview(schoolOf("s1", kFull), "/attendance");
  kit::BoxStore::instance().closeAll();  // every preference write now fails
  confirm();
  drainEvents(10);
  // The fixture's set-up runs again ahead of the ASSERT lines, because a failed ASSERT returns
  // from the test at once and would skip it.
  BoxesFixture::SetUp();
  ASSERT_NE(preview(), nullptr);
  // Nothing was selected before, so the old selection is still none: the provider must not run
  // ahead of the failed write.
  EXPECT_EQ(container->read(selectedSchoolIdProvider), std::nullopt);
  ASSERT_NE(AppSnackBar::current(preview()), nullptr);
  EXPECT_EQ(AppSnackBar::current(preview())->text(), "Could not save the school choice. Please try again.");
}

TEST_F(SchoolPreviewPageTest, ChangeSchoolGoesBackToWhereTheSchoolWasPicked) {
  openPreview(schoolOf("s1", kFull), "/attendance");
  preview()->findChild<QAbstractButton*>("changeSchoolButton")->click();
  drainEvents();
  EXPECT_NE(page<SchoolSelectionWizardPage>(), nullptr);

  // Shown without a page beneath: the way back is the school selection for the same return location.
  showWindow("/school_preview", SchoolPreviewPage::navigationObject(schoolOf("s1", kFull), "/fees"));
  preview()->findChild<QAbstractButton*>("changeSchoolButton")->click();
  drainEvents();
  ASSERT_NE(page<SchoolSelectionWizardPage>(), nullptr);
  EXPECT_EQ(page<SchoolSelectionWizardPage>()->returnLocation(), "/fees");
}

}  // namespace
}  // namespace lumora::test
