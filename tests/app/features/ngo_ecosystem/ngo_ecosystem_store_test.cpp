// The programme store on the embedded cloud, through its rules: the live lists of "ngo_001", the
// writes, the social drafts only administrators decide, the map seeded once, the backup status and the
// year summary summed in whole paise.
#include "ngo_ecosystem_fixture.h"

#include "cloud/cloud_exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace ngo_ecosystem_test;

// The tests act through store() and mostly prepare and check documents beside it, with put(),
// docs() and db(). A mistake in the store's own reading therefore cannot hide one in its writing.
class NgoEcosystemStore : public NgoEcosystemTest {};

TEST_F(NgoEcosystemStore, TheBackupStatusOfTheNgo) {
  signInNgo("superAdmin", std::nullopt, "root@lumora.in");
  // Without a log the answer is a status of its own with no time and a count of 0, not an error.
  EXPECT_EQ(await(store().getBackupStatus()), (BackupStatus{std::nullopt, "No backup yet", 0}));
  // The failed backup belongs to another NGO, so the status of "ngo_001" must stay as it was.
  await(db().collection("backup_logs").add({{"ngoId", "ngo_002"}, {"status", "failed"}}));
  EXPECT_EQ(await(store().getBackupStatus()).status, "No backup yet");
  const kit::LocalDateTime done(2026, 12, 17, 2, 0, 5);
  // This log has no status key, and the result below shows that such a log reads as "completed".
  await(db().collection("backup_logs")
            .add({{"ngoId", "ngo_001"},
                  {"recordCount", 1240},
                  {"completedAt", cloud::Timestamp::fromMicros(done.toUtcMicros())}}));
  EXPECT_EQ(await(store().getBackupStatus()), (BackupStatus{done, "completed", 1240}));
}

TEST_F(NgoEcosystemStore, TheYearSummaryCountsCompletedDonationsOfTheYearInWholePaise) {
  signInNgo();
  // The first two amounts are chosen for their rounding: as reals 0.1 + 0.2 is slightly more than
  // 0.3. In paise the three donations are 10 + 20 + 100000 = 100030, which is exactly 1000.3.
  put("donations", {{"amount", 0.1}, {"schoolId", "s1"}, {"donatedAt", at(2026, 2, 1)}});
  put("donations", {{"amount", 0.2}, {"schoolId", "s1"}, {"donatedAt", at(2026, 3, 1)}});
  put("donations", {{"amount", 1000}, {"donatedAt", at(2026, 12, 30)}});
  // Left out: another year, and every status but completed.
  put("donations", {{"amount", 7}, {"schoolId", "s9"}, {"donatedAt", at(2025, 12, 31)}});
  // The school "s8" appears nowhere else, so counting one of these donations would change the
  // number of schools as well as the total.
  for (const char* status : {"pending", "failed", "refunded"})
    put("donations", {{"amount", 5}, {"schoolId", "s8"}, {"status", status}, {"donatedAt", at(2026, 5, 5)}});
  // Read in the order of their ids, which is the first-seen order of the names.
  put("utilization",
      {{"amount", 300}, {"projectName", "Library"}, {"schoolId", "s1"}, {"expenseDate", at(2026, 4, 1)}},
      "u1");
  // An expense without a project and a school is not dropped: it goes to "Other" and to "All
  // Schools".
  put("utilization", {{"amount", 200.25}, {"expenseDate", at(2026, 6, 1)}}, "u2");
  put("utilization",
      {{"amount", 100}, {"projectName", "Library"}, {"schoolId", "s2"}, {"expenseDate", at(2026, 7, 1)}},
      "u3");
  put("utilization", {{"amount", 9999}, {"projectName", "Library"}});  // no date: nowhere
  put("utilization", {{"amount", 50}, {"projectName", "Old"}, {"expenseDate", at(2025, 7, 1)}});
  put("csr_donations", {{"amount", 25000}, {"donatedAt", at(2026, 8, 1)}});
  // A company donation without a date belongs to no year, so csrTotal stays at 25000.
  put("csr_donations", {{"amount", 1}});
  // The four scholarships lie in three different years. The summaries of 2026 and 2030 give the
  // same number of beneficiaries, so this figure does not depend on the year asked for.
  for (int year : {2019, 2024, 2026, 2026})
    put("scholarships", {{"amount", 100}, {"sponsoredAt", at(year, 1, 2)}});

  const AnnualTransparencyData data = await(store().buildAnnualData(2026));
  EXPECT_EQ(data.year, 2026);
  EXPECT_EQ(data.totalDonations, 1000.3);  // 0.1 + 0.2 as reals would not be
  // 300 + 200.25 + 100 is 600.25. The expense without a date and the one of 2025 are not in it.
  EXPECT_EQ(data.totalExpenses, 600.25);
  EXPECT_EQ(data.csrTotal, 25000.0);
  EXPECT_EQ(data.beneficiaries, 54);
  // Schools are counted from the donations: "s1" is named twice and counts once. "s2" appears only
  // in an expense and does not count.
  EXPECT_EQ(data.schools, 1);
  // The two "Library" expenses are joined to 300 + 100 = 400 in the place where the name was first
  // seen, ahead of "Other" from "u2".
  EXPECT_EQ(data.projectExpenses, (NgoAmounts{{"Library", 400.0}, {"Other", 200.25}}));
  EXPECT_EQ(data.schoolImpact, (NgoAmounts{{"s1", 300.0}, {"All Schools", 200.25}, {"s2", 100.0}}));

  // A year without records gives zero totals and empty lists, but the number of schools falls back
  // to 3.
  const AnnualTransparencyData empty = await(store().buildAnnualData(2030));
  EXPECT_EQ(empty.schools, 3);
  EXPECT_EQ(empty.totalDonations, 0.0);
  EXPECT_TRUE(empty.projectExpenses.isEmpty());
  EXPECT_EQ(empty.beneficiaries, 54);
}

TEST_F(NgoEcosystemStore, DonationsWithoutASchoolLeaveTheDefaultSchoolCount) {
  signInNgo();
  // A donation exists this time but names no school, so it is the missing name and not the empty
  // year that leads to the default of 3.
  put("donations", {{"amount", 10}, {"donatedAt", at(2026, 1, 5)}});
  EXPECT_EQ(await(store().buildAnnualData(2026)).schools, 3);
  // An amount of the wrong kind fails the whole summary. Skipping it would give a total that looks
  // right and is too small.
  put("utilization", {{"amount", "ten"}, {"expenseDate", at(2026, 1, 5)}});
  EXPECT_THROW(await(store().buildAnnualData(2026)), std::invalid_argument);
}

TEST_F(NgoEcosystemStore, ListsReadTheOneNgoInTheirOrder) {
  signInNgo();
  put("adoption_projects", {{"title", "Hidden"}, {"isPublic", false}}, "a1");
  // A project without the isPublic key counts as public, so "Open" is listed and just the explicit
  // false is hidden.
  put("adoption_projects", {{"title", "Open"}}, "a2");
  put("adoption_projects", {{"title", "Shown"}, {"isPublic", true}}, "a3");
  // The same collection below another NGO must not reach the list.
  await(db().doc("ngos/ngo_009/adoption_projects/x").set({{"title", "Elsewhere"}}));
  QStringList titles;
  for (const AdoptionProject& p : first(store().watchAdoptions()).items) titles << p.title;
  EXPECT_EQ(titles, QStringList({"Open", "Shown"}));

  // The later event is stored first, so the expected order can come only from the dates. Events
  // run from the earliest on, the stories below from the newest back.
  put("events", {{"title", "Late"}, {"eventDate", at(2026, 9, 1)}});
  put("events", {{"title", "Soon"}, {"eventDate", at(2026, 2, 1)}});
  QStringList events;
  for (const NgoEvent& e : first(store().watchEvents()).items) events << e.title;
  EXPECT_EQ(events, QStringList({"Soon", "Late"}));

  put("impact_stories", {{"title", "Old"}, {"publishedAt", at(2025, 1, 1)}});
  put("impact_stories", {{"title", "New"}, {"publishedAt", at(2026, 1, 1)}});
  const NgoFeed<ImpactStory> stories = first(store().watchStories());
  ASSERT_EQ(stories.items.size(), 2);
  EXPECT_EQ(stories.items[0].title, "New");

  // One unreadable title turns the whole list into an error without items, although the two other
  // events could still be read.
  put("events", {{"title", 7}, {"eventDate", at(2026, 3, 1)}});
  const NgoFeed<NgoEvent> broken = first(store().watchEvents());
  EXPECT_TRUE(broken.error.has_value());
  EXPECT_TRUE(broken.items.isEmpty());
}

TEST_F(NgoEcosystemStore, WritesLandBelowTheRecordsNgo) {
  signInNgo();
  ImpactStory story;
  story.title = "First";
  // The story has no id yet, so the store adds a new document and the id has to be taken from
  // there.
  await(store().addStory(story));
  const std::vector<cloud::DocumentSnapshot> added = docs("ngos/ngo_001/impact_stories");
  ASSERT_EQ(added.size(), 1u);
  story.id = added[0].id();
  story.title = "Replaced";
  story.mediaUrl = std::nullopt;
  // The extra field tells replacing from merging: a merge would keep it, but saving a story that
  // has an id removes it.
  await(db().doc("ngos/ngo_001/impact_stories/" + story.id).update({{"extra", 1}}));
  await(store().addStory(story));
  const cloud::DocumentSnapshot replaced = await(db().doc("ngos/ngo_001/impact_stories/" + story.id).get());
  EXPECT_EQ(replaced.data().value("title").toString(), "Replaced");
  EXPECT_FALSE(replaced.data().contains("extra"));

  AdoptionProject project;
  project.id = "a1";
  project.title = "Library";
  // Projects are merged, so the unknown note survives. The record's own keys still overwrite: the
  // default raisedAmount of 0 replaces the stored 500, so a caller must fill in the amounts it
  // wants to keep.
  put("adoption_projects", {{"raisedAmount", 500.0}, {"note", "keep"}}, "a1");
  await(store().saveAdoption(project));
  const cloud::Map merged = await(db().doc("ngos/ngo_001/adoption_projects/a1").get()).data();
  EXPECT_EQ(merged.value("note").toString(), "keep");
  EXPECT_EQ(merged.value("raisedAmount"), cloud::Value(0.0));
  await(store().adoptProject("a1", "Mehta Family"));
  EXPECT_EQ(
      await(db().doc("ngos/ngo_001/adoption_projects/a1").get()).data().value("adoptedByDonor").toString(),
      "Mehta Family");
  // Adopting changes an existing project and does not create one, so an unknown id fails.
  EXPECT_THROW(await(store().adoptProject("missing", "X")), cloud::CloudException);

  const QString eventId = put("events", NgoEvent{}.toFirestore());
  // Each registration adds one document below the event and raises its registeredCount by one,
  // here from 0 to 2.
  await(store().registerForEvent(eventId, EventRegistration{.eventId = eventId, .name = "Asha"}));
  await(store().registerForEvent(eventId, EventRegistration{.eventId = eventId, .name = "Ravi"}));
  EXPECT_EQ(docs("ngos/ngo_001/events/" + eventId + "/registrations").size(), 2u);
  EXPECT_EQ(await(db().doc("ngos/ngo_001/events/" + eventId).get()).data().value("registeredCount"),
            cloud::Value(2));
  // Without the event nothing is written: the registration and its count are one batch.
  EXPECT_THROW(await(store().registerForEvent("gone", EventRegistration{.name = "Late"})),
               cloud::CloudException);
  EXPECT_TRUE(docs("ngos/ngo_001/events/gone/registrations").empty());

  VolunteerProfile volunteer;
  volunteer.name = "Kiran";
  const QString id = await(store().registerVolunteer(volunteer));
  EXPECT_TRUE(await(db().doc("ngos/ngo_001/volunteers/" + id).get()).exists());
}

TEST_F(NgoEcosystemStore, SeedingAnEmptyMapAddsTheThreePlacesOnce) {
  signInNgo();
  await(store().seedDefaultLocations());
  // The second call finds places on the map and adds nothing. Without that check there would be
  // six.
  await(store().seedDefaultLocations());
  const NgoFeed<MapLocation> map = first(store().watchMapLocations());
  ASSERT_EQ(map.items.size(), 3);
  QStringList names;
  for (const MapLocation& m : map.items) {
    names << m.name + ":" + nameOf(m.type);
    // Inside Rajasthan, four decimals.
    EXPECT_TRUE(m.latitude > 23 && m.latitude < 30.2 && m.longitude > 69.5 && m.longitude < 78.3)
        << m.name.toStdString();
    // Rounding to four decimals must change nothing. A latitude of 26.91241 would become 26.9124
    // and fail.
    EXPECT_DOUBLE_EQ(std::round(m.latitude * 1e4) / 1e4, m.latitude);
  }
  // The order of the places is not under test, so the names are sorted before they are compared.
  names.sort();
  EXPECT_EQ(names,
            QStringList({"Govt. Sr. Sec. School Morvashi:school", "Smart Classroom Project Kavrali:project",
                         "Tree Plantation Site Sindola:plantation"}));
  // The raw documents are read here to check that each place is stored with its name as its
  // description.
  for (const cloud::DocumentSnapshot& d : docs("ngos/ngo_001/map_locations"))
    EXPECT_EQ(d.data().value("description"), d.data().value("name"));
}

TEST_F(NgoEcosystemStore, OnlyAdministratorsSubmitAndDecideDraftsAndOnlyPendingOnes) {
  signInNgo("principal", std::nullopt, "p@s1.in");
  SocialPostDraft draft;
  draft.content = "Tree day";
  // The store refuses a principal, and the empty collection shows that nothing was written before
  // the refusal.
  EXPECT_THROW(await(store().addSocialDraft(draft)), std::runtime_error);
  EXPECT_TRUE(docs("ngos/ngo_001/social_posts").empty());
  // The principal's session ends first, so the next sign-in starts from a signed-out state.
  await(container->read(authSessionProvider).signOut());

  signInNgo();
  await(store().addSocialDraft(draft));
  const QString id = docs("ngos/ngo_001/social_posts").at(0).id();
  await(store().updateSocialStatus(id, SocialPostStatus::approved));
  // The draft is approved by now and no longer pending, so a second decision is refused and the
  // first one stands.
  EXPECT_THROW(await(store().updateSocialStatus(id, SocialPostStatus::rejected)), std::runtime_error);
  // value(0) gives a default draft when the list is empty, so a missing draft fails the comparison
  // and does not crash the test.
  EXPECT_EQ(first(store().watchSocialPosts()).items.value(0).status, SocialPostStatus::approved);
  EXPECT_ANY_THROW(await(store().updateSocialStatus("nope", SocialPostStatus::approved)));
}

}  // namespace
