// Pictures of the school list (cards and table), the detail page with its repair dialogs and the edit
// page, in both languages, on a laptop and on a smart board, for a person to look at.
#include "core/ui/ui_scale.h"
#include "shared/widgets/common_secondary_button.h"

#include "cloud/functions.h"

#include "schools_fixture.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

using namespace schools_test;
using SchoolAction = SchoolManagementPage::SchoolAction;

namespace {

// One run of the picture test; the two flags give four combinations, listed at the end.
struct SchoolScreenCase {
  bool hindi;
  bool smartBoard;
};

class SchoolPagesScreensTest : public SchoolsFixture, public ::testing::WithParamInterface<SchoolScreenCase> {
 protected:
  void SetUp() override {
    SchoolsFixture::SetUp();
    // Set before a test opens a page, so the pages are built at the scale they are pictured in.
    if (GetParam().smartBoard) await(UiScale::setMode(UiDisplayMode::smartBoard));
    School a = sampleSchool("s1", "Govt Inter College Rampur", "n1");
    a.createdByName = "Root Admin";
    a.website = "https://gicrampur.in";
    School b = sampleSchool("s2", "Sunrise Public School");
    // An inactive school beside active ones, so the list picture holds both states of the toggle.
    b.status = SchoolStatus::inactive;
    b.active = false;
    b.state = "Maharashtra";
    b.district = "Pune";
    b.tehsil = "Haveli";
    // A Devanagari name, so the English pictures show that script too.
    School c = sampleSchool("s3", "कन्या पूर्व माध्यमिक विद्यालय");
    for (const School& s : {a, b, c}) putSchool(s);
    signInMember("superAdmin", "hq");
    // Comes after the base SetUp, which sets English and would undo an earlier switch.
    AppLocale::setHindi(GetParam().hindi);
  }
  void TearDown() override {
    // The mode is set through a static function and not on an object of this test, so it is put
    // back for the tests that follow.
    await(UiScale::setMode(UiDisplayMode::standard));
    SchoolsFixture::TearDown();
  }
  QString name(const char* what) const {
    // For example "list_table" in Hindi on a smart board gives
    // school_pages_list_table_hi_smart_board, so the four runs do not overwrite each other's
    // pictures.
    return QStringLiteral("school_pages_%1_%2_%3")
        .arg(QString::fromLatin1(what), GetParam().hindi ? QStringLiteral("hi") : QStringLiteral("en"),
             GetParam().smartBoard ? QStringLiteral("smart_board") : QStringLiteral("standard"));
  }
  void shoot(QWidget& widget, const char* what) {
    // Lets running animations end first; a picture taken midway would differ from run to run.
    waitForEasing();
    EXPECT_FALSE(savePicture(widget, name(what)).isEmpty()) << what;
  }
  QSize size() const { return GetParam().smartBoard ? QSize(1920, 1080) : QSize(1280, 800); }
};

}  // namespace

TEST_P(SchoolPagesScreensTest, ListDetailAndEdit) {
  openSchoolPages("/schools", size().width(), size().height());
  SchoolManagementPage* list = top<SchoolManagementPage>();
  ASSERT_TRUE(list);
  ASSERT_TRUE(spinUntil([list] { return list->shownSchoolIds().size() == 3; }));
  shoot(*window, "list_table");
  // Below the 900 pixels the table needs, so both display modes get the cards.
  window->resize(800, size().height());
  ASSERT_TRUE(spinUntil([list] { return !list->showsTable(); }));
  shoot(*window, "list_cards");
  window->resize(size());
  drainEvents();
  ASSERT_TRUE(list->trigger("s1", SchoolAction::remove));
  drainEvents();
  shoot(*dialog("deleteSchool"), "delete_dialog");
  dialog("deleteSchool")->button(2)->click();
  drainEvents();
  shoot(*dialog("deleteForever"), "delete_forever_dialog");
  // Cancels, because s1 is still needed for the detail and edit pages below.
  dialog("deleteForever")->button(0)->click();
  drainEvents();

  router->go("/schools/s1");
  drainEvents();
  SchoolDetailPage* detail = top<SchoolDetailPage>();
  ASSERT_TRUE(detail);
  ASSERT_TRUE(spinUntil([detail] { return detail->showsDetails(); }));
  shoot(*window, "detail");
  // A fixed answer keeps the result dialog's picture the same each time and changes no account.
  cloudApp->functions().registerHandler(
      "repairPrincipalAccount",
      [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        co_return cloud::Map{{"created", true},
                             {"principalEmail", "asha.s1@school.in"},
                             {"temporaryPassword", "Xy7-kP2q-9Lm"}};
      });
  detail->repairButton()->click();
  drainEvents();
  shoot(*dialog("repairQuestion"), "repair_question");
  dialog("repairQuestion")->button(1)->click();
  ASSERT_TRUE(spinUntil([] { return dialog("repairResult") != nullptr; }));
  shoot(*dialog("repairResult"), "repair_result");
  // The result dialog is a window of its own and would otherwise stay open over the edit page.
  closeDialogs();

  // Pushed on top of the detail page, which may still exist below; top() therefore looks for the
  // visible page.
  router->push("/schools/s1/edit");
  drainEvents();
  EditSchoolPage* edit = top<EditSchoolPage>();
  ASSERT_TRUE(edit);
  ASSERT_TRUE(spinUntil([edit] { return edit->isLoaded(); }));
  shoot(*window, "edit");
}

INSTANTIATE_TEST_SUITE_P(Screens, SchoolPagesScreensTest,
                         ::testing::Values(SchoolScreenCase{false, false}, SchoolScreenCase{true, false},
                                           SchoolScreenCase{false, true}, SchoolScreenCase{true, true}),
                         [](const auto& info) {
                           // Gives each run a readable name: {true, false} becomes
                           // "HindiStandard". GoogleTest needs these names to be unique and made
                           // of letters, digits or underscores.
                           return std::string(info.param.hindi ? "Hindi" : "English") +
                                  (info.param.smartBoard ? "SmartBoard" : "Standard");
                         });
