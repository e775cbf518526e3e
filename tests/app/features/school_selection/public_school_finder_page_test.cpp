/*
 * Drives the page at /school_finder through its widgets and checks which schools it lists and
 * where it leads. The fixture stores four schools in one district and opens the page; the tests
 * then fill in fields, and search() clicks the button, waits until the page is idle and returns
 * the ids shown on the tiles. A long enough name decides the query, otherwise state and district
 * together do, and the village text narrows either result. The last tests follow a tile to the
 * preview and back, and the app bar buttons to the login page.
 */
#include "features/school_selection/presentation/public_school_finder_page.h"

#include "core/navigation/app_bar_actions.h"
#include "features/school_selection/presentation/widgets/school_list_tile.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "kit/preferences.h"
#include "shared/widgets/app_snack_bar.h"

#include "selection_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace lumora::test {
namespace {

class PublicSchoolFinderPageTest : public SelectionFixture {
 protected:
  void SetUp() override {
    SelectionFixture::SetUp();
    loadLocations();
    // State and district are the same for the four rows, so each filter needs a row that stands
    // out: agra2 is alone in Kiraoli, agra3 in block Bichpuri and agra4 in tehsil Kheragarh.
    const struct {
      const char* id;
      const char* name;
      const char* village;
      const char* tehsil;
      const char* block;
    } schools[] = {
        {"agra1", "Agra Public School", "Fatehabad", "Agra", "Agra"},
        {"agra2", "Vidya Niketan Agra", "Kiraoli", "Agra", "Agra"},
        {"agra3", "Block School", "Fatehabad", "Agra", "Bichpuri"},
        {"agra4", "Other Tehsil School", "Fatehabad", "Kheragarh", "Agra"},
    };
    for (const auto& s : schools) {
      putSchool(s.id, {{"name", s.name},
                       {"village", s.village},
                       {"state", "Uttar Pradesh"},
                       {"district", "Agra"},
                       {"tehsil", s.tehsil},
                       {"block", s.block},
                       {"active", true}});
    }
    showWindow("/school_finder");
  }

  PublicSchoolFinderPage* finder() const { return page<PublicSchoolFinderPage>(); }

  // Returns the ids in the order of the tiles. If the page declines to search, the wait ends at
  // once and the list is empty. Events are drained before the tiles are read so that they match
  // the new state; the size check catches tiles left from an earlier search.
  QStringList search() {
    finder()->findChild<QAbstractButton*>("searchButton")->click();
    EXPECT_TRUE(spinUntil([this] { return !finder()->state().searching; }));
    drainEvents();
    QStringList ids;
    for (SchoolListTile* t : finder()->findChildren<SchoolListTile*>()) ids << t->school().id;
    EXPECT_EQ(ids.size(), finder()->state().results.size());
    return ids;
  }
  // The state goes first because choosing one clears the district. A failed ASSERT leaves this
  // helper but not the calling test.
  void choosePlace(const QString& state, const QString& district) {
    ASSERT_TRUE(finder()->stateList()->choose(state));
    ASSERT_TRUE(finder()->districtList()->choose(district));
  }
};

TEST_F(PublicSchoolFinderPageTest, WithoutNameOrPlaceNothingIsRead) {
  // The fault is armed to make a read fail visibly, so the missing snack bar below shows that
  // neither search reached the cloud.
  cloudApp->faults().failNext("permission-denied");
  // Trimmed, this is a single character, which is too short for a name search.
  finder()->nameField()->setText(" a ");
  EXPECT_TRUE(search().isEmpty());
  ASSERT_TRUE(finder()->stateList()->choose("Uttar Pradesh"));
  EXPECT_TRUE(search().isEmpty());
  EXPECT_EQ(AppSnackBar::current(finder()), nullptr);
  EXPECT_FALSE(finder()->districtList()->options().isEmpty());
}

TEST_F(PublicSchoolFinderPageTest, AShortNameFallsBackToTheDistrictNarrowedByBlockAndVillage) {
  finder()->nameField()->setText("a");
  choosePlace("Uttar Pradesh", "Agra");
  // The ids come sorted by school name: Agra Public School, Block School, Other Tehsil School,
  // Vidya Niketan Agra.
  EXPECT_EQ(search(), (QStringList{"agra1", "agra3", "agra4", "agra2"}));

  // The filter is trimmed and ignores case, so this matches Bichpuri. Simulated keys make
  // QLineEdit emit textEdited, which setText does not.
  QTest::keyClicks(finder()->blockField(), " bichPURI ");
  EXPECT_EQ(search(), QStringList{"agra3"});

  // With the block filter left in place, agra3 alone could pass the village filter. The first
  // letters of Fatehabad are enough for a match.
  finder()->blockField()->clear();
  QTest::keyClicks(finder()->villageField(), "FATEH");
  EXPECT_EQ(search(), (QStringList{"agra1", "agra3", "agra4"}));
}

TEST_F(PublicSchoolFinderPageTest, ANameSearchIgnoresThePlaceButNotTheVillageFilter) {
  choosePlace("Delhi", "New Delhi");
  finder()->nameField()->setText("  school ");
  EXPECT_EQ(search(), (QStringList{"agra1", "agra3", "agra4"}));
  QTest::keyClicks(finder()->villageField(), "fatehabad");
  // The name matches agra2, but its village is Kiraoli, so the filter typed above drops it.
  finder()->nameField()->setText("vidya");
  EXPECT_TRUE(search().isEmpty());
}

TEST_F(PublicSchoolFinderPageTest, ChoosingAStateClearsTheDistrictAndTheBlock) {
  choosePlace("Uttar Pradesh", "Agra");
  QTest::keyClicks(finder()->blockField(), "Bichpuri");
  ASSERT_TRUE(finder()->stateList()->choose("Delhi"));
  EXPECT_EQ(finder()->state().district, std::nullopt);
  EXPECT_EQ(finder()->districtList()->value(), std::nullopt);
  EXPECT_EQ(finder()->districtList()->options(), QStringList{"New Delhi"});
  EXPECT_TRUE(finder()->state().blockFilter.isEmpty());
  EXPECT_TRUE(finder()->blockField()->text().isEmpty());
}

TEST_F(PublicSchoolFinderPageTest, AVisitorConfirmsASchoolAndComesBackToTheFinder) {
  waitForSelection();
  finder()->nameField()->setText("vidya");
  ASSERT_EQ(search(), QStringList{"agra2"});
  // The search gave one result, so a lookup by type alone finds the right tile. Its record has no
  // udiseCode, which leaves the label with nothing after it.
  auto* tile = finder()->findChild<SchoolListTile*>();
  EXPECT_EQ(tile->lines(), (QStringList{"Kiraoli, Agra", "UDISE: "}));
  QTest::keyClick(tile, Qt::Key_Return);
  drainEvents();
  ASSERT_NE(page<SchoolPreviewPage>(), nullptr);
  EXPECT_EQ(page<SchoolPreviewPage>()->returnRoute(), "/school_finder");

  page<SchoolPreviewPage>()->confirm();
  ASSERT_TRUE(spinUntil([this] { return finder() != nullptr; }));
  EXPECT_EQ(location(), "/school_finder");
  EXPECT_EQ(kit::Preferences::instance().getString(SelectedSchoolNotifier::kPreferenceKey), "agra2");
  // Nobody is signed in: the device's choice is the school pages work on.
  EXPECT_EQ(container->read(effectiveSchoolIdProvider), "agra2");
}

TEST_F(PublicSchoolFinderPageTest, HomeAndLoginLeadToTheLoginPage) {
  for (const char* which : {"home", "login"}) {
    // Each click ends on /login, so the second button needs the page opened again.
    showWindow("/school_finder");
    QAbstractButton* button = nullptr;
    for (auto* b : finder()->findChildren<AppBarButton*>()) {
      const bool isHome = b->toolTip() == "Home";
      // The cast gives null for a button that is not a text button, hence the check of text before
      // label() is called.
      const auto* text = qobject_cast<AppBarTextButton*>(b);
      if ((QLatin1String(which) == "home" && isHome) ||
          (QLatin1String(which) == "login" && text && text->label() == "Login")) {
        button = b;
      }
    }
    ASSERT_NE(button, nullptr) << which;
    button->click();
    drainEvents();
    EXPECT_EQ(location(), "/login") << which;
  }
}

}  // namespace
}  // namespace lumora::test
