/*
 * Tests the page that picks a school either by name or by walking through state, district, tehsil
 * and block. The helpers act as a user would: choose() sets one step and lets the page react,
 * walkTo() sets all four in order, and waitForPlaces() waits for the school query that the block
 * choice starts. Results are read from two named areas, searchResults and placeResults. The tests
 * also follow the return location, which the page takes from its route, hands on to the preview
 * and uses for its continue button.
 */
#include "features/school_selection/presentation/school_selection_wizard_page.h"

#include "core/navigation/app_bar_actions.h"
#include "features/school_selection/presentation/widgets/school_list_tile.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "kit/preferences.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"

#include "selection_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace lumora::test {
namespace {

class SchoolSelectionWizardPageTest : public SelectionFixture {
 protected:
  void SetUp() override {
    SelectionFixture::SetUp();
    loadLocations();
    // The fields shared by both schools; s2 is given no village. Both lie in the same block, so
    // one place query returns the pair.
    const cloud::Map malihabad{{"state", "Uttar Pradesh"}, {"district", "Lucknow"},
                               {"tehsil", "Malihabad"},    {"block", "Malihabad"},
                               {"active", true},           {"udiseCode", "09100100101"}};
    cloud::Map a = malihabad, b = malihabad;
    a.insert("name", "Saraswati Vidya Mandir");
    a.insert("village", "Rahimabad");
    b.insert("name", "Govt Inter College");
    putSchool("s1", a);
    putSchool("s2", b);
  }

  SchoolSelectionWizardPage* wizard() const { return page<SchoolSelectionWizardPage>(); }

  // An area that does not exist gives an empty list, the same answer as an area without tiles.
  QList<SchoolListTile*> tilesIn(const QString& area) const {
    QWidget* box = wizard()->findChild<QWidget*>(area);
    return box ? box->findChildren<SchoolListTile*>() : QList<SchoolListTile*>{};
  }
  QStringList namesIn(const QString& area) const {
    QStringList names;
    for (SchoolListTile* t : tilesIn(area)) names << t->school().name;
    return names;
  }

  // The drain lets the page fill the next step's options before a caller chooses from them. The
  // value goes into the message because a failed ASSERT here does not stop the calling test.
  void choose(StepDropdown* step, const QString& value) {
    ASSERT_TRUE(step->choose(value)) << value.toStdString();
    drainEvents();
  }
  // The tehsil's name serves for the block too, so it fits only places where a block of that name
  // is offered. The place query may still be running on return.
  void walkTo(const QString& tehsil) {
    choose(wizard()->stateStep(), "Uttar Pradesh");
    choose(wizard()->districtStep(), "Lucknow");
    choose(wizard()->tehsilStep(), tehsil);
    choose(wizard()->blockStep(), tehsil);
  }
  void waitForPlaces() {
    ASSERT_TRUE(spinUntil([this] { return !wizard()->state().loadingPlaces; }));
    drainEvents();
  }
  // Starts the search with the Return key and does not wait for an answer; callers that expect
  // results wait on searching.
  void typeAndSearch(const QString& text) {
    wizard()->searchField()->setText(text);
    QTest::keyClick(wizard()->searchField(), Qt::Key_Return);
    drainEvents();
  }
};

// One way of opening the page: extra is the object passed along with the location.
struct ReturnCase {
  const char* location;
  QVariant extra;
  const char* expected;
};

TEST_F(SchoolSelectionWizardPageTest, ReturnLocationComesFromTheQueryThenATextObjectThenLogin) {
  const ReturnCase cases[] = {
      {"/school_select?return=%2Fattendance%3Fclass%3D8", QVariant(QStringLiteral("/fees")),
       "/attendance?class=8"},
      {"/school_select", QVariant(QStringLiteral("/fees")), "/fees"},
      {"/school_select", QVariant(42), "/login"},
      {"/school_select", QVariant(), "/login"},
  };
  for (const ReturnCase& c : cases) {
    showWindow(QString::fromLatin1(c.location), c.extra);
    ASSERT_NE(wizard(), nullptr) << c.location;
    EXPECT_EQ(wizard()->returnLocation(), QString::fromLatin1(c.expected)) << c.location;
  }
}

TEST_F(SchoolSelectionWizardPageTest, SearchNeedsTwoCharactersAndShowsTilesThatOpenThePreview) {
  showWindow("/school_select?return=%2Fattendance");
  // Armed so that a read would fail. " s " is one character after trimming, so the page must not
  // start a search.
  cloudApp->faults().failNext("permission-denied");
  typeAndSearch(" s ");
  EXPECT_FALSE(wizard()->state().searching);
  EXPECT_TRUE(tilesIn("searchResults").isEmpty());
  // A count of 0 takes the fault back; left armed, it would hit the real search that follows.
  cloudApp->faults().failNext("permission-denied", 0);

  typeAndSearch("vidya");
  ASSERT_TRUE(spinUntil([this] { return !wizard()->state().searching; }));
  drainEvents();
  ASSERT_EQ(namesIn("searchResults"), QStringList{"Saraswati Vidya Mandir"});
  EXPECT_EQ(tilesIn("searchResults").front()->lines(), (QStringList{"UDISE: 09100100101", "Rahimabad"}));

  QTest::mouseClick(tilesIn("searchResults").front(), Qt::LeftButton);
  drainEvents();
  auto* preview = page<SchoolPreviewPage>();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->school()->id, "s1");
  EXPECT_EQ(preview->returnRoute(), "/attendance");
  // Nothing is stored by picking.
  EXPECT_FALSE(kit::Preferences::instance().contains(SelectedSchoolNotifier::kPreferenceKey));
  // The wizard stayed alive beneath the preview, so its results are there again without a new
  // search.
  router->pop();
  drainEvents();
  EXPECT_EQ(namesIn("searchResults"), QStringList{"Saraswati Vidya Mandir"});
}

TEST_F(SchoolSelectionWizardPageTest, EachStepOffersItsOptionsAndAChangeClearsTheLaterSteps) {
  showWindow("/school_select");
  EXPECT_EQ(wizard()->stateStep()->options(), (QStringList{"Delhi", "Uttar Pradesh"}));
  // A step without a choice before it has nothing to offer and stays disabled.
  for (StepDropdown* later : {wizard()->districtStep(), wizard()->tehsilStep(), wizard()->blockStep()}) {
    EXPECT_FALSE(later->comboBox()->isEnabled());
  }

  walkTo("Malihabad");
  EXPECT_EQ(wizard()->districtStep()->options(), (QStringList{"Agra", "Lucknow"}));
  EXPECT_EQ(wizard()->tehsilStep()->options(), (QStringList{"Bakshi Ka Talab", "Malihabad"}));
  EXPECT_EQ(wizard()->blockStep()->options(), QStringList{"Malihabad"});
  waitForPlaces();
  // Sorted by name: s2 comes before s1 although it was stored second.
  EXPECT_EQ(namesIn("placeResults"), (QStringList{"Govt Inter College", "Saraswati Vidya Mandir"}));

  // A new tehsil keeps state and district, and empties the block and the list.
  choose(wizard()->tehsilStep(), "Bakshi Ka Talab");
  EXPECT_EQ(wizard()->state().district, "Lucknow");
  EXPECT_EQ(wizard()->state().block, std::nullopt);
  EXPECT_EQ(wizard()->blockStep()->value(), std::nullopt);
  EXPECT_TRUE(namesIn("placeResults").isEmpty());

  // A new state empties everything after it.
  choose(wizard()->blockStep(), "Bakshi Ka Talab");
  choose(wizard()->stateStep(), "Delhi");
  const auto& s = wizard()->state();
  EXPECT_EQ(s.state, "Delhi");
  EXPECT_EQ(s.district, std::nullopt);
  EXPECT_EQ(s.tehsil, std::nullopt);
  EXPECT_EQ(s.block, std::nullopt);
  EXPECT_TRUE(s.placeResults.isEmpty());
  // Clearing the steps ends the loading state at once, without waiting for the overtaken query.
  EXPECT_FALSE(s.loadingPlaces);
  EXPECT_EQ(wizard()->districtStep()->options(), QStringList{"New Delhi"});
  EXPECT_FALSE(wizard()->tehsilStep()->comboBox()->isEnabled());
  // The answer for the old place, still on its way, is dropped.
  drainEvents(20);
  EXPECT_TRUE(wizard()->state().placeResults.isEmpty());
  EXPECT_TRUE(namesIn("placeResults").isEmpty());
}

TEST_F(SchoolSelectionWizardPageTest, ADistrictWithoutTehsilsOffersItsNameAndAnEmptyPlaceSaysSo) {
  showWindow("/school_select");
  choose(wizard()->stateStep(), "Uttar Pradesh");
  choose(wizard()->districtStep(), "Agra");
  // Agra has no tehsils in the test's list, so the district's name stands in, first as the tehsil
  // and then as the block. This keeps the four steps passable for such a district.
  EXPECT_EQ(wizard()->tehsilStep()->options(), QStringList{"Agra"});
  choose(wizard()->tehsilStep(), "Agra");
  EXPECT_EQ(wizard()->blockStep()->options(), QStringList{"Agra"});
  choose(wizard()->blockStep(), "Agra");
  waitForPlaces();
  auto* none = wizard()->findChild<BrandText*>("placesMessage");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->text(), "No schools in this block");
  // The same label object is read again, so the open page has to translate its texts in place.
  AppLocale::setHindi(true);
  EXPECT_EQ(none->text(), "इस ब्लॉक में कोई स्कूल नहीं मिला");
  EXPECT_EQ(wizard()->stateStep()->label(), "1. राज्य");
}

TEST_F(SchoolSelectionWizardPageTest, AFailedPlaceQueryEndsLoadingAndTellsTheUser) {
  showWindow("/school_select");
  // Armed before the steps are walked, so the fault must still be waiting when the block choice
  // sends the query. The choices before it read from the location list.
  cloudApp->faults().failNext("permission-denied");
  walkTo("Malihabad");
  waitForPlaces();
  EXPECT_TRUE(wizard()->state().placeResults.isEmpty());
  // The user gets some message, but its wording is left open here.
  ASSERT_NE(AppSnackBar::current(wizard()), nullptr);
  EXPECT_FALSE(AppSnackBar::current(wizard())->text().isEmpty());
}

TEST_F(SchoolSelectionWizardPageTest, ContinueGoesToTheReturnLocationOfASchoolAlreadySelected) {
  waitForSelection();
  showWindow("/school_select");
  auto* card = wizard()->findChild<QWidget*>("continueCard");
  // The card exists from the start and is merely hidden. isVisibleTo() asks whether it would show
  // if the wizard did, so the result does not hang on the window itself.
  EXPECT_FALSE(card->isVisibleTo(wizard()));

  School chosen =
      schoolOf("s1", {{"name", "Saraswati Vidya Mandir"}, {"village", "Rahimabad"}, {"block", "Malihabad"}});
  // Selected while the page is open: the card has to appear through the provider's update, not
  // through a reload.
  await(container->read(selectedSchoolProvider).select(chosen));
  drainEvents();
  ASSERT_TRUE(card->isVisibleTo(wizard()));
  QStringList texts;
  for (BrandText* t : card->findChildren<BrandText*>()) texts << t->text();
  // Village and block make up the card's place line.
  EXPECT_TRUE(texts.contains("Rahimabad, Malihabad")) << texts.join('|').toStdString();

  wizard()->findChild<QAbstractButton*>("continueButton")->click();
  drainEvents();
  // The page was opened without a return location, so continuing leads to the default. It replaces
  // the stack, and there is no way back to the wizard.
  EXPECT_EQ(location(), "/login");
  EXPECT_FALSE(router->canPop());
}

// An empty role stands for a visitor who is not signed in.
struct HomeCase {
  std::optional<UserRole> role;
  const char* home;
};

TEST_F(SchoolSelectionWizardPageTest, HomeButtonGoesToTheRoleHomeOrToLogin) {
  const HomeCase cases[] = {
      {UserRole::teacher, "/smart_board"}, {UserRole::principal, "/principal"}, {{}, "/login"}};
  for (const HomeCase& c : cases) {
    // The session outlives each pass. Without signing out first, the last case would still run as
    // the principal.
    container->read(authSessionProvider).setState(AuthSessionState::signedOut());
    if (c.role) signIn(*c.role);
    showWindow("/school_select");
    AppBarIconButton* home = nullptr;
    for (auto* b : wizard()->findChildren<AppBarIconButton*>()) {
      // Icon buttons carry no label, so the tooltip tells them apart.
      if (b->toolTip() == "Home / Dashboard") home = b;
    }
    ASSERT_NE(home, nullptr);
    home->click();
    drainEvents();
    EXPECT_EQ(location(), QString::fromLatin1(c.home));
  }
}

}  // namespace
}  // namespace lumora::test
