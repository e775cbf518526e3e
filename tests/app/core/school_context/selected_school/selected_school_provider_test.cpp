/*
 * Covers how the selected school is remembered between runs and turned into the school id in
 * effect. A stored preference names the school, the provider loads its record from the embedded
 * Firestore, and further providers derive the selected id and the effective id, the latter also
 * from the signed-in user. Preferences outlive a container, so replacing the container acts as a
 * restart. The preference and any fault must be in place before the provider is first read; the
 * test then waits for loading to end.
 */
#include "cloud/firestore.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/school_context/data/school_firestore_service.h"
#include "kit/preferences.h"
#include "support/app_fixture.h"
#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

class SelectedSchoolTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    m_cloud = lumora::test::makeEmbeddedCloud();
    const cloud::Map doc{{"name", "GPS Rampur"}, {"district", "Sitapur"}};
    await(m_cloud->firestore().collection("schools").doc("s1").set(doc));
  }
  void TearDown() override {
    // Providers go first, then events still queued are run, all while the base fixture is still
    // set up.
    if (m_container) m_container->dispose();
    lumora::test::drainEvents();
    BoxesFixture::TearDown();
  }

  // Replaces and destroys the container of an earlier call, so a reference from that call must not
  // be used afterwards.
  kit::ProviderContainer& container() {
    m_container = std::make_unique<kit::ProviderContainer>(std::vector<kit::Override>{
        schoolFirestoreServiceProvider.overrideWithValue(
            std::make_shared<SchoolFirestoreService>(m_cloud->firestore())),
    });
    return *m_container;
  }
  // The ASSERT returns from this helper only: after a timeout the calling test still runs on.
  void waitLoaded(kit::ProviderContainer& c) {
    ASSERT_TRUE(lumora::test::spinUntil([&] { return !c.read(selectedSchoolProvider).state().isLoading(); }));
  }
  // Sets the session state directly, so no account or password is involved.
  void signIn(kit::ProviderContainer& c, UserRole role, const QString& schoolId) {
    AuthSessionState s;
    s.phase = AuthPhase::authenticated;
    AppUser u;
    u.uid = "u1";
    u.name = "Asha";
    u.role = role;
    u.schoolId = schoolId;
    s.user = u;
    c.read(authSessionProvider).setState(s);
  }

  // Declared before m_container and so destroyed after it, since the container's service was built
  // on this app's Firestore.
  std::shared_ptr<cloud::CloudApp> m_cloud;
  std::unique_ptr<kit::ProviderContainer> m_container;
};

TEST_F(SelectedSchoolTest, LoadsTheStoredSchoolAndNothingForAMissingOrUnknownId) {
  // No id, an id without a document and an id that is no single path segment all end as a loaded
  // state without a school, not as an error.
  for (const auto& [stored, expected] : std::vector<std::pair<QString, std::optional<QString>>>{
           {"", std::nullopt}, {"gone", std::nullopt}, {"a/b", std::nullopt}, {"s1", "s1"}}) {
    SCOPED_TRACE(stored.toStdString());
    kit::Preferences::instance().setString(SelectedSchoolNotifier::kPreferenceKey, stored);
    auto& c = container();
    waitLoaded(c);
    EXPECT_TRUE(c.read(selectedSchoolProvider).state().hasValue());
    EXPECT_EQ(c.read(selectedSchoolIdProvider), expected);
    // Disposed by hand because the next container() call replaces it, and TearDown sees only the
    // last one.
    m_container->dispose();
  }
  // A missing document leaves the stored id for the next run.
  kit::Preferences::instance().setString(SelectedSchoolNotifier::kPreferenceKey, "gone");
  auto& c = container();
  waitLoaded(c);
  EXPECT_EQ(kit::Preferences::instance().getString(SelectedSchoolNotifier::kPreferenceKey), "gone");
}

TEST_F(SelectedSchoolTest, SelectStoresTheIdBeforeShowingTheSchoolAndSurvivesARestart) {
  auto& c = container();
  waitLoaded(c);
  School chosen = School::fromFirestore("s1", {{"name", "GPS Rampur"}});
  await(c.read(selectedSchoolProvider).select(chosen));
  EXPECT_EQ(c.read(selectedSchoolIdProvider), "s1");
  EXPECT_EQ(kit::Preferences::instance().getString(SelectedSchoolNotifier::kPreferenceKey), "s1");

  // Signing out does not clear it, and the next run loads it again.
  c.read(authSessionProvider).setState(AuthSessionState::signedOut());
  // Only the container goes; the preference stays and is what the next one starts from.
  m_container->dispose();
  auto& next = container();
  waitLoaded(next);
  EXPECT_EQ(next.read(selectedSchoolIdProvider), "s1");
}

TEST_F(SelectedSchoolTest, AFailedReadIsAnErrorThatCountsAsNoSchool) {
  kit::Preferences::instance().setString(SelectedSchoolNotifier::kPreferenceKey, "s1");
  m_cloud->faults().failNext("internal");
  auto& c = container();
  waitLoaded(c);
  EXPECT_TRUE(c.read(selectedSchoolProvider).state().hasError());
  EXPECT_EQ(c.read(selectedSchoolIdProvider), std::nullopt);
}

// Whoever may not read the school's record (signed out, say) gets what anyone may know of it.
TEST_F(SelectedSchoolTest, ARefusedReadLoadsThePublicProjection) {
  kit::Preferences::instance().setString(SelectedSchoolNotifier::kPreferenceKey, "s1");
  await(m_cloud->firestore().doc("public_schools/s1").set({{"name", "GPS Rampur (public)"}}));
  // Armed after the set above, which would otherwise use up the failure. It refuses the first
  // read, and the one from public_schools then goes through.
  m_cloud->faults().failNext("permission-denied");
  auto& c = container();
  waitLoaded(c);
  ASSERT_FALSE(c.read(selectedSchoolProvider).state().hasError());
  EXPECT_EQ(c.read(selectedSchoolIdProvider), "s1");
  EXPECT_EQ(c.read(selectedSchoolProvider).state().value()->value().name, "GPS Rampur (public)");
}

TEST_F(SelectedSchoolTest, EffectiveSchoolIsTheUsersOwnForSchoolRolesAndTheSelectedOneOtherwise) {
  kit::Preferences::instance().setString(SelectedSchoolNotifier::kPreferenceKey, "s1");
  auto& c = container();
  waitLoaded(c);
  EXPECT_EQ(c.read(effectiveSchoolIdProvider), "s1") << "nobody signed in";

  // These roles are bound to the school in their profile, so school_007 wins over the selected s1.
  for (UserRole role : {UserRole::teacher, UserRole::principal, UserRole::teacherAdmin, UserRole::parent,
                        UserRole::student}) {
    signIn(c, role, "school_007");
    EXPECT_EQ(c.read(effectiveSchoolIdProvider), "school_007") << UserRoleX::name(role).toStdString();
  }
  // Administrators carry school_007 here too, but it is ignored in favour of the school they
  // selected.
  for (UserRole role : {UserRole::superAdmin, UserRole::ngoAdmin}) {
    signIn(c, role, "school_007");
    EXPECT_EQ(c.read(effectiveSchoolIdProvider), "s1") << UserRoleX::name(role).toStdString();
  }
}

}  // namespace
