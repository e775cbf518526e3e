// Pictures of the NGO's five public programme pages, as a visitor sees them (samples, or the stored lists)
// and as an administrator sees them, in both languages at 1280x720 and on the smart board's 1920x1080,
// for a person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../ngo_ecosystem_fixture.h"

#include "features/ngo_ecosystem/presentation/pages/event_registration_page.h"
#include "features/ngo_ecosystem/presentation/pages/impact_stories_page.h"
#include "features/ngo_ecosystem/presentation/pages/project_adoption_page.h"
#include "features/ngo_ecosystem/presentation/pages/scholarship_sponsorship_page.h"
#include "features/ngo_ecosystem/presentation/pages/volunteer_management_page.h"
#include "kit/router.h"

#include "support/routed_window.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace ngo_ecosystem_test;

class NgoPublicScreens : public NgoEcosystemTest {
 protected:
  void SetUp() override {
    NgoEcosystemTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  void TearDown() override {
    shown.close();
    NgoEcosystemTest::TearDown();
  }
  // What an administrator sees once the NGO has stored its programmes.
  void storeProgrammes() {
    stored = true;
    VolunteerProfile volunteer;
    volunteer.name = "Kiran Devi";
    volunteer.mobile = "9876543210";
    volunteer.skills = {"teaching", "first aid"};
    volunteer.availability = "Weekends";
    put("volunteers", volunteer.toFirestore());
    volunteer.name = "राहुल मीणा";
    volunteer.skills = {"sports"};
    volunteer.availability = "Evenings";
    put("volunteers", volunteer.toFirestore());
    put("events", {{"title", "Blood Donation Camp"}, {"titleHi", "रक्तदान शिविर"}, {"eventType", "cultural"},
                   {"venue", "Morvashi"}, {"eventDate", at(2026, 3, 5)}, {"registeredCount", 42}});
    put("scholarships", {{"studentName", "Meena Kumari"}, {"type", "girlsEducation"}, {"sponsorName", "R. Gupta"},
                         {"amount", 2500.75}, {"sponsoredAt", at(2026, 1, 5)}});
    put("adoption_projects", {{"title", "Class 8 Smart Classroom"}, {"type", "classroom"}, {"goalAmount", 150000},
                              {"raisedAmount", 90000}, {"adoptedByDonor", "Generous Donor"}},
        "d1");
    put("impact_stories", {{"title", "Library"}, {"titleHi", "पुस्तकालय"}, {"mediaType", "video"},
                           {"body", "A new library opened at Sindola school."}, {"publishedAt", at(2026, 2, 1)}});
  }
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
  void everyPage(const QString& who) {
    // Lists that stay empty while nothing is stored show their empty text at once.
    picture<VolunteerManagementPage>("/volunteers", "volunteers_" + who, [this](auto* p) {
      return !p->showsList() || !p->rows().isEmpty() || !stored;
    });
    picture<EventRegistrationPage>("/ngo_events", "events_" + who, [](auto* p) { return !p->rows().isEmpty(); });
    picture<ScholarshipSponsorshipPage>("/scholarship", "scholarship_" + who, [this](auto* p) {
      return !p->showsHistory() || !p->rows().isEmpty() || !stored;
    });
    picture<ProjectAdoptionPage>("/project_adoption", "adoption_" + who, [](auto* p) { return !p->cards().isEmpty(); });
    picture<ImpactStoriesPage>("/impact_stories", "stories_" + who, [](auto* p) { return !p->cards().isEmpty(); });
  }
  RoutedWindow shown;
  bool stored = false;
};

TEST_F(NgoPublicScreens, AVisitorSeesTheSamples) { everyPage("visitor"); }

TEST_F(NgoPublicScreens, AnAdministratorSeesTheStoredProgrammes) {
  signInNgo();
  storeProgrammes();
  everyPage("admin");
}

TEST_F(NgoPublicScreens, AnAdministratorSeesTheSamplesWithTheirStoreButtons) {
  signInNgo();
  everyPage("admin_samples");
}

}  // namespace
