/*
 * Checks the totals on the super administrator's dashboard: how they are counted from the schools,
 * hostels and users collections, and when the copy in the settings box answers instead. The
 * fixture seeds an embedded cloud, and its count() drives the counter under a fake clock, so
 * limits of several seconds pass without real waiting. Two groups of numbers, schools and people,
 * succeed or fall back separately, and each finished count rewrites the copy. Tests that count
 * more than once therefore set or clear the copy before each run.
 */
#include "features/admin/presentation/super_admin_analytics_provider.h"

#include "core/admin/services/user_management_service.h"
#include "core/cloud/cloud_app_provider.h"
#include "kit/box_store.h"
#include "kit/clock.h"

#include "cloud/cloud_app.h"
#include "cloud/fault_injector.h"
#include "cloud/firestore.h"

#include "support/app_fixture.h"
#include "support/cloud_fixture.h"

#include <gtest/gtest.h>

using lumora::test::await;

namespace {

const QString kKey = QString::fromLatin1(UserManagementService::kAnalyticsKey);

class AnalyticsTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    cloud = lumora::test::makeEmbeddedCloud();
  }

  cloud::Firestore& db() { return cloud->firestore(); }

  // Without a `status` the field is left out of the document altogether, which is a different case
  // from any stored value. Hostel ids run from h0, so a count of 2 writes h0 and h1.
  void addSchool(const QString& id, std::optional<QString> status, int hostels) {
    cloud::Map data{{"name", id}};
    if (status) data.insert("status", *status);
    await(db().doc("schools/" + id).set(data));
    for (int i = 0; i < hostels; ++i)
      await(db().doc(QStringLiteral("schools/%1/hostels/h%2").arg(id).arg(i)).set({{"name", "Hostel"}}));
  }
  void addUser(const QString& id, const QString& role) {
    await(db().doc("users/" + id).set({{"name", id}, {"role", role}}));
  }
  void seed() {
    addSchool("s_plain", std::nullopt, 0);
    addSchool("s_active", QStringLiteral("active"), 1);
    addSchool("s_inactive", QStringLiteral("inactive"), 2);
    addSchool("s_deleted", QStringLiteral("deleted"), 3);
    // Ten users, u1 to u10, of whom six should be counted; "Principal" differs from a counted role
    // only in its capital letter.
    for (const char* role : {"principal", "teacherAdmin", "Principal", "student", "teacher", "teacher",
                             "parent", "superAdmin", "ngoAdmin", "publicUser"})
      addUser(QStringLiteral("u%1").arg(++users), QString::fromLatin1(role));
  }
  void storeCopy(const QString& json) { settings().put(kKey, json); }

  // Runs the count under the fake clock, moving time on until it is done.
  SuperAdminAnalytics count(bool signedIn = true) {
    std::optional<SuperAdminAnalytics> result;
    // The coroutine takes everything as parameters, which are copied into its frame; captures
    // would live in the lambda object, which is gone once this line of setup is over while the
    // task still runs.
    auto run = [](AnalyticsTest* self, bool in, std::optional<SuperAdminAnalytics>* out) -> QCoro::Task<> {
      *out = co_await SuperAdminAnalyticsCounter::compute(self->db(), in, self->fake.clock);
    };
    auto task = run(this, signedIn, &result);
    // Events are drained before time moves, so work that is ready finishes without using up any of
    // its limit. At most 400 steps of 250 ms, 100 s of fake time, pass before the loop gives up.
    for (int step = 0; step < 400 && !result; ++step) {
      lumora::test::drainEvents(3);
      if (!result) fake.clock.advance(std::chrono::milliseconds(250));
    }
    // Reads given up on still finish later; let them, so that no work is left suspended.
    for (int step = 0; step < 80; ++step) {
      // 80 steps of 250 ms add 20 s, well past the longest delay a test sets, 9 s per call.
      fake.clock.advance(std::chrono::milliseconds(250));
      lumora::test::drainEvents(2);
    }
    // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(result.has_value());
    return result.value_or(SuperAdminAnalytics{});
  }

  // A member built with the fixture, so the fake clock is in place before SetUp makes the cloud,
  // and it is destroyed after `cloud` is released.
  kit::ScopedFakeClock fake;
  std::shared_ptr<cloud::CloudApp> cloud;
  int users = 0;
};

// Each number differs from the one seed() leads to, for example 40 schools against 3 and 7 hostels
// against 3, so a result shows for each field whether it was counted or copied.
const SuperAdminAnalytics kCopy{.totalSchools = 40,
                                .activeSchools = 30,
                                .totalAdmins = 20,
                                .totalStudents = 900,
                                .totalTeachers = 60,
                                .totalParents = 700,
                                .totalHostels = 7,
                                .totalLibraries = 30};

}  // namespace

TEST(SuperAdminAnalyticsRecord, KeepsItsKeysInOrderAndRefusesTextForANumber) {
  EXPECT_EQ(kCopy.toJson(),
            "{\"totalSchools\":40,\"activeSchools\":30,\"totalAdmins\":20,\"totalStudents\":900,"
            "\"totalTeachers\":60,\"totalParents\":700,\"totalHostels\":7,\"totalLibraries\":30}");
  EXPECT_EQ(SuperAdminAnalytics::fromJson(kCopy.toJson()), kCopy);
  // A null number and an absent one both read as the default, so null for `activeSchools` comes
  // back as 0.
  const SuperAdminAnalytics partial{.totalSchools = 3, .activeSchools = 0};
  EXPECT_EQ(SuperAdminAnalytics::fromJson("{\"totalSchools\":3,\"activeSchools\":null}"), partial);
  // One wrong field refuses the whole text. The last entry is 2^64 - 1, a whole number but too
  // large for a signed 64-bit integer.
  for (const char* bad : {"{\"totalSchools\":\"3\"}", "{\"totalHostels\":2.5}", "{\"totalAdmins\":true}",
                          "[1]", "not json", "{\"totalSchools\":18446744073709551615}"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SuperAdminAnalytics::fromJson(QString::fromLatin1(bad)), std::nullopt);
  }
}

TEST_F(AnalyticsTest, CountsLiveSchoolsHostelsAndPeopleAndStoresTheCopy) {
  seed();
  const SuperAdminAnalytics got = count();
  // No status counts as active; inactive counts in total only but its hostels count; deleted counts nowhere.
  EXPECT_EQ(got.totalSchools, 3);
  // The school without a status and the active one.
  EXPECT_EQ(got.activeSchools, 2);
  EXPECT_EQ(got.totalLibraries, 2);
  // 0 + 1 + 2 from the three schools that count; the deleted school's 3 hostels would have made it
  // 6.
  EXPECT_EQ(got.totalHostels, 3);
  // "Principal" (capital P), the console roles and the public are not counted.
  EXPECT_EQ(got.totalAdmins, 2);
  // The two administrators above are the "principal" and the "teacherAdmin".
  EXPECT_EQ(got.totalStudents, 1);
  EXPECT_EQ(got.totalTeachers, 2);
  EXPECT_EQ(got.totalParents, 1);
  EXPECT_EQ(settings().get(kKey).toString(), got.toJson());
}

TEST_F(AnalyticsTest, EachGroupFallsBackToTheStoredCopyOnItsOwn) {
  seed();
  struct Case {
    const char* name;
    bool copy;
    bool failing;  // both collection reads fail
    bool signedIn;
    SuperAdminAnalytics expected;
  };
  const SuperAdminAnalytics zeros{};
  // Signed out, the schools are still read live but the people are not, so only the four school
  // numbers replace those of the copy.
  SuperAdminAnalytics liveSchoolsCopiedPeople = kCopy;
  liveSchoolsCopiedPeople.totalSchools = 3;
  liveSchoolsCopiedPeople.activeSchools = 2;
  liveSchoolsCopiedPeople.totalLibraries = 2;
  liveSchoolsCopiedPeople.totalHostels = 3;
  SuperAdminAnalytics liveSchoolsNoPeople{
      .totalSchools = 3, .activeSchools = 2, .totalHostels = 3, .totalLibraries = 2};
  const Case cases[] = {
      {"both reads fail, with a copy", true, true, true, kCopy},
      {"both reads fail, no copy", false, true, true, zeros},
      {"signed out, with a copy", true, false, false, liveSchoolsCopiedPeople},
      {"signed out, no copy", false, false, false, liveSchoolsNoPeople},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets its own starting copy, because the count of the case before has rewritten it.
    if (c.copy)
      storeCopy(kCopy.toJson());
    else
      clearSuperAdminAnalyticsCache();
    // Not "unavailable": that one is answered from the local cache, as the real service does.
    cloud->faults().failNext("internal", c.failing ? 2 : 0);
    EXPECT_EQ(count(c.signedIn), c.expected);
    // The copy is rewritten with whatever was delivered, also with numbers that came from it.
    EXPECT_EQ(SuperAdminAnalyticsCounter::cached(), c.expected);
  }
}

TEST_F(AnalyticsTest, ACopyWithTextForANumberIsIgnoredWhole) {
  seed();
  // The 20 administrators are valid on their own, yet they must not survive beside the bad field:
  // the expected result is zero for them too.
  storeCopy("{\"totalSchools\":\"40\",\"totalAdmins\":20}");
  cloud->faults().failNext("internal", 2);
  EXPECT_EQ(count(), SuperAdminAnalytics{});
}

TEST_F(AnalyticsTest, SlowReadsGiveUpAtTheirLimits) {
  seed();
  storeCopy(kCopy.toJson());
  // 6 s per call: the collections arrive within 8 s, every hostels read misses its 5 s.
  cloud->faults().setDelay(std::chrono::milliseconds(6000));
  SuperAdminAnalytics got = count();
  EXPECT_EQ(got.totalSchools, 3);
  // The schools did arrive, so their group counts as live and a late hostels read adds nothing;
  // the copy's 7 is not used for it.
  EXPECT_EQ(got.totalHostels, 0);
  EXPECT_EQ(got.totalTeachers, 2);
  // 9 s per call: both collections miss their 8 s and the copy answers.
  storeCopy(kCopy.toJson());
  // The run before has overwritten the copy with its own numbers, hence the fresh one stored just
  // above.
  cloud->faults().setDelay(std::chrono::milliseconds(9000));
  EXPECT_EQ(count(), kCopy);
  cloud->faults().setDelay(std::chrono::milliseconds(0));
}

TEST_F(AnalyticsTest, TheProviderCountsOnceAndAgainWhenInvalidatedAfterTheCopyIsCleared) {
  seed();
  kit::ProviderContainer container{{cloudAppProvider.overrideWithValue(cloud)}};
  auto& first = container.read(superAdminAnalyticsProvider);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !first.state().isLoading(); }));
  ASSERT_TRUE(first.state().hasValue());
  EXPECT_EQ(first.state().value()->totalSchools, 3);
  // Nobody is signed in to the identity service here: people come from the (absent) copy.
  EXPECT_EQ(first.state().value()->totalTeachers, 0);

  // The first count left a copy with 3 schools, which would answer for the failing read below and
  // hide what is tested.
  clearSuperAdminAnalyticsCache();
  EXPECT_FALSE(settings().contains(kKey));
  // One failure is enough: with nobody signed in, the schools are the only collection read.
  cloud->faults().failNext("internal", 1);
  container.invalidate(superAdminAnalyticsProvider);
  auto& again = container.read(superAdminAnalyticsProvider);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !again.state().isLoading(); }));
  // All zeros shows both that a new count ran and met the failure, and that no copy was left to
  // fall back on.
  EXPECT_EQ(*again.state().value(), SuperAdminAnalytics{});
}
