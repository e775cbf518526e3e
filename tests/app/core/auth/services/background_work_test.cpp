// Work the services start and nobody awaits: it lands while they live, and touches nothing once a
// disposed container has ended them (ASan catches a write into a freed service).
#include "core/auth/services/user_profile_service.h"
#include "core/messaging/fcm_service.h"
#include "kit/clock.h"
#include "kit/stream.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

#include <functional>

using lumora::test::await;
using namespace std::chrono_literals;

namespace {

// A push service with a token and refreshes the test sends.
class FakePush final : public PushMessagingPlatform {
 public:
  QCoro::Task<QString> getToken() override { co_return QStringLiteral("token-1"); }
  kit::BroadcastStream<QString> onTokenRefresh() override { return refreshes; }
  kit::BroadcastStream<QString> refreshes;
};

// Service calls wait on the fake clock, so the test decides when an answer arrives.
class BackgroundWorkTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    kit::Clock::setInstance(&clock);
    AppTestDevice::SetUp();
    // The profile's owner, signed in: the caller of the reads and writes in the background.
    u1 = actAs("teacher", "s1", "ravi.u1@school.in");
  }
  QString u1;
  void TearDown() override {
    AppTestDevice::TearDown();
    kit::Clock::setInstance(nullptr);
  }
  std::vector<kit::Override> extraOverrides() override {
    return {pushMessagingPlatformProvider.overrideWithValue(push)};
  }

  // A cached profile for `uid` named `name`, as an earlier run left it.
  void cacheProfile(const QString& uid, const QString& name) {
    AppUser u;
    u.uid = uid;
    u.name = name;
    u.email = "ravi@school.in";
    u.role = UserRole::teacher;
    u.status = UserAccountStatus::approved;
    ASSERT_EQ(await(store->write(UserProfileService::kCacheKey, u.toJsonText())), std::nullopt);
  }
  QString cachedName() {
    const auto r = await(store->read(UserProfileService::kCacheKey));
    const std::optional<AppUser> u = AppUser::fromJsonText(r.value);
    return u ? u->name : QString();
  }
  // Moves the clock on, so that delayed service calls answer, until `done`.
  bool runClockUntil(const std::function<bool()>& done) {
    return lumora::test::spinUntil([&] {
      clock.advance(100ms);
      return done();
    });
  }
  static bool nothingRunsInTheBackground() { return kit::TaskScope::runningInAnyScope() == 0; }

  kit::FakeClock clock;
  std::shared_ptr<FakePush> push = std::make_shared<FakePush>();
};

cloud::User userOf(const QString& uid) {
  cloud::User u;
  u.uid = uid;
  u.email = "ravi@school.in";
  return u;
}

}  // namespace

TEST_F(BackgroundWorkTest, TheRefreshBehindACachedProfileUpdatesTheCopyWhileTheServiceLives) {
  await(cloudApp->serverFirestore().doc("users/" + u1).set(
      {{"name", "Ravi Kumar"}, {"role", "teacher"}, {"status", "approved"}, {"schoolId", "s1"}}));
  cacheProfile(u1, "Ravi (old copy)");
  cloudApp->faults().setDelay(500ms);
  auto& profiles = read(userProfileServiceProvider);

  const auto profile = await(profiles.fetchProfile(userOf(u1)));
  ASSERT_TRUE(profile.has_value());
  EXPECT_EQ(profile->name, "Ravi (old copy)");  // answered from the copy at once
  EXPECT_EQ(profiles.backgroundTasks().running(), 1);

  ASSERT_TRUE(runClockUntil([&] { return profiles.backgroundTasks().idle(); }));
  EXPECT_EQ(cachedName(), "Ravi Kumar");
}

TEST_F(BackgroundWorkTest, AContainerDisposedWhileTheProfileRefreshReadsTouchesNothing) {
  await(cloudApp->serverFirestore().doc("users/" + u1).set({{"name", "Ravi Kumar"}, {"role", "teacher"}}));
  cacheProfile(u1, "Ravi (old copy)");
  cloudApp->faults().setDelay(500ms);
  await(read(userProfileServiceProvider).fetchProfile(userOf(u1)));

  container.reset();  // the read is still out
  ASSERT_TRUE(runClockUntil(nothingRunsInTheBackground));
  EXPECT_EQ(cachedName(), "Ravi (old copy)");
}

TEST_F(BackgroundWorkTest, ATokenRefreshIsStoredWhileTheServiceLivesAndDroppedOnceItEnded) {
  await(cloudApp->serverFirestore().doc("users/" + u1).set({{"name", "Ravi Kumar"}}));
  auto& fcm = read(fcmServiceProvider);
  await(fcm.registerForUser(u1));
  auto token = [&] {
    const auto value = await(cloudApp->serverFirestore().doc("users/" + u1).get()).get("fcmToken");
    return value ? value->toString() : QString();
  };
  EXPECT_EQ(token(), "token-1");

  cloudApp->faults().setDelay(500ms);
  push->refreshes.add("token-2");
  EXPECT_EQ(fcm.backgroundTasks().running(), 1);
  ASSERT_TRUE(runClockUntil([&] { return fcm.backgroundTasks().idle(); }));
  cloudApp->faults().setDelay(0ms);
  EXPECT_EQ(token(), "token-2");

  // Ended while the write of the next token is out: the server registration after it is not made.
  cloudApp->faults().setDelay(500ms);
  push->refreshes.add("token-3");
  container.reset();
  ASSERT_TRUE(runClockUntil(nothingRunsInTheBackground));
}
