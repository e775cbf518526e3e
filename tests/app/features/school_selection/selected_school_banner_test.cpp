/*
 * Tests the banner that shows the selected school and offers to change it. showBanner() puts one
 * on the principal page by hand, and the tests then change the selected-school provider and watch
 * the card appear, or press the button and follow the route. The card stays hidden both while the
 * selection is loading and when there is none.
 */
#include "core/school_context/presentation/selected_school_banner.h"

#include "shared/widgets/app_button.h"

#include "selection_fixture.h"

#include <gtest/gtest.h>

namespace lumora::test {
namespace {

class SelectedSchoolBannerTest : public SelectionFixture {
 protected:
  // The banner on a page of its own inside the router, as the principal dashboard shows it.
  SelectedSchoolBanner* showBanner() {
    showWindow("/principal");
    auto* banner = new SelectedSchoolBanner(*container, QStringLiteral("/principal"), router->currentPage());
    // Qt keeps a child hidden if it is added to a parent that is already visible, so it has to be
    // shown explicitly.
    banner->show();
    drainEvents();
    return banner;
  }
  bool cardShown(SelectedSchoolBanner* banner) {
    return banner->findChild<QWidget*>("selectedSchoolCard")->isVisibleTo(banner);
  }
};

TEST_F(SelectedSchoolBannerTest, TakesNoSpaceUntilASchoolIsSelected) {
  SelectedSchoolBanner* banner = showBanner();
  // Must run before waitForSelection(), which ends the loading state being checked here.
  EXPECT_FALSE(cardShown(banner));  // loading
  waitForSelection();
  drainEvents();
  EXPECT_FALSE(cardShown(banner));  // none stored
  EXPECT_EQ(banner->sizeHint().height(), 0);

  await(container->read(selectedSchoolProvider).select(schoolOf("s1", {{"name", "Saraswati Vidya Mandir"}})));
  drainEvents();
  EXPECT_TRUE(cardShown(banner));
  EXPECT_GT(banner->sizeHint().height(), 16);
  EXPECT_EQ(banner->school()->id, "s1");
}

struct DetailCase {
  const char* udise;
  const char* expected;
};

TEST_F(SelectedSchoolBannerTest, DetailLineShowsTheUdiseCodeElseTheSchoolCode) {
  // The UDISE code wins when present. The empty one falls back to the school code, which appears
  // without a label.
  const DetailCase cases[] = {{"09100100101", "Lucknow • UDISE: 09100100101"}, {"", "Lucknow • SVM-7"}};
  for (const DetailCase& c : cases) {
    const School s =
        schoolOf("s1", {{"district", "Lucknow"}, {"schoolCode", "SVM-7"}, {"udiseCode", c.udise}});
    EXPECT_EQ(SelectedSchoolBanner::detailLine(s), QString::fromUtf8(c.expected));
  }
}

TEST_F(SelectedSchoolBannerTest, ChangeSchoolReplacesThePageWithTheSelectionThatReturnsHere) {
  waitForSelection();
  await(container->read(selectedSchoolProvider).select(schoolOf("s1", {{"name", "Saraswati Vidya Mandir"}})));
  SelectedSchoolBanner* banner = showBanner();
  EXPECT_EQ(banner->changeButton()->label(), "Change School");
  banner->changeButton()->click();
  drainEvents();
  // The banner's own route, /principal, comes back percent-encoded as the return location.
  EXPECT_EQ(location(), "/school_select?return=%2Fprincipal");
  EXPECT_FALSE(router->canPop());
  ASSERT_NE(page<SchoolSelectionWizardPage>(), nullptr);
  EXPECT_EQ(page<SchoolSelectionWizardPage>()->returnLocation(), "/principal");
}

}  // namespace
}  // namespace lumora::test
