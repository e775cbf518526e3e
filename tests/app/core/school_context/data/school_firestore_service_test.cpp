/*
 * Exercises the Firestore-backed school directory: live lists, a single watched school, UDISE
 * uniqueness, saving, and status changes. Tests seed and inspect raw documents through `put` and
 * `stored`, so what the service writes is checked without going through its own reading code. The
 * signed-in user is a plain fixture field that the service asks for through a callback, which lets
 * a test switch roles between calls.
 */
#include "core/admin/domain/state_error.h"
#include "core/school_context/data/school_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/fault_injector.h"
#include "cloud/firestore.h"

#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QStringList>

using lumora::test::await;

namespace {

class SchoolDirectoryTest : public ::testing::Test {
 protected:
  void put(const QString& id, const cloud::Map& data) {
    await(m_cloud->firestore().collection("schools").doc(id).set(data));
  }
  // Returns the raw fields, so a test can tell a missing key from one stored as null.
  cloud::Map stored(const QString& id) {
    return await(m_cloud->firestore().collection("schools").doc(id).get()).data();
  }
  static QStringList namesOf(const QList<School>& schools) {
    QStringList names;
    for (const School& s : schools) names << s.name;
    return names;
  }
  // The first list the collection's stream gives.
  SchoolListFeed firstList() {
    std::optional<SchoolListFeed> got;
    auto stream = m_service.watchAllSchools();
    kit::Subscription sub = stream.listen([&](const SchoolListFeed& f) { got = f; });
    EXPECT_TRUE(lumora::test::spinUntil([&] { return got.has_value(); }, 5000));
    // After a timeout the expectation above has already failed; the empty feed merely lets the
    // test go on without reading an empty optional.
    return got.value_or(SchoolListFeed{});
  }
  // Changes the session's user and nothing else; no cloud account is created or signed in.
  void signInAs(UserRole role) {
    AppUser user;
    user.uid = "u-admin";
    user.name = "Meera";
    user.role = role;
    m_user = user;
  }
  static School schoolNamed(const QString& id, const QString& name) {
    School s;
    s.id = id;
    s.schoolCode = id.toUpper();
    s.name = name;
    return s;
  }

  std::shared_ptr<cloud::CloudApp> m_cloud = lumora::test::makeEmbeddedCloud();
  std::optional<AppUser> m_user;
  // The lambda captures the fixture and returns the current `m_user`, so signing in or resetting
  // the user takes effect without rebuilding the service.
  SchoolFirestoreService m_service{m_cloud->firestore(), [this] { return m_user; }};
};

}  // namespace

TEST_F(SchoolDirectoryTest, TheListLeavesOutDeletedAndUnreadableSchoolsAndSortsByCharacterCode) {
  put("s1", {{"name", "Live"}, {"status", "active"}});
  put("s2", {{"name", "Gone"}, {"status", "deleted"}});
  put("s3", {{"name", "Broken"}, {"active", "yes"}});  // text where a yes/no belongs
  EXPECT_EQ(namesOf(firstList().schools), QStringList{"Live"});

  // The first pair shows that the list is not in document order, since s1 is "beta" and is listed
  // last. The second separates character-code order from a case-blind one: "Beta" (B is 66) comes
  // before "alpha" (a is 97).
  const struct {
    QStringList names;
    QStringList listed;
  } orders[] = {{{"beta", "Alpha"}, {"Alpha", "beta"}}, {{"alpha", "Beta"}, {"Beta", "alpha"}}};
  for (const auto& order : orders) {
    put("s1", {{"name", order.names[0]}});
    // `put` replaces the whole document, so the unreadable "active" text is gone and s3 is listed
    // again.
    put("s3", {{"name", order.names[1]}});
    EXPECT_EQ(namesOf(firstList().schools), order.listed);
  }
}

TEST_F(SchoolDirectoryTest, TheListFollowsChanges) {
  std::vector<SchoolListFeed> events;
  auto stream = m_service.watchAllSchools();
  kit::Subscription sub = stream.listen([&](const SchoolListFeed& f) { events.push_back(f); });
  // The empty first list has to arrive before the write below; otherwise the test would not show a
  // change following an earlier list. It also makes `events.back()` valid in the next wait.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !events.empty(); }, 5000));
  EXPECT_TRUE(events.back().schools.isEmpty());
  put("s1", {{"name", "Rampur"}});
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !events.back().schools.isEmpty(); }, 5000));
  EXPECT_EQ(events.back().schools.front().id, "s1");
}

TEST_F(SchoolDirectoryTest, OneSchoolIsWatchedAsItChangesAndAMalformedOneIsAnError) {
  std::vector<SchoolFeed> events;
  auto stream = m_service.watchSchool("s1");
  kit::Subscription sub = stream.listen([&](const SchoolFeed& f) { events.push_back(f); });
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !events.empty(); }, 5000));
  // A school that does not exist yet is reported as neither a school nor an error, so a caller can
  // tell "absent" from "unreadable".
  EXPECT_FALSE(events.back().school.has_value());
  EXPECT_FALSE(events.back().error.has_value());

  put("s1", {{"name", "Rampur"}});
  ASSERT_TRUE(lumora::test::spinUntil([&] { return events.back().school.has_value(); }, 5000));
  EXPECT_EQ(events.back().school->name, "Rampur");

  // A number where the name belongs. The stream stays open and reports an error event, and the
  // school last seen is not carried along in it.
  put("s1", {{"name", 7}});
  ASSERT_TRUE(lumora::test::spinUntil([&] { return events.back().error.has_value(); }, 5000));
  EXPECT_FALSE(events.back().school.has_value());

  std::optional<SchoolFeed> other;
  // The id contains slashes and so names a deeper path than one school. There is no wait before
  // the assertion, so the stream has to answer during `listen` itself.
  auto elsewhere = m_service.watchSchool("s1/students/x");
  kit::Subscription sub2 = elsewhere.listen([&](const SchoolFeed& f) { other = f; });
  ASSERT_TRUE(other.has_value());
  EXPECT_FALSE(other->school.has_value());
}

TEST_F(SchoolDirectoryTest, ACodeIsFreeUnlessAnotherLiveSchoolHoldsIt) {
  // Four schools with a code each, so every case below depends on the status of a single holder.
  put("gone", {{"udiseCode", "09120000001"}, {"status", "deleted"}});
  put("edited", {{"udiseCode", "09120000002"}, {"status", "active"}});
  put("other", {{"udiseCode", "09120000003"}, {"status", "inactive"}});
  put("nostatus", {{"udiseCode", "09120000004"}});
  const struct {
    const char* code;
    std::optional<QString> exclude;
    bool free;
  } cases[] = {
      {"09120000001", std::nullopt, true},       // only a deleted school
      {"09120000002", QString("edited"), true},  // the edited school's own code
      {" 09120000002 ", std::nullopt, false},    // blanks around the code do not hide it
      {"09120000003", std::nullopt, false},      // an inactive school still holds it
      {"09120000004", std::nullopt, false},      // no status: live
      {"09129999999", std::nullopt, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(await(m_service.isUdiseUnique(c.code, c.exclude)), c.free) << c.code;
  }
}

TEST_F(SchoolDirectoryTest, CreateReplacesAndUpdateMerges) {
  signInAs(UserRole::superAdmin);
  // Neither "website" nor "extra" is set on the School saved below, so their fate shows whether
  // the write merged or replaced.
  put("s1", {{"name", "Old"}, {"website", "https://old.example"}, {"extra", "kept only by a merge"}});
  School s = schoolNamed("s1", "New");
  await(m_service.updateSchool(s));
  cloud::Map doc = stored("s1");
  EXPECT_EQ(doc.value("name").toString(), "New");
  EXPECT_EQ(doc.value("website").toString(), "https://old.example");
  // The deletion fields must be present and null, not just missing. A merge leaves out-of-date
  // values in place unless the write names the key, so explicit nulls are what clears an earlier
  // deletion mark.
  for (const char* key : {"deletedByUid", "deletedByName", "deletedAt"}) {
    ASSERT_TRUE(doc.contains(key)) << key;
    EXPECT_TRUE(doc.value(key).isNull()) << key;
  }
  EXPECT_TRUE(doc.value("updatedAt").toTimestamp().has_value());
  // An update stamps `updatedAt` but must not invent a creation time for a document that had none.
  EXPECT_FALSE(doc.contains("createdAt"));

  // Creating over an existing id is not refused here: the old document is replaced as a whole, and
  // `createdAt` is set this time.
  EXPECT_EQ(await(m_service.createSchool(s)), "s1");
  doc = stored("s1");
  EXPECT_FALSE(doc.contains("extra"));
  EXPECT_FALSE(doc.contains("website"));
  EXPECT_TRUE(doc.value("createdAt").toTimestamp().has_value());
}

TEST_F(SchoolDirectoryTest, CloudErrorsBecomeStateErrorsWithTheirText) {
  EXPECT_EQ(SchoolFirestoreService::firebaseMessage(cloud::CloudException("permission-denied", "")),
            "Firebase error (permission-denied)");
  // A message of blanks counts as empty, so the text falls back to the error code.
  EXPECT_EQ(SchoolFirestoreService::firebaseMessage(cloud::CloudException("permission-denied", "   ")),
            "Firebase error (permission-denied)");
  signInAs(UserRole::superAdmin);
  // One failure is queued, for the single write that follows. The surrounding blanks show that the
  // text is trimmed before it becomes the StateError's message.
  m_cloud->faults().failNext("permission-denied", 1, "  Missing rights  ");
  try {
    await(m_service.updateSchool(schoolNamed("s1", "X")));
    ADD_FAILURE() << "no failure";
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(), "Missing rights");
  }
  m_cloud->faults().failNext("unavailable", 1, "offline");
  EXPECT_THROW(await(m_service.createSchool(schoolNamed("s1", "X"))), StateError);
  // An id with slashes is a caller's mistake and not a cloud failure, so it keeps its own
  // exception type.
  EXPECT_THROW(await(m_service.createSchool(schoolNamed("s1/staff/t1", "X"))), ArgumentError);
}

TEST_F(SchoolDirectoryTest, StatusChangesAreForTheSuperAdministratorOnly) {
  put("s1", {{"name", "Rampur"}, {"status", "active"}, {"active", true}});
  // Nobody signed in, a principal and an NGO administrator. The name and uid passed in are the
  // same ones the super administrator uses later, so the refusal has to come from the session's
  // role.
  for (std::optional<UserRole> role :
       {std::optional<UserRole>(), std::optional(UserRole::principal), std::optional(UserRole::ngoAdmin)}) {
    m_user.reset();
    if (role) signInAs(*role);
    EXPECT_THROW(await(m_service.setSchoolStatus("Meera", "u-admin", "s1", SchoolStatus::inactive)),
                 StateError);
    EXPECT_THROW(await(m_service.softDeleteSchool("Meera", "u-admin", "s1")), StateError);
  }
  EXPECT_EQ(stored("s1").value("status").toString(), "active");

  signInAs(UserRole::superAdmin);
  await(m_service.setSchoolStatus("Meera", "u-admin", "s1", SchoolStatus::inactive));
  cloud::Map doc = stored("s1");
  // "status" and the yes/no "active" have to move together: inactive gives false, active gives
  // true and deleted gives false. The name survives because only the changed fields are merged in.
  EXPECT_EQ(doc.value("status").toString(), "inactive");
  EXPECT_EQ(doc.value("active"), cloud::Value(false));
  EXPECT_EQ(doc.value("updatedByName").toString(), "Meera");
  EXPECT_EQ(doc.value("name").toString(), "Rampur");
  await(m_service.setSchoolStatus("Meera", "u-admin", "s1", SchoolStatus::active));
  EXPECT_EQ(stored("s1").value("active"), cloud::Value(true));

  await(m_service.softDeleteSchool("Meera", "u-admin", "s1"));
  doc = stored("s1");
  EXPECT_EQ(doc.value("status").toString(), "deleted");
  EXPECT_EQ(doc.value("active"), cloud::Value(false));
  EXPECT_EQ(doc.value("deletedByUid").toString(), "u-admin");
  EXPECT_TRUE(doc.value("deletedAt").toTimestamp().has_value());
  // A soft-deleted school can still be fetched by id; it comes back as not active rather than as
  // nothing.
  EXPECT_FALSE(await(m_service.getSchool("s1"))->active);
  EXPECT_THROW(await(m_service.softDeleteSchool("Meera", "u-admin", "s1/x/y")), ArgumentError);
}
