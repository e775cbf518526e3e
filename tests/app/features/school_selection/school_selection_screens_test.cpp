// Pictures of the school-choice pages for a person to look at (set LUMORA_SCREENS_DIR to keep them),
// at a laptop's 1280x720 and a smart board's 1920x1080, with the real location list. Also checks the
// bundled list itself: it loads well within the start-up budget and every state has districts.
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"

#include "selection_fixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>

#include <ctime>

namespace lumora::test {
namespace {

// Takes pictures of the wizard, the finder and the preview in both languages and two window sizes.
// shoot() opens a fresh window, lets a callback bring the page into the wanted state and saves the
// result; walk(), openFinder() and openPreview() are such callbacks. They do not check their
// steps, so a wrong state shows up in the picture and not as a failed test.
class SchoolSelectionScreensTest : public SelectionFixture {
 protected:
  void SetUp() override {
    SelectionFixture::SetUp();
    // The registry's own list is loaded here, where the other fixtures call loadLocations(). The
    // seeded places must therefore exist in it under exactly these names.
    await(IndiaLocationRegistry::ensureLoaded());
    const char* names[] = {"Saraswati Vidya Mandir", "Govt. Inter College Malihabad",
                           "Kendriya Vidyalaya Aliganj", "Primary School Rahimabad"};
    int i = 0;
    for (const char* name : names) {
      // Raised before use, so the ids run from up-lko-1 to up-lko-4. For i = 1 the codes become
      // UPL-001 and 09100100101, and the odd number gives the village Rahimabad; even ones get
      // Malihabad.
      ++i;
      putSchool(QStringLiteral("up-lko-%1").arg(i), {{"name", name},
                                                     {"schoolCode", QStringLiteral("UPL-00%1").arg(i)},
                                                     {"udiseCode", QStringLiteral("0910010010%1").arg(i)},
                                                     {"address", "Station Road"},
                                                     {"village", i % 2 ? "Rahimabad" : "Malihabad"},
                                                     {"state", "Uttar Pradesh"},
                                                     {"district", "Lucknow"},
                                                     {"tehsil", "Malihabad"},
                                                     {"block", "Malihabad"},
                                                     {"pincode", "226102"},
                                                     {"principalName", "R. K. Mishra"},
                                                     {"active", true}});
    }
  }

  // The language is set before the window is built and is not put back, since every call sets its
  // own. The callback runs when the page is already up, and the drain after it lets the last
  // changes reach the screen before the picture is taken.
  void shoot(const QString& name, bool hindi, int width, int height, const std::function<void()>& setUp) {
    AppLocale::setHindi(hindi);
    showWindow("/school_select?return=%2Fprincipal", {}, width, height);
    setUp();
    drainEvents(10);
    saveScreenshot(name);
  }
  // The order is fixed, as each step offers options that depend on the one before. Choosing the
  // block starts the query for schools, and the wait keeps the loading state out of the picture.
  void walk(SchoolSelectionWizardPage* wizard) {
    wizard->stateStep()->choose("Uttar Pradesh");
    wizard->districtStep()->choose("Lucknow");
    wizard->tehsilStep()->choose("Malihabad");
    wizard->blockStep()->choose("Malihabad");
    spinUntil([wizard] { return !wizard->state().loadingPlaces; });
  }
  // Leaves the wizard that shoot() opened. The name field stays empty, so state and district
  // decide the search, which finds the four seeded schools.
  void openFinder() {
    router->go("/school_finder");
    drainEvents();
    auto* finder = page<PublicSchoolFinderPage>();
    finder->stateList()->choose("Uttar Pradesh");
    finder->districtList()->choose("Lucknow");
    finder->_search();
    spinUntil([finder] { return !finder->state().searching; });
  }
  // Repeats the first seeded school by hand, since the preview shows the school in its navigation
  // object. Keep the two in step when the seed data changes.
  void openPreview() {
    router->push("/school_preview", SchoolPreviewPage::navigationObject(
                                        schoolOf("up-lko-1", {{"name", "Saraswati Vidya Mandir"},
                                                              {"schoolCode", "UPL-001"},
                                                              {"udiseCode", "09100100101"},
                                                              {"address", "Station Road"},
                                                              {"village", "Rahimabad"},
                                                              {"tehsil", "Malihabad"},
                                                              {"district", "Lucknow"},
                                                              {"state", "Uttar Pradesh"},
                                                              {"pincode", "226102"},
                                                              {"principalName", "R. K. Mishra"}}),
                                        "/principal"));
    drainEvents();
  }
};

TEST_F(SchoolSelectionScreensTest, BundledLocationsLoadQuicklyAndEveryStateHasDistricts) {
  // SetUp has already loaded the list. Without the reset there would be no load left to measure.
  IndiaLocationRegistry::resetForTesting();
  // The budget is on the processor time the load takes (all threads of this process), not on the
  // clock: on a machine busy with other builds the clock measures the machine, not the load.
  QElapsedTimer timer;
  timer.start();
  const std::clock_t cpuStart = std::clock();
  await(IndiaLocationRegistry::ensureLoaded());
  // Clock ticks become whole milliseconds, with the multiplication first so that short times
  // survive the integer division: at 1,000,000 ticks a second, 45,000 ticks give 45.
  const auto cpuMs = static_cast<long long>((std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC);
  const qint64 ms = timer.elapsed();
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
  // Address-sanitizer and debug builds run far slower and get ten times the budget.
  EXPECT_LT(cpuMs, 1000);
#else
  EXPECT_LT(cpuMs, 100);
#endif
  std::printf("bundled location list loaded in %lld ms (%lld ms of processor time)\n",
              static_cast<long long>(ms), cpuMs);
  const QStringList states = IndiaLocationRegistry::states();
  EXPECT_EQ(states.size(), 36);
  for (const QString& state : states) {
    // A list holding nothing but "Main District" counts here as a state without districts of its
    // own. The state's name is added to the message because the loop covers all 36.
    EXPECT_NE(IndiaLocationRegistry::districts(state), QStringList{"Main District"}) << state.toStdString();
  }
}

TEST_F(SchoolSelectionScreensTest, Pictures) {
  waitForSelection();
  // The one picture with both result lists: the name search finishes first, then the steps are
  // walked, so tiles from each appear together.
  shoot("wizard-1280-en", false, 1280, 720, [this] {
    auto* wizard = page<SchoolSelectionWizardPage>();
    wizard->searchField()->setText("vidya");
    wizard->_search();
    spinUntil([wizard] { return !wizard->state().searching; });
    walk(wizard);
  });
  shoot("wizard-1280-hi", true, 1280, 720, [this] { walk(page<SchoolSelectionWizardPage>()); });
  shoot("wizard-1920-board-hi", true, 1920, 1080, [this] { walk(page<SchoolSelectionWizardPage>()); });
  shoot("wizard-1920-board-en", false, 1920, 1080, [this] { walk(page<SchoolSelectionWizardPage>()); });
  shoot("finder-1280-en", false, 1280, 720, [this] { openFinder(); });
  shoot("finder-1280-hi", true, 1280, 720, [this] { openFinder(); });
  shoot("finder-1920-board-hi", true, 1920, 1080, [this] { openFinder(); });
  shoot("finder-1920-board-en", false, 1920, 1080, [this] { openFinder(); });
  shoot("preview-1280-hi", true, 1280, 720, [this] { openPreview(); });
  shoot("preview-1280-en", false, 1280, 720, [this] { openPreview(); });
  shoot("preview-1920-board-hi", true, 1920, 1080, [this] { openPreview(); });
  shoot("preview-1920-board-en", false, 1920, 1080, [this] { openPreview(); });
  // Opened without a navigation object, so the picture shows the page's "School not found" state.
  shoot("preview-missing-1280-en", false, 1280, 720, [this] {
    router->go("/school_preview");
    drainEvents();
  });
  // With a school already chosen, the wizard offers to continue.
  await(container->read(selectedSchoolProvider)
            .select(schoolOf(
                "up-lko-1",
                {{"name", "Saraswati Vidya Mandir"}, {"village", "Rahimabad"}, {"block", "Malihabad"}})));
  // These pictures come last because the selection made above stays in the container; made
  // earlier, it would add the continue card to the other wizard pictures. The page shows the card
  // by itself, so the callback has nothing to do.
  shoot("wizard-continue-1280-hi", true, 1280, 720, [] {});
  shoot("wizard-continue-1280-en", false, 1280, 720, [] {});
  shoot("wizard-continue-1920-board-hi", true, 1920, 1080, [] {});
}

}  // namespace
}  // namespace lumora::test
