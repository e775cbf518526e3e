/*
 * Checks the console's global school search, its settings page and the change-password dialog
 * against the test cloud. The fixture picks a real state, district and tehsil from the location
 * registry, and addSchool() stores schools there for the searches to find. Search and dialog tests
 * show their page directly in a window, while the settings tiles need the router because they
 * change its location. Searches and password changes run asynchronously, so a test starts one,
 * spins until the busy flag or the dialog clears, and then reads the result.
 */
#include "features/admin/presentation/super_admin_global_search_page.h"
#include "features/admin/presentation/super_admin_settings_page.h"

#include "core/routing/presentation/app_screens.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/school_discovery_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "kit/preferences.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"

#include "cloud/fault_injector.h"
#include "cloud/firestore.h"

#include "console_fixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace admin_test;

namespace {

class ConsolePagesTest : public ConsoleFixture {
 protected:
  void SetUp() override {
    ConsoleFixture::SetUp();
    // A state with two districts at least, so that another district can be chosen.
    for (const QString& s : IndiaLocationRegistry::states()) {
      if (IndiaLocationRegistry::districts(s).size() >= 2) {
        state = s;
        break;
      }
    }
    // Relies on the loop having found a state: at(1) needs a second district, and first() needs a
    // tehsil in the first one.
    district = IndiaLocationRegistry::districts(state).at(0);
    otherDistrict = IndiaLocationRegistry::districts(state).at(1);
    tehsil = IndiaLocationRegistry::tehsils(state, district).first();
  }

  // Stores a school in the fixture's state and district; tehsil and block vary. Status and active
  // are separate fields, because a school has to pass both to be listed. The write is awaited, so
  // a search started afterwards can see it.
  void addSchool(const QString& id, const QString& name, const QString& schoolTehsil, const QString& block,
                 const QString& status = "active", bool active = true) {
    await(cloudApp->serverFirestore()
              .doc("schools/" + id)
              .set({{"name", name},
                    {"state", state},
                    {"district", district},
                    {"tehsil", schoolTehsil},
                    {"block", block},
                    {"udiseCode", "0912" + id},
                    {"status", status},
                    {"active", active}}));
  }

  // Picks an entry by its text, as a user would: a box still disabled, or a text not on offer, is
  // a failure. The assertions leave this helper but not the test that called it.
  static void choose(QComboBox* box, const QString& text) {
    ASSERT_TRUE(box->isEnabled());
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
  }
  // Keeps the order of the results, so comparisons with a list check the sorting as well.
  static QStringList names(const QList<School>& schools) {
    QStringList out;
    for (const School& s : schools) out << s.name;
    return out;
  }
  // Starts a search and waits for it to end. It also serves where _search() declines to start: the
  // page is then not searching and the wait ends at once.
  void searchAndWait(SuperAdminGlobalSearchPage& page) {
    page._search();
    ASSERT_TRUE(spinUntil([&] { return !page.isSearching(); }));
    drainEvents();
  }

  QString state, district, otherDistrict, tehsil;
};

}  // namespace

TEST_F(ConsolePagesTest, PlaceSearchKeepsToTheTehsilInAnyBlockAndListedSchoolsOnly) {
  addSchool("a", "Adarsh Vidyalaya", tehsil, "Block One");
  addSchool("b", "Bal Niketan", tehsil, "Block Two");
  // The next three schools each miss by one thing: the status, the active flag, and a tehsil whose
  // name merely begins with the chosen one.
  addSchool("c", "Closed School", tehsil, "Block One", "inactive");
  addSchool("d", "Dormant School", tehsil, "Block One", "active", false);
  addSchool("e", "Elsewhere School", tehsil + " East", "Block One");
  signInAs("superAdmin");
  const auto found = await(SuperAdminGlobalSearchPage::placeSearch(
      container->read(schoolDiscoveryServiceProvider), state, district, tehsil));
  EXPECT_EQ(names(found), QStringList({"Adarsh Vidyalaya", "Bal Niketan"}));
}

TEST_F(ConsolePagesTest, SearchRunsOnlyWithEnoughToGoOnAndKeepsResultsOtherwise) {
  addSchool("a", "Adarsh Vidyalaya", tehsil, "Block One");
  addSchool("b", "Bal Niketan", tehsil, "Block Two");
  signInAs("superAdmin");
  auto* page = new SuperAdminGlobalSearchPage(*container);
  auto frame = showInWindow(page, 1100, 800);

  // One letter and no place: nothing happens at all.
  page->queryField()->setText(" a ");
  page->_search();
  EXPECT_FALSE(page->isSearching());
  EXPECT_TRUE(page->results().isEmpty());
  EXPECT_TRUE(find(page, "noResults"));

  // The district and tehsil wait for the choice above them.
  EXPECT_FALSE(page->districtBox()->isEnabled());
  EXPECT_FALSE(page->tehsilBox()->isEnabled());
  choose(page->stateBox(), state);
  choose(page->districtBox(), district);
  choose(page->tehsilBox(), tehsil);
  searchAndWait(*page);
  EXPECT_EQ(names(page->results()), QStringList({"Adarsh Vidyalaya", "Bal Niketan"}));

  // Another district clears the tehsil; a search without it keeps the results.
  choose(page->districtBox(), otherDistrict);
  // An index of -1 means that nothing is chosen; the old tehsil does not belong to the new
  // district.
  EXPECT_EQ(page->tehsilBox()->currentIndex(), -1);
  // The query is still " a " and the tehsil is missing, so neither kind of search can start and
  // the earlier results stay.
  searchAndWait(*page);
  EXPECT_EQ(names(page->results()), QStringList({"Adarsh Vidyalaya", "Bal Niketan"}));

  // Two letters search by text whatever the place says.
  page->queryField()->setText("niketan");
  searchAndWait(*page);
  EXPECT_EQ(names(page->results()), QStringList({"Bal Niketan"}));
  EXPECT_EQ(page->errorText(), "");

  // A failed search says so in red and keeps what was found before.
  cloudApp->faults().failNext("internal", 1, "database down");
  page->queryField()->setText("adarsh");
  searchAndWait(*page);
  EXPECT_EQ(names(page->results()), QStringList({"Bal Niketan"}));
  EXPECT_TRUE(page->errorText().startsWith("खोज विफल: ")) << page->errorText().toStdString();
}

TEST_F(ConsolePagesTest, ChoosingAResultSelectsTheSchoolOfTheDevice) {
  addSchool("a", "Adarsh Vidyalaya", tehsil, "Block One");
  signInAs("superAdmin");
  auto* page = new SuperAdminGlobalSearchPage(*container);
  auto frame = showInWindow(page, 1100, 800);
  page->queryField()->setText("adarsh");
  searchAndWait(*page);
  ASSERT_EQ(names(page->results()), QStringList({"Adarsh Vidyalaya"}));
  for (bool hindi : {true, false}) {
    AppLocale::setHindi(hindi);
    drainEvents();  // the cards are drawn anew in the other language
    // Cleared in each pass; otherwise the wait in the second language would be met by the id the
    // first pass stored.
    kit::Preferences::instance().setString("selected_school_id", "");
    click(find<QAbstractButton>(page, "resultCard"));
    ASSERT_TRUE(
        spinUntil([] { return kit::Preferences::instance().getString("selected_school_id") == "a"; }));
    ASSERT_TRUE(spinUntil([&] { return AppSnackBar::current(page) != nullptr; }));
    EXPECT_EQ(AppSnackBar::current(page)->text(),
              hindi ? "स्कूल चुना: Adarsh Vidyalaya" : "Selected: Adarsh Vidyalaya");
  }
}

TEST_F(ConsolePagesTest, PasswordDialogChecksLengthFirstThenTheConfirmation) {
  signInAs("superAdmin", "chief@lumora.in");
  AppLocale::setHindi(false);
  auto* page = new SuperAdminSettingsPage(*container);
  auto frame = showInWindow(page, 1100, 800);
  struct Case {
    const char* password;
    const char* confirm;
    const char* error;
  };
  // The second row is wrong in both ways and gets the length message, which fixes the order of the
  // checks. Six characters are enough, so "123456" gets as far as the comparison with "123457".
  const Case refused[] = {
      {"12345", "12345", "Min 6 characters"},
      {"12345", "different", "Min 6 characters"},
      {"", "", "Min 6 characters"},
      {"123456", "123457", "Passwords do not match"},
  };
  // One dialog serves all the rows, so each message has to replace the one before it.
  ChangePasswordDialog* dialog = page->_showChangePasswordDialog();
  for (const Case& c : refused) {
    SCOPED_TRACE(c.password);
    dialog->passwordField()->setText(QString::fromLatin1(c.password));
    dialog->confirmField()->setText(QString::fromLatin1(c.confirm));
    click(dialog->changeButton());
    EXPECT_EQ(dialog->errorText(), QString::fromLatin1(c.error));
    // The refusal comes from the dialog itself: nothing was sent, so there is nothing to wait for.
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->isVisible());
  }

  // A refused change keeps the dialog open with the message and both fields.
  cloudApp->faults().failNext("internal", 3, "identity service down");
  dialog->passwordField()->setText("newpass1");
  dialog->confirmField()->setText("newpass1");
  click(dialog->changeButton());
  ASSERT_TRUE(spinUntil([&] { return !dialog->isBusy(); }));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->errorText().isEmpty());
  EXPECT_EQ(dialog->confirmField()->text(), "newpass1");
  // Takes back whatever the failed attempt left of the three ordered failures, so that the next
  // change reaches the service.
  cloudApp->faults().failNext("internal", 0);

  // Six blanks pass the length check and are sent as they are.
  dialog->passwordField()->setText("      ");
  dialog->confirmField()->setText("      ");
  // The dialog may be deleted once it closes. The guarded pointer then turns null, where the plain
  // one would dangle during the wait.
  QPointer<ChangePasswordDialog> watch(dialog);
  click(dialog->changeButton());
  ASSERT_TRUE(spinUntil([&] { return !watch || !watch->isVisible(); }, 10000));
  ASSERT_TRUE(spinUntil([&] { return AppSnackBar::current(page) != nullptr; }));
  EXPECT_EQ(AppSnackBar::current(page)->text(), "Password changed ✅");
  // Signing in with the six blanks proves that the password was stored untrimmed.
  EXPECT_NO_THROW(await(cloudApp->auth().signInWithEmailAndPassword("chief@lumora.in", "      ")));
}

TEST_F(ConsolePagesTest, SettingsTilesPushScreensOrReplaceTheLocation) {
  // The backup screen works on a school: the device has one chosen.
  addSchool("a", "Adarsh Vidyalaya", tehsil, "Block One");
  signInAs("superAdmin");
  const cloud::Map school = await(cloudApp->serverFirestore().doc("schools/a").get()).data();
  await(container->read(selectedSchoolProvider).select(School::fromFirestore("a", school)));
  startRouter();
  // Every row's screen is built, so every row is offered.
  go("/admin/settings");
  EXPECT_NE(router->view()->findChild<QAbstractButton*>("tileSystem"), nullptr);
  EXPECT_NE(router->view()->findChild<QAbstractButton*>("tileBranding"), nullptr);
  EXPECT_NE(router->view()->findChild<QAbstractButton*>("tileBackup"), nullptr);
  // Reports every screen as built for the clicks below. The check is shared by the whole program,
  // so it is put back after the loop.
  ScreenEntries::setCheck([](const QString&) { return true; });
  go("/admin");
  struct Case {
    const char* tile;
    const char* location;
    bool pushed;  // on top of the console, so that back returns to the settings
  };
  const Case cases[] = {
      {"tileSystem", "/settings", true},
      {"tileBranding", "/branding", true},
      {"tileBackup", "/disaster_recovery", true},
      {"tileSecurity", "/admin/security", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    go("/admin/settings");
    const qsizetype before = router->stack().size();  // the dashboard below the settings
    click(find<QAbstractButton>(router->view(), QString::fromLatin1(c.tile)));
    EXPECT_EQ(router->currentLocation(), QString::fromLatin1(c.location));
    // A pushed screen adds one entry above the settings. The security tile swaps the settings for
    // the hub, so the size stays the same.
    EXPECT_EQ(router->stack().size(), c.pushed ? before + 1 : before);
    if (c.pushed) {
      router->pop();
      drainEvents();
      EXPECT_EQ(router->currentLocation(), "/admin/settings");
    }
  }
  ScreenEntries::setCheck({});
  go("/admin/settings");
  click(find<QAbstractButton>(router->view(), "tileLanguage"));
  // The test began in Hindi, so the tile switches to English; the change is not immediate and has
  // to be waited for.
  ASSERT_TRUE(spinUntil([] { return !AppLocale::isHindi(); }));
  EXPECT_EQ(shell()->title(), "System Settings");
}
