// Pictures of the NGO's gallery, document center, feedback and map pages and of the hub, as a visitor
// sees them (samples and defaults) and as an administrator sees the stored lists, in both languages at
// 1280x720 and on the smart board's 1920x1080, for a person to look at (set LUMORA_SCREENS_DIR to keep
// them); each is checked for cut text too.
#include "../ngo_ecosystem_fixture.h"

#include "core/routing/presentation/app_screens.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_ecosystem_hub_page.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_map_page.h"
#include "features/ngo_ecosystem/presentation/pages/project_gallery_page.h"
#include "features/ngo_ecosystem/presentation/pages/public_document_center_page.h"
#include "features/ngo_ecosystem/presentation/pages/public_feedback_page.h"
#include "kit/router.h"

#include "support/routed_window.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace ngo_ecosystem_test;

// Each picture comes from picture(), which opens a page at its route, waits for a condition that
// page must meet, and takes the shot. fourPages() runs it for the four pages shared by both tests,
// with the stored flag turning the conditions round: a visitor's pages must show samples and
// defaults, an administrator's the stored lists. What the conditions wait for has to be in the
// store first, or they are never met.
class NgoProgrammeScreens : public NgoEcosystemTest {
 protected:
  void SetUp() override {
    NgoEcosystemTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  void TearDown() override {
    shown.close();
    // The check is set through a static call and so outlives the fixture; an empty one is put back
    // to keep the hub test's check from leaking into later tests.
    ScreenEntries::setCheck({});
    NgoEcosystemTest::TearDown();
  }
  // The records differ on purpose: each gallery item has another media type, and each feedback
  // entry another type and status. Long texts stand beside short ones, so wrapping is tried as
  // well.
  void storeProgrammes() {
    put("gallery", {{"title", "Science Lab Opened"}, {"titleHi", "विज्ञान प्रयोगशाला शुरू"}, {"mediaType", "photo"},
                    {"category", "Infrastructure"},
                    {"description", "A science lab with microscopes, charts and a water purifier was opened for "
                                    "classes 6 to 10 at Sindola school, with a teacher trained to run it."},
                    {"publishedAt", at(2026, 3, 3)}});
    put("gallery", {{"title", "Sports Day"}, {"titleHi", "खेल दिवस"}, {"mediaType", "video"}, {"category", "Sports"},
                    {"description", "Races and kabaddi"}, {"publishedAt", at(2026, 3, 1)}});
    put("gallery", {{"title", "Scholarship Distribution"}, {"titleHi", "छात्रवृत्ति वितरण"}, {"mediaType", "update"},
                    {"category", "Scholarship"}, {"description", "10 meritorious students received scholarships"},
                    {"publishedAt", at(2026, 2, 1)}});
    // One document has a year and an empty title, the other a title and no year, so both forms of
    // the row are pictured.
    put("public_documents", {{"docType", "certificate80G"}, {"title", ""}, {"year", 2025}}, "a");
    put("public_documents", {{"docType", "auditReport"}, {"title", "Audit Report 2024-25"}}, "b");
    put("feedback", {{"type", "complaint"}, {"status", "open"}, {"submitterName", "Ravi"},
                     {"message", "The school bus to Kavrali came late three times this week and the children missed "
                                 "the first period of the day."},
                     {"submittedAt", at(2026, 3, 2)}});
    put("feedback", {{"type", "suggestion"}, {"status", "inProgress"}, {"message", "Add Hindi story books"},
                     {"submittedAt", at(2026, 2, 20)}});
    put("feedback", {{"type", "feedback"}, {"status", "resolved"}, {"message", "Thank you for the smart class"},
                     {"submittedAt", at(2026, 2, 10)}});
  }
  // Callers name Page themselves, because a lambda cannot have its std::function parameter type
  // deduced; with Page given, their generic lambdas convert to the condition. A new page is built
  // for each shot, so the condition is awaited every time.
  template <class Page>
  void picture(const QString& route, const QString& name, std::function<bool(Page*)> ready) {
    forEachScreenShot([&](const ScreenShot& shot) {
      auto* page = qobject_cast<Page*>(
          shown.open(route, [this](const kit::RouterState&) { return new Page(*container); }, shot.windowSize()));
      ASSERT_TRUE(page);
      ASSERT_TRUE(spinUntil([&] { return ready(page); }));
      takeScreenShot(*shown.window(), "ngo_ecosystem/" + name, shot);
    });
  }
  void fourPages(const QString& who, bool stored) {
    // showsSamples() != stored reads both ways: with false it waits until the samples show, with
    // true until they are gone.
    picture<ProjectGalleryPage>("/project_gallery", "gallery_" + who,
                                [stored](auto* p) { return p->showsSamples() != stored; });
    picture<PublicDocumentCenterPage>("/documents", "documents_" + who,
                                      [stored](auto* p) { return p->showsDefaults() != stored; });
    // A page without the list is ready at once, and so is the visitor's run; only an
    // administrator's list has to be filled first.
    picture<PublicFeedbackPage>("/feedback", "feedback_" + who,
                                [stored](auto* p) { return !p->showsList() || !stored || !p->rows().isEmpty(); });
    // Three rows are awaited whoever is looking, so the flag plays no part here.
    picture<NgoMapPage>("/ngo_map", "map_" + who, [](auto* p) { return p->rows().size() == 3; });
  }
  RoutedWindow shown;
};

TEST_F(NgoProgrammeScreens, AVisitorSeesTheSamplesAndTheHub) {
  // The map shows nothing but its progress until its sites are stored: put them as the server would.
  put("map_locations", {{"name", "Govt. Sr. Sec. School Morvashi"}, {"type", "school"}, {"latitude", 26.9124},
                        {"longitude", 75.7873}}, "a");
  put("map_locations", {{"name", "Tree Plantation Site Sindola"}, {"type", "plantation"}, {"latitude", 27.0238},
                        {"longitude", 74.2179}}, "b");
  put("map_locations", {{"name", "Smart Classroom Project Kavrali"}, {"type", "project"}, {"latitude", 26.4499},
                        {"longitude", 74.6399}}, "c");
  fourPages("visitor", false);
  // Every row, as once every programme screen is declared.
  ScreenEntries::setCheck([](const QString&) { return true; });
  // The check must be in place before the hub is opened, as it decides which entries get a row;
  // with every entry let through there are 13.
  picture<NgoEcosystemHubPage>("/ngo_hub", "hub", [](auto* p) { return p->rows().size() == 13; });
}

TEST_F(NgoProgrammeScreens, AnAdministratorSeesTheStoredLists) {
  // Signing in comes before the pages are opened, since they show the stored lists to an
  // administrator, and storing comes before fourPages(), whose conditions wait for those records.
  signInNgo();
  storeProgrammes();
  fourPages("admin", true);
}

}  // namespace
