#include "features/admin/presentation/users_stream_provider.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

using namespace lumora::test;

namespace {

class UsersStreamProviderTest : public AppTestDevice {
 protected:
  // The names of the list the provider holds once `count` accounts arrived.
  QStringList namesOnceThere(int count) {
    // Read anew each time: a change of the signed-in user makes the value again.
    auto users = [this] { return read(usersStreamProvider).state().valueOr({}); };
    EXPECT_TRUE(spinUntil([&] {
      return read(usersStreamProvider).state().hasValue() && users().size() == count;
    })) << users().size();
    QStringList names;
    for (const ManagedUser& u : users()) names << u.email;
    names.sort();
    return names;
  }
  void addNamed(const QString& email, const QString& role, const QString& school) {
    addAccount(email, "secret1", role, school);
  }
};

}  // namespace

TEST_F(UsersStreamProviderTest, APrincipalGetsTheUsersOfTheirOwnSchool) {
  addNamed("near@school.in", "teacher", "school_001");
  addNamed("far@school.in", "teacher", "s2");
  signInAs("principal", "head@school.in");
  EXPECT_EQ(namesOnceThere(2), (QStringList{"head@school.in", "near@school.in"}));

  // A new account of the school arrives by itself.
  addNamed("new@school.in", "student", "school_001");
  EXPECT_EQ(namesOnceThere(3), (QStringList{"head@school.in", "near@school.in", "new@school.in"}));
}

TEST_F(UsersStreamProviderTest, ASuperAdministratorGetsEveryoneAndAProfileWithoutASchoolNobody) {
  addNamed("far@school.in", "teacher", "s2");
  signInAs("superAdmin", "root@school.in");
  // Everyone includes the first administrator, whose profile exists from the first start.
  const QString first = cloudApp->options().masterSuperAdminEmails.front();
  EXPECT_EQ(namesOnceThere(3), (QStringList{first, "far@school.in", "root@school.in"}));

  await(read(authSessionProvider).signOut());
  const QString head = addAccount("head@school.in", "secret1", "principal");
  await(cloudApp->serverFirestore().doc("users/" + head).update({{"schoolId", cloud::FieldValue::deleteField()}}));
  ASSERT_EQ(await(read(authSessionProvider).signIn("head@school.in", "secret1")), std::nullopt);
  EXPECT_EQ(namesOnceThere(0), QStringList{});
}
