// The NGO's public programme pages: volunteers with their ID card, events, scholarships, project
// adoption and impact stories, as a visitor and as an administrator sees and uses them.
#include "ngo_ecosystem_fixture.h"

#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "features/ngo_ecosystem/data/services/ngo_volunteer_id_service.h"
#include "features/ngo_ecosystem/presentation/pages/event_registration_page.h"
#include "features/ngo_ecosystem/presentation/pages/impact_stories_page.h"
#include "features/ngo_ecosystem/presentation/pages/project_adoption_page.h"
#include "features/ngo_ecosystem/presentation/pages/scholarship_sponsorship_page.h"
#include "features/ngo_ecosystem/presentation/pages/volunteer_management_page.h"
#include "kit/clock.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "../timetable/export/printed_pdf.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

using namespace ngo_ecosystem_test;
using timetable_export_test::PrintedPdf;

// Each test opens a page with open<Page>(), works it with type() and click() as a person would,
// and compares what the page shows with what docs() finds in the store. Stored changes reach the
// page asynchronously, so the tests wait with spinUntil before they read rows, cards or shared
// files. Tests of an administrator call signInNgo() before the page is opened; those without it
// run as a visitor. Records are put straight into the store where a test needs a state that the
// page's own form would not produce.
class NgoPublicPages : public NgoPageTest {
 protected:
  static void type(TextField* field, const QString& text) { field->setText(text); }
};

// --- volunteers ---

TEST_F(NgoPublicPages, AVisitorRegistersAndGetsTheCardOfThatRegistrationOnly) {
  auto* page = open<VolunteerManagementPage>();
  EXPECT_FALSE(page->showsList());
  // The refusal comes from the call itself, with nothing awaited, so a page must know who is
  // signed in before it asks for the list.
  EXPECT_THROW(store().watchVolunteers(), std::runtime_error);

  // Pressed with the form empty: both required fields report at once, and nothing reaches the
  // store.
  click(page->registerButton());
  EXPECT_TRUE(page->nameField()->error().has_value());
  EXPECT_TRUE(page->mobileField()->error().has_value());
  EXPECT_TRUE(docs("ngos/ngo_001/volunteers").empty());

  type(page->nameField(), "Kiran Devi");
  type(page->mobileField(), "9876543210");
  click(page->registerButton());
  // The shared card is waited for, not the stored document, because the card needs the document's
  // id and so comes after it. ASSERT stops the test here, since shared[0] is read below.
  ASSERT_TRUE(spinUntil([this] { return shares->shared.size() == 1; }));
  EXPECT_FALSE(page->nameField()->error().has_value());
  const std::vector<cloud::DocumentSnapshot> saved = docs("ngos/ngo_001/volunteers");
  ASSERT_EQ(saved.size(), 1u);
  // The id comes from the document itself, so the file name expected below is that of the record
  // just written.
  const VolunteerProfile stored = VolunteerProfile::fromFirestore(saved[0].id(), saved[0].data());
  // Fields left blank are stored as empty values and do not hold up the registration.
  EXPECT_EQ(stored.email, "");
  EXPECT_EQ(stored.availability, "");
  EXPECT_TRUE(stored.skills.isEmpty());
  EXPECT_TRUE(stored.interests.isEmpty());
  EXPECT_EQ(QFileInfo(shares->shared[0]).fileName(), NgoVolunteerIdService::fileNameFor(stored));
  // The form keeps its text after a success, and the button is free for another press.
  EXPECT_EQ(page->nameField()->text(), "Kiran Devi");
  EXPECT_TRUE(page->registerButton()->isEnabled());

  // Another volunteer's card holds their mobile.
  VolunteerProfile other = stored;
  // Only the id differs from the card that was just shared, so the refusal rests on the id and not
  // on the name or mobile. The count of shared files stays at 1, so the refusal comes before
  // anything is shared.
  other.id = "someoneElse";
  EXPECT_THROW(await(read(ngoVolunteerIdServiceProvider).generateAndShare(other)), std::runtime_error);
  EXPECT_EQ(shares->shared.size(), 1);
}

TEST_F(NgoPublicPages, TheCardIsOneA6PageWithoutASkillsLineWhenThereAreNone) {
  VolunteerProfile volunteer;
  volunteer.id = "xk29pqAbCd";
  volunteer.name = "Kiran Devi";
  volunteer.mobile = "9876543210";
  // The card number is the first six characters of the document id in upper case: xk29pqAbCd gives
  // XK29PQ.
  EXPECT_EQ(NgoVolunteerIdService::fileNameFor(volunteer), "volunteer_VOL-XK29PQ.pdf");
  const PrintedPdf plain(NgoVolunteerIdService::cardPdf(volunteer));
  ASSERT_TRUE(plain.ok());
  ASSERT_EQ(plain.pages(), 1);
  // A6 is 105 x 148 mm; in points of 1/72 inch that is 105 / 25.4 * 72 = 297.6378 by 148 / 25.4 *
  // 72 = 419.5276.
  EXPECT_NEAR(plain.pageSize().width(), 297.6378, 0.01);
  EXPECT_NEAR(plain.pageSize().height(), 419.5276, 0.01);
  const QString text = plain.text();
  for (const char* expected : {"VOLUNTEER ID CARD", "स्वयंसेवक पहचान पत्र", "Kiran Devi", "ID: VOL-XK29PQ",
                               "Mobile: 9876543210", "Dornavi Trust", "Morvashi, Rajasthan"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in: " << text.toStdString();
  // The label goes too when the list is empty, so no bare heading is printed.
  EXPECT_FALSE(text.contains("Skills")) << text.toStdString();
  plain.picture("ngo_ecosystem/volunteer_card");

  volunteer.skills = {"teaching", "first aid"};
  const QString withSkills = PrintedPdf(NgoVolunteerIdService::cardPdf(volunteer)).text();
  EXPECT_TRUE(withSkills.contains("Skills: teaching, first aid")) << withSkills.toStdString();
}

TEST_F(NgoPublicPages, SkillsAndInterestsAreTrimmedPiecesWithoutBlanks) {
  // Splitting at the commas gives four pieces, of which the blank one in the middle and the empty
  // one after the last comma are dropped; the space before "first aid" is trimmed, the one inside
  // it kept.
  EXPECT_EQ(VolunteerManagementPage::listOf("teaching, , first aid,"), QStringList({"teaching", "first aid"}));
  EXPECT_EQ(VolunteerManagementPage::listOf(""), QStringList());
}

TEST_F(NgoPublicPages, AnAdministratorSeesTheListAndReissuesACardWithoutWriting) {
  signInNgo();
  VolunteerProfile kept;
  kept.name = "Asha";
  kept.mobile = "9000000001";
  kept.skills = {"teaching"};
  kept.availability = "Weekends";
  // put() returns the id of the new document, which is needed below both to find the row's card
  // button and to work out the file name.
  const QString id = put("volunteers", kept.toFirestore());
  auto* page = open<VolunteerManagementPage>();
  ASSERT_TRUE(page->showsList());
  ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 1; }));
  // The second column joins the skills and the availability with a middle dot.
  EXPECT_EQ(page->rows()[0], QStringList({"Asha", "teaching · Weekends"}));
  click(page->cardButton(id));
  ASSERT_TRUE(spinUntil([this] { return shares->shared.size() == 1; }));
  EXPECT_EQ(QFileInfo(shares->shared[0]).fileName(), "volunteer_VOL-" + id.left(6).toUpper() + ".pdf");
  // Still the one document that was put: sharing the card again adds no second volunteer.
  EXPECT_EQ(docs("ngos/ngo_001/volunteers").size(), 1u);
}

// --- events ---

TEST_F(NgoPublicPages, WithoutStoredEventsTheSamplesShowAndAVisitorsRegistrationWritesNothing) {
  // The sample dates are counted from the current time. The clock must stand still between the
  // reading below and the one behind sampleEvents(), or the exact comparison of dates would fail
  // by the time that passed.
  kit::ScopedFakeClock clock;
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  auto* page = open<EventRegistrationPage>();
  ASSERT_TRUE(page->showsSamples());
  const QList<NgoEvent> samples = EventRegistrationPage::sampleEvents();
  ASSERT_EQ(samples.size(), 3);
  const int days[] = {14, 21, 30};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(samples[i].eventDate, now.addDays(days[i])) << i;
  ASSERT_EQ(page->rows().size(), 3);
  EXPECT_EQ(page->rows()[0].title, "Tree Plantation Drive / वृक्षारोपण अभियान");
  EXPECT_TRUE(page->rows()[0].subtitle.endsWith("0/100 registered")) << page->rows()[0].subtitle.toStdString();
  EXPECT_TRUE(page->loadDemoButton()->isHidden());

  // The name is required even while only samples show, so the first press reports the field and
  // the second, with a name, clears the error.
  click(page->registerButton());
  EXPECT_TRUE(page->nameField()->error().has_value());
  type(page->nameField(), "Ravi");
  click(page->registerButton());
  EXPECT_FALSE(page->nameField()->error().has_value());
  // The samples' ids have no documents behind them, so a registration under one of them would hang
  // below an event that does not exist.
  for (const char* id : {"ev1", "ev2", "ev3"})
    EXPECT_TRUE(docs(QString("ngos/ngo_001/events/") + id + "/registrations").empty()) << id;
}

TEST_F(NgoPublicPages, AnAdministratorLoadsTheDemoEventsOnce) {
  signInNgo();
  auto* page = open<EventRegistrationPage>();
  ASSERT_FALSE(page->loadDemoButton()->isHidden());
  click(page->loadDemoButton());
  // The samples give way only once the stored events have come back to the page, so this one wait
  // covers both the writing and the reading.
  ASSERT_TRUE(spinUntil([page] { return !page->showsSamples(); }));
  EXPECT_EQ(docs("ngos/ngo_001/events").size(), 3u);
  EXPECT_TRUE(page->loadDemoButton()->isHidden());
  ASSERT_EQ(page->rows().size(), 3);
  EXPECT_TRUE(page->rows()[0].title.startsWith("Tree Plantation Drive"));
  // The stored event has an id of its own and not the sample's. The button hides after the first
  // load, which keeps a second press from adding the same events again.
  EXPECT_NE(page->rows()[0].id, "ev1");
}

TEST_F(NgoPublicPages, ARegistrationGoesToTheEarliestEventWhenNoneIsChosen) {
  // The later event is stored first, so the order of storing cannot be what puts the early one on
  // top.
  const QString later = put("events", {{"title", "Later"}, {"eventDate", at(2026, 4, 1)}});
  const QString early = put("events", {{"title", "Early"}, {"eventDate", at(2026, 3, 5)}});
  auto* page = open<EventRegistrationPage>();
  ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 2; }));
  // Rows run by event date, and the date is written day/month/year without leading zeros: 5 March
  // 2026 shows as 5/3/2026.
  EXPECT_EQ(page->rows()[0].id, early);
  // An event stored without counts shows 0 of 100.
  EXPECT_TRUE(page->rows()[0].subtitle.endsWith("\n5/3/2026 · 0/100 registered"))
      << page->rows()[0].subtitle.toStdString();
  type(page->nameField(), "Ravi");
  // No row was picked before this press, so the page falls back to the first row, the earliest
  // event.
  click(page->registerButton());
  ASSERT_TRUE(spinUntil([&] { return docs("ngos/ngo_001/events/" + early + "/registrations").size() == 1; }));
  const cloud::Map registration = docs("ngos/ngo_001/events/" + early + "/registrations")[0].data();
  EXPECT_EQ(registration.value("mobile").toString(), "");
  EXPECT_EQ(registration.value("email").toString(), "");
  // The count reaches the row on its own path after the registration is stored, so it needs a
  // second wait.
  ASSERT_TRUE(spinUntil([page] { return page->rows()[0].subtitle.endsWith("1/100 registered"); }));
  EXPECT_TRUE(docs("ngos/ngo_001/events/" + later + "/registrations").empty());
}

// The store's rules tie the two writes together: the count may not rise alone, a registration may
// not be added alone, and a batch holding both is refused when it changes another field of the
// event as well.
TEST_F(NgoPublicPages, AVisitorCannotRaiseACountWithoutARegistration) {
  const QString id = put("events", {{"title", "Camp"}, {"eventDate", at(2026, 3, 5)}});
  cloud::Firestore& client = cloudApp->firestore();
  const cloud::Map raised{{"registeredCount", cloud::FieldValue::increment(1)}};
  EXPECT_THROW(await(client.doc("ngos/ngo_001/events/" + id).update(raised)), cloud::CloudException);
  const cloud::Map alone{{"name", "Ravi"}};
  EXPECT_THROW(await(client.collection("ngos/ngo_001/events/" + id + "/registrations").add(alone)),
               cloud::CloudException);
  // Here the raised count has its registration beside it in the batch; the new title is what makes
  // the difference.
  const cloud::Map renamed{{"title", "Mine"}, {"registeredCount", cloud::FieldValue::increment(1)}};
  cloud::WriteBatch batch = client.batch();
  batch.set(client.collection("ngos/ngo_001/events/" + id + "/registrations").doc(), alone);
  batch.update(client.doc("ngos/ngo_001/events/" + id), renamed);
  EXPECT_THROW(await(batch.commit()), cloud::CloudException);
  // A batch is stored whole or not at all, so the registration falls with the refused update.
  EXPECT_TRUE(docs("ngos/ngo_001/events/" + id + "/registrations").empty());
}

// --- scholarships ---

TEST_F(NgoPublicPages, TheDefaultsStoreAnIndividualScholarshipOf5000) {
  auto* page = open<ScholarshipSponsorshipPage>();
  // The history names the sponsors: a visitor has none.
  EXPECT_FALSE(page->showsHistory());
  type(page->studentField(), "Meena");
  type(page->sponsorField(), "R. Gupta");
  click(page->sponsorButton());
  ASSERT_TRUE(spinUntil([this] { return docs("ngos/ngo_001/scholarships").size() == 1; }));
  const ScholarshipSponsorship s =
      ScholarshipSponsorship::fromFirestore(docs("ngos/ngo_001/scholarships")[0].data());
  // The amount and type were not touched on the form, so 5000 and individual are the values it
  // starts with.
  EXPECT_EQ(s.amount, 5000.0);
  EXPECT_EQ(s.type, ScholarshipType::individual);
  EXPECT_EQ(s.sponsorContact, "");
  EXPECT_EQ(s.studentName, "Meena");
}

TEST_F(NgoPublicPages, AnAmountBelowOneOrNotANumberStoresNothingAndNamesTheField) {
  auto* page = open<ScholarshipSponsorshipPage>();
  type(page->studentField(), "Meena");
  type(page->sponsorField(), "R. Gupta");
  // One number under the minimum of 1, then two texts that are no number at all; an empty amount
  // does not fall back to the default of 5000.
  for (const char* amount : {"0.5", "", "abc"}) {
    type(page->amountField(), amount);
    click(page->sponsorButton());
    EXPECT_TRUE(page->amountField()->error().has_value()) << amount;
  }
  // Writes run asynchronously, so pending events are worked off first; otherwise an empty
  // collection could just mean that a write had not happened yet.
  drainEvents();
  EXPECT_TRUE(docs("ngos/ngo_001/scholarships").empty());
}

TEST_F(NgoPublicPages, AmountsAreListedToTheNearestRupeeAndUnknownTypesAsIndividual) {
  signInNgo();
  auto* page = open<ScholarshipSponsorshipPage>();
  ASSERT_EQ(page->rows().size(), 0);
  type(page->studentField(), "Meena");
  type(page->sponsorField(), "R. Gupta");
  type(page->amountField(), "2500.75");
  click(page->sponsorButton());
  ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 1; }));
  // The store keeps the paise; only the list rounds, so 2500.75 shows as ₹2501.
  EXPECT_EQ(docs("ngos/ngo_001/scholarships")[0].data().value("amount").toDouble(), 2500.75);
  EXPECT_EQ(page->rows()[0].value(2), "₹2501");
  // Written directly, with a type the enum does not know. Its date in 2020 puts it below the
  // scholarship just given, hence row 1.
  put("scholarships", {{"studentName", "Old"}, {"type", "bursary"}, {"sponsorName", "X"}, {"amount", 100},
                       {"sponsoredAt", at(2020, 1, 1)}});
  ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 2; }));
  EXPECT_EQ(page->rows()[1].value(1), "Individual Student · X");
}

// --- adoption ---

TEST_F(NgoPublicPages, SampleProjectsShowTheirProgressAndStoreOnlyForAnAdministrator) {
  auto* page = open<ProjectAdoptionPage>();
  ASSERT_TRUE(page->showsSamples());
  ASSERT_EQ(page->cards().size(), 3);
  EXPECT_EQ(page->cards()[0].title, "Class 8 Smart Classroom");
  // 90000 / 150000 = 0.6: the line shows it as a whole percentage, the bar takes the fraction
  // itself.
  EXPECT_EQ(page->cards()[0].amounts, "₹90000 / ₹150000 (60%)");
  EXPECT_DOUBLE_EQ(page->cards()[0].bar, 0.6);
  EXPECT_EQ(page->cards()[1].typeLine, "Library / पुस्तकालय");
  EXPECT_TRUE(page->saveDemoButton()->isHidden());
  // A visitor's tap only leads to the donation page: it records no adopter.
  click(page->adoptButton("d1"));
  EXPECT_TRUE(page->showsSamples());
  EXPECT_TRUE(page->cards()[0].adopter.isEmpty());
}

TEST_F(NgoPublicPages, TheAmountsLineAtItsEdges) {
  struct Case {
    double goal, raised;
    const char* line;
  };
  // A goal of 0 gives 0% and no division by zero. 2500.9 is cut to ₹2500, not rounded as in the
  // scholarship list, and its 250% of the goal is held at 100%. 1 of 3 is 33.3%, shown as 33%.
  for (const Case& c : {Case{0, 500, "₹500 / ₹0 (0%)"}, Case{1000, 2500.9, "₹2500 / ₹1000 (100%)"},
                        Case{3, 1, "₹1 / ₹3 (33%)"}}) {
    AdoptionProject p;
    p.goalAmount = c.goal;
    p.raisedAmount = c.raised;
    EXPECT_EQ(ProjectAdoptionPage::amountsLine(p), QString::fromUtf8(c.line));
  }
}

TEST_F(NgoPublicPages, AnAdministratorSavesTheSamplesAndAdoptsAStoredProject) {
  signInNgo();
  // A project that is not public does not count as stored for this page: the samples and their
  // save button still show, and it is missing from the three cards later on.
  put("adoption_projects", {{"title", "Hidden"}, {"isPublic", false}}, "h1");
  auto* page = open<ProjectAdoptionPage>();
  ASSERT_FALSE(page->saveDemoButton()->isHidden());
  click(page->saveDemoButton());
  ASSERT_TRUE(spinUntil([page] { return !page->showsSamples() && page->cards().size() == 3; }));
  EXPECT_TRUE(page->saveDemoButton()->isHidden());
  QStringList ids;
  for (const ProjectAdoptionPage::Card& card : page->cards()) ids << card.id;
  // Unlike the demo events, the saved projects keep the samples' ids, so "d2" below names the
  // stored project.
  EXPECT_EQ(ids, QStringList({"d1", "d2", "d3"}));
  click(page->adoptButton("d2"));
  // value(1) gives an empty card when the list is shorter, so polling does no harm while the page
  // rebuilds its cards.
  ASSERT_TRUE(spinUntil([page] { return page->cards().value(1).adopter == "Adopted by: Generous Donor"; }));
  const cloud::Map stored = await(db().doc("ngos/ngo_001/adoption_projects/d2").get()).data();
  EXPECT_EQ(stored.value("raisedAmount").toDouble(), 45000.0);
}

// --- stories ---

TEST_F(NgoPublicPages, SamplesShowUntilAStoryIsStoredAndAVisitorHasNoAddButton) {
  auto* page = open<ImpactStoriesPage>();
  ASSERT_TRUE(page->showsSamples());
  ASSERT_EQ(page->cards().size(), 3);
  EXPECT_EQ(page->cards()[1].title, "School Transformation / स्कूल परिवर्तन");
  // For a visitor the button is not created at all, rather than hidden, so callers must test the
  // pointer before using it.
  EXPECT_EQ(page->addButton(), nullptr);
  // Neither a category nor a description is given: the chip checked below is the one the page
  // falls back to, and the icon follows the media type "video".
  put("impact_stories", {{"title", "Library"}, {"titleHi", "पुस्तकालय"}, {"mediaType", "video"},
                         {"publishedAt", at(2026, 2, 1)}});
  ASSERT_TRUE(spinUntil([page] { return !page->showsSamples(); }));
  ASSERT_EQ(page->cards().size(), 1);
  EXPECT_EQ(page->cards()[0].chip, "Student Success");
  EXPECT_EQ(page->cards()[0].mediaIcon.codepoint, AppIcons::videoCamera.codepoint);
}

TEST_F(NgoPublicPages, TwoAdministratorPressesStoreTwoStories) {
  signInNgo();
  auto* page = open<ImpactStoriesPage>();
  ASSERT_TRUE(page->addButton());
  click(page->addButton());
  // The samples are three cards, so a single card means the stored story has arrived. The button
  // must be enabled again as well, because a click on a disabled one is lost.
  ASSERT_TRUE(spinUntil([page] { return page->addButton()->isEnabled() && page->cards().size() == 1; }));
  click(page->addButton());
  ASSERT_TRUE(spinUntil([page] { return page->cards().size() == 2; }));
  const std::vector<cloud::DocumentSnapshot> stored = docs("ngos/ngo_001/impact_stories");
  ASSERT_EQ(stored.size(), 2u);
  // Each press makes a document of its own, so the second story does not overwrite the first
  // although their content comes from the same button.
  EXPECT_NE(stored[0].id(), stored[1].id());
  EXPECT_EQ(stored[0].data().value("title").toString(), "Student Success Story");
}

}  // namespace
