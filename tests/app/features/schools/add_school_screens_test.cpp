// Pictures of the add-school wizard's four steps, its two dialogs and the login code card, in both
// languages, on a laptop and on a smart board, for a person to look at.
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/udise_directory_service.h"
#include "core/ui/ui_scale.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "features/schools/presentation/widgets/school_login_code_card.h"
#include "features/schools/presentation/widgets/udise_search_field.h"
#include "shared/widgets/page_column.h"

#include "cloud/firestore.h"

#include "schools_fixture.h"
#include "support/screen_shots.h"

#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace schools_test;
using Field = AddSchoolPage::Field;

namespace {

// One combination of language and display mode; the suite at the end of the file supplies all
// four, so both tests run four times.
struct ScreenCase {
  bool hindi;
  bool smartBoard;
};

class AddSchoolScreensTest : public SchoolsFixture, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  // The fixture is set up before the mode changes. Standard mode needs no call here, because
  // TearDown puts it back after each run.
  void SetUp() override {
    SchoolsFixture::SetUp();
    if (GetParam().smartBoard) await(UiScale::setMode(UiDisplayMode::smartBoard));
  }
  void TearDown() override {
    // The display mode is set through a static call and would outlast the fixture, so it goes back
    // to standard before the next test, also when this run never changed it.
    await(UiScale::setMode(UiDisplayMode::standard));
    SchoolsFixture::TearDown();
  }
  // Builds a picture name that no other run shares: "step1" in Hindi on the smart board becomes
  // "add_school_step1_hi_smart_board". Without both suffixes the four runs would use the same
  // names.
  QString name(const char* what) const {
    return QStringLiteral("add_school_%1_%2_%3")
        .arg(QString::fromLatin1(what), GetParam().hindi ? QStringLiteral("hi") : QStringLiteral("en"),
             GetParam().smartBoard ? QStringLiteral("smart_board") : QStringLiteral("standard"));
  }
  // Waits for running animations first, so that a picture doesn't show a half-finished movement. A
  // picture that can't be saved fails the test but doesn't stop the walk, since the later steps
  // don't depend on it.
  void shoot(QWidget& widget, const char* what) {
    waitForEasing();
    EXPECT_FALSE(savePicture(widget, name(what)).isEmpty()) << what;
  }
  QSize size() const { return GetParam().smartBoard ? QSize(1920, 1080) : QSize(1280, 800); }
};

}  // namespace

TEST_P(AddSchoolScreensTest, TheFourStepsAndTheDialogs) {
  UdiseDirectoryEntry known;
  known.code = "09120100123";
  known.name = "Govt Inter College Rampur";
  known.state = "Uttar Pradesh";
  // Taken from the registry so that it is the very text the district dropdown is asked to choose
  // later. On an empty list value(0) gives an empty string instead of failing.
  known.district = IndiaLocationRegistry::districts("Uttar Pradesh").value(0);
  known.tehsil = "Rampur";
  signInAs("superAdmin", "root@lumora.in");  // the directory is the super administrator's to fill
  await(read(udiseDirectoryServiceProvider).upsert(known));
  // The second entry reuses the struct and differs only in code and name. Both names begin with
  // "Govt", which the search below relies on, and `known` holds this second entry from here on,
  // ready for the second walk.
  known.code = "09120100456";
  known.name = "Govt Girls Inter College Rampur";
  await(read(udiseDirectoryServiceProvider).upsert(known));

  AppLocale::setHindi(GetParam().hindi);
  AddSchoolPage* page = openWizard(size().width(), size().height());
  // The page pointer is used directly from here on, so the test has to stop if the wizard did not
  // open.
  ASSERT_TRUE(page);
  shoot(*window, "step0_empty");
  ASSERT_TRUE(page->stateDropdown()->choose("Uttar Pradesh"));
  page->_continue();
  shoot(*window, "step1");
  ASSERT_TRUE(page->districtDropdown()->choose(IndiaLocationRegistry::districts("Uttar Pradesh").value(0)));
  page->_continue();
  shoot(*window, "step2");
  ASSERT_TRUE(page->tehsilDropdown()->choose(
      IndiaLocationRegistry::tehsils("Uttar Pradesh", IndiaLocationRegistry::districts("Uttar Pradesh").value(0))
          .value(0)));
  page->_continue();
  UdiseSearchField* search = page->directorySearch();
  search->edit()->setFocus();
  QTest::keyClicks(search->edit(), "govt");
  // The directory answers later than the typing, so the picture waits until both stored schools
  // are listed. The lower-case "govt" has to find "Govt" in each name.
  ASSERT_TRUE(spinUntil([search] { return search->suggestions().size() == 2; }));
  shoot(*window, "step3_suggestions");
  // The second save further down repeats code 09120100456, so its refusal depends on this first
  // suggestion being the entry with that code.
  search->choose(0);
  // The directory's tehsil is not in the list: the user chooses it again.
  ASSERT_TRUE(page->tehsilDropdown()->choose(
      IndiaLocationRegistry::tehsils("Uttar Pradesh", IndiaLocationRegistry::districts("Uttar Pradesh").value(0))
          .value(0)));
  page->setText(Field::principalName, "Asha Verma");
  // Five digits are too few for a mobile number, so the form shows its messages instead of saving.
  // The full ten digits follow after the pictures.
  page->setText(Field::principalMobile, "98765");
  page->_continue();  // the form's messages
  shoot(*window, "step3_messages");
  auto* column = page->findChild<PageColumn*>("addSchoolColumn");
  // Scrolls to the end of the range, so that the next picture shows the lower part of a form that
  // may not fit the window.
  column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
  shoot(*window, "step3_bottom");

  page->setText(Field::principalMobile, "9876543210");
  page->setText(Field::principalEmail, "asha@school.in");
  page->setText(Field::address, "Station Road, Rampur");
  page->setText(Field::village, "Rampur");
  page->_continue();
  // The save ends asynchronously. If the dialog never comes, the text of the page's snack bar is
  // printed as the likeliest reason.
  ASSERT_TRUE(spinUntil([] { return dialog("schoolCreated") != nullptr; }, 15000)) << snack(page).toStdString();
  shoot(*dialog("schoolCreated"), "created_dialog");
  closeDialogs();
  // Stay on the page for the second save, which the same UDISE code refuses.
  ASSERT_TRUE(spinUntil([this] { return location() == "/schools"; }, 2000));
  router->go("/schools/add");
  drainEvents();
  // The first wizard was left when the location became "/schools", so its pointer must not be used
  // again; the new page is looked up in the router's view.
  page = router->view()->findChild<AddSchoolPage*>();
  page->stateDropdown()->choose("Uttar Pradesh");
  page->_continue();
  page->districtDropdown()->choose(IndiaLocationRegistry::districts("Uttar Pradesh").value(0));
  page->_continue();
  page->tehsilDropdown()->choose(
      IndiaLocationRegistry::tehsils("Uttar Pradesh", IndiaLocationRegistry::districts("Uttar Pradesh").value(0))
          .value(0));
  page->_continue();
  // Fills the form from the entry directly, without the search field. This brings in the tehsil
  // "Rampur" again, which the list lacks, so the tehsil must be chosen after this call and not
  // before it.
  page->_applyDirectoryEntry(known);
  page->tehsilDropdown()->choose(
      IndiaLocationRegistry::tehsils("Uttar Pradesh", IndiaLocationRegistry::districts("Uttar Pradesh").value(0))
          .value(0));
  page->setText(Field::udiseCode, "09120100456");  // the school saved above
  page->setText(Field::village, "Rampur");
  page->setText(Field::address, "Station Road, Rampur");
  page->setText(Field::principalName, "Ravi Kumar");
  page->setText(Field::principalMobile, "9876500000");
  page->setText(Field::principalEmail, "ravi@school.in");
  page->_continue();
  ASSERT_TRUE(spinUntil([] { return dialog("error") != nullptr; }, 15000));
  shoot(*dialog("error"), "error_dialog");
  closeDialogs();

  // The refusal a principal sees.
  closeDialogs();
  // Works on a copy of the signed-in user and changes only the role. Setting the session state
  // directly avoids a second account and sign-in; value() needs somebody to be signed in at this
  // point.
  AppUser principal = read(authSessionProvider).state().user.value();
  principal.role = UserRole::principal;
  read(authSessionProvider).setState(AuthSessionState{AuthPhase::authenticated, principal, false});
  drainEvents();
  // This page stands outside the router, so it needs its own size and show(). The unique_ptr
  // destroys it at the end of the test body, before TearDown takes the fixture apart.
  auto refused = std::make_unique<AddSchoolPage>(*container);
  refused->resize(size());
  refused->show();
  shoot(*refused, "refusal");
}

TEST_P(AddSchoolScreensTest, TheLoginCodeCard) {
  // The school and its code are stored before the principal signs in, so the data is there when
  // the card is built.
  await(cloudApp->serverFirestore().doc("schools/sch_a").set(cloud::Map{{"name", "Rampur School"}, {"loginCode", "K7M2QP"}}));
  addAccount("meena@school.in", "secret1", "principal", "sch_a");
  // An empty optional means that the sign-in succeeded; any error would leave the card without a
  // principal.
  ASSERT_EQ(await(read(authSessionProvider).signIn("meena@school.in", "secret1")), std::nullopt);
  AppLocale::setHindi(GetParam().hindi);
  QWidget holder;
  holder.resize(GetParam().smartBoard ? 900 : 640, GetParam().smartBoard ? 300 : 240);
  auto* layout = new QVBoxLayout(&holder);
  auto* card = new SchoolLoginCodeCard(*container, &holder);
  layout->addWidget(card);
  // The stretch takes up the spare height, so the card stays at the top of the holder and isn't
  // pulled to fill it.
  layout->addStretch(1);
  holder.show();
  ASSERT_TRUE(spinUntil([card] { return card->isVisible(); }));
  shoot(holder, "login_code_card");
}

INSTANTIATE_TEST_SUITE_P(Screens, AddSchoolScreensTest,
                         ::testing::Values(ScreenCase{false, false}, ScreenCase{true, false}, ScreenCase{false, true},
                                           ScreenCase{true, true}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs a different name for each case: {true, false} gives
                           // "HindiStandard".
                           return std::string(info.param.hindi ? "Hindi" : "English") +
                                  (info.param.smartBoard ? "SmartBoard" : "Standard");
                         });
