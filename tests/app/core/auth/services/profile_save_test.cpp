#include "core/auth/services/user_profile_service.h"
#include "core/auth/session/auth_session_notifier.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

namespace profile_save_test {

using lumora::test::await;

class ProfileSaveTest : public lumora::test::AppTestDevice {};

// A teacher who saves themself as super administrator is refused by the cloud, and the refused
// profile is not what the next start finds: the local copy stays the teacher the cloud holds.
TEST_F(ProfileSaveTest, ARefusedSelfPromotionNeverBecomesTheLocalCopy) {
  const QString uid = signInAs("teacher");
  AppUser promoted = *read(authSessionProvider).state().user;
  promoted.role = UserRole::superAdmin;
  EXPECT_FALSE(await(read(userProfileServiceProvider).saveProfile(promoted)));
  EXPECT_EQ(await(cloudApp->serverFirestore().doc("users/" + uid).get()).data().value("role").toString(), "teacher");

  const std::unique_ptr<kit::ProviderContainer> next = start();
  const std::optional<AppUser> cached = await(next->read(userProfileServiceProvider)._readCache());
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->role, UserRole::teacher);

  // What the cloud accepts is kept.
  EXPECT_TRUE(await(read(userProfileServiceProvider).saveProfile(*read(authSessionProvider).state().user)));
  EXPECT_EQ(await(next->read(userProfileServiceProvider)._readCache())->role, UserRole::teacher);
}

}  // namespace profile_save_test
