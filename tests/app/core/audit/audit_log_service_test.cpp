/*
 * Runs AuditLogService against an embedded cloud, a new one per test, so that sizes and
 * newest-first order depend on that test's records alone. Records enter through log(), or straight
 * into audit_logs where a test needs a chosen createdAt or a malformed field. They are read back
 * as raw documents or through the watch streams. A stream delivers some time after listen(), so
 * the tests gather its feeds in a vector and spin until one is there before they look at back().
 */
#include "core/audit/audit_log_service.h"

#include "support/cloud_fixture.h"

#include <gtest/gtest.h>

using lumora::test::await;

namespace {

// Serves for both writers and viewers. Leaving out the school raises schoolIdDefaulted, which lets
// the service tell a stored school from a default one; leaving out the ngo keeps ngoId empty.
AppUser actor(const QString& name, const QString& uid, UserRole role = UserRole::principal,
              std::optional<QString> school = std::nullopt, std::optional<QString> ngo = std::nullopt) {
  AppUser u;
  u.name = name;
  u.uid = uid;
  u.role = role;
  if (school) {
    u.schoolId = *school;
  } else {
    u.schoolIdDefaulted = true;  // the "school_001" stand-in of a profile that names no school
  }
  u.ngoId = ngo;
  return u;
}

}  // namespace

TEST(AuditLogService, WritesEveryFieldWithServerTime) {
  auto app = lumora::test::makeEmbeddedCloud();
  AuditLogService audit(app->firestore());
  await(audit.log("role_assigned", actor("Asha", "u1"), "u2", "user"));
  await(audit.log("payment_approved", actor("Asha", "u1"), "p1", "payment", QVariantMap{{"amount", 500}}));
  const auto snap = await(app->firestore().collection("audit_logs").get());
  ASSERT_EQ(snap.size(), 2);
  for (const auto& doc : snap.docs()) {
    const cloud::Map& d = doc.data();
    // The list comparison fixes the order of the keys as well as their presence. Unused fields
    // such as deviceInfo are stored as null, while schoolId and ngoId are absent altogether, since
    // this actor has neither.
    EXPECT_EQ(d.keys(), (QStringList{"actorUid", "actorName", "action", "entityType", "entityId",
                                     "deviceInfo", "ipAddress", "metadata", "softDeleted", "createdAt"}));
    EXPECT_TRUE(d.value("deviceInfo").isNull());
    EXPECT_TRUE(d.value("ipAddress").isNull());
    EXPECT_EQ(d.value("softDeleted"), cloud::Value(false));
    EXPECT_TRUE(d.value("createdAt").toTimestamp().has_value());
    // The query above sets no order, so a document is recognised by its action, not by its
    // position.
    if (d.value("action").toString() == "role_assigned") {
      EXPECT_TRUE(d.value("metadata").isNull());
    } else {
      EXPECT_EQ(d.value("metadata").toMap().value("amount"), cloud::Value(500));
    }
  }
}

TEST(AuditLogService, RecordsCarryTheActorsStoredSchoolAndNgoAndAreReadWithinThem) {
  auto app = lumora::test::makeEmbeddedCloud();
  AuditLogService audit(app->firestore());
  // An old record, written before records named a school, and one of each kind of actor.
  await(app->firestore()
            .collection("audit_logs")
            .add({{"actorName", "Old"},
                  {"action", "old"},
                  {"createdAt", cloud::Timestamp::fromMicros(1'600'000'000'000'000LL)}}));
  await(audit.log("in_s1", actor("Meena", "p1", UserRole::principal, QString("s1"), QString("n1")), "x",
                  "user"));
  await(audit.log("in_s2", actor("Vikram", "p2", UserRole::principal, QString("s2")), "x", "user"));
  await(audit.log("unplaced", actor("Loose", "p3", UserRole::teacherAdmin), "x", "user"));
  await(audit.log("in_n2", actor("Nidhi", "a1", UserRole::ngoAdmin, QString("hq"), QString("n2")), "x",
                  "user"));

  const auto s1 = await(app->firestore().collection("audit_logs").whereEqualTo("action", "in_s1").get());
  ASSERT_EQ(s1.size(), 1);
  // When present, schoolId and ngoId come directly after the two actor fields; the first four keys
  // are enough to show that.
  EXPECT_EQ(s1.docs()[0].data().keys().mid(0, 4),
            (QStringList{"actorUid", "actorName", "schoolId", "ngoId"}));
  EXPECT_EQ(s1.docs()[0].data().value("schoolId").toString(), "s1");
  EXPECT_EQ(s1.docs()[0].data().value("ngoId").toString(), "n1");
  const auto loose =
      await(app->firestore().collection("audit_logs").whereEqualTo("action", "unplaced").get());
  ASSERT_EQ(loose.size(), 1);
  EXPECT_FALSE(loose.docs()[0].data().contains("schoolId"));  // never the stand-in
  EXPECT_FALSE(loose.docs()[0].data().contains("ngoId"));

  struct Case {
    AppUser viewer;
    QStringList actions;
  };
  // Each list is newest first, so it checks scope and order together. School roles match on
  // schoolId and ngoAdmin on ngoId: Nalini belongs to hq yet sees in_s1, because that record
  // carries n1. A principal without a stored school gets nothing, not even the unplaced record,
  // and an ngoAdmin without an ngo gets nothing either. Ravi is at s1 but his teacher role sees no
  // records. Records naming no school reach superAdmin alone.
  const Case cases[] = {
      {actor("Root", "r", UserRole::superAdmin), {"in_n2", "unplaced", "in_s2", "in_s1", "old"}},
      {actor("Tara", "t", UserRole::teacherAdmin, QString("s1")), {"in_s1"}},
      {actor("Vikram", "p2", UserRole::principal, QString("s2")), {"in_s2"}},
      {actor("Loose", "p3", UserRole::principal), {}},
      {actor("Nidhi", "a1", UserRole::ngoAdmin, QString("hq"), QString("n2")), {"in_n2"}},
      {actor("Nalini", "a2", UserRole::ngoAdmin, QString("hq"), QString("n1")), {"in_s1"}},
      {actor("Noone", "a3", UserRole::ngoAdmin, QString("hq")), {}},
      {actor("Ravi", "t2", UserRole::teacher, QString("s1")), {}},
  };
  QObject screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewer.name.toStdString());
    std::vector<AuditFeed<AuditEntry>> feeds;
    auto stream = audit.watchRecentFor(c.viewer, 15);
    stream.listen(&screen, [&](const AuditFeed<AuditEntry>& f) { feeds.push_back(f); });
    // Waits for a delivery, not for entries: a viewer with nothing to see still receives one feed
    // with an empty list.
    ASSERT_TRUE(lumora::test::spinUntil([&] { return !feeds.empty(); }));
    QStringList actions;
    for (const AuditEntry& e : feeds.back().entries) actions << e.action;
    EXPECT_EQ(actions, c.actions);
    // Without this check, an empty list caused by a failed read would look the same as one caused
    // by the scope.
    EXPECT_FALSE(feeds.back().error);

    // The long form the audit trail reads is scoped by the same rule.
    std::vector<AuditFeed<ExtendedAuditEntry>> extended;
    auto longForm = audit.watchExtendedFor(c.viewer);
    longForm.listen(&screen, [&](const AuditFeed<ExtendedAuditEntry>& f) { extended.push_back(f); });
    ASSERT_TRUE(lumora::test::spinUntil([&] { return !extended.empty(); }));
    QStringList longActions;
    for (const ExtendedAuditEntry& e : extended.back().entries) longActions << e.action;
    EXPECT_EQ(longActions, c.actions);
    EXPECT_FALSE(extended.back().error);
  }
}

// There is no EXPECT here: the test passes when neither await throws. It covers a refused write
// and then an offline store, because a failure to record an action must not reach the code that
// performed it.
TEST(AuditLogService, AFailedWriteIsSwallowed) {
  auto app = lumora::test::makeEmbeddedCloud();
  AuditLogService audit(app->firestore());
  app->faults().failNext("permission-denied", 1);
  await(audit.log("school_deleted", actor("Asha", "u1"), "s1", "school"));
  app->faults().setOffline(true);
  await(audit.log("school_deleted", actor("Asha", "u1"), "s1", "school"));
}

TEST(AuditLogService, WatchersGiveTheNewestFirstWithinTheirLimits) {
  auto app = lumora::test::makeEmbeddedCloud();
  AuditLogService audit(app->firestore());
  // One second apart, a0 to a39, so no two stamps tie and the order is certain. A limit of 15 then
  // gives a39 down to a25, since 39 - 14 = 25.
  for (int i = 0; i < 40; ++i) {
    await(app->firestore()
              .collection("audit_logs")
              .add({{"actorUid", "u1"},
                    {"actorName", "Asha"},
                    {"action", QString("a%1").arg(i)},
                    {"entityType", "user"},
                    {"createdAt", cloud::Timestamp::fromMicros(1'700'000'000'000'000LL + i * 1'000'000LL)}}));
  }
  // Stamped well before a0, so it stays outside the window of 15 and comes last once the limit of
  // 100 takes in all 42 records. It has no entityId, which must read back as an empty string and
  // not as an error.
  await(app->firestore()
            .collection("audit_logs")
            .add({{"actorUid", "u1"},
                  {"action", "no entity"},
                  {"createdAt", cloud::Timestamp::fromMicros(1'600'000'000'000'000LL)}}));
  auto stream = audit.watchRecent(15);
  std::vector<AuditFeed<AuditEntry>> feeds;
  QObject screen;
  stream.listen(&screen, [&](const AuditFeed<AuditEntry>& f) { feeds.push_back(f); });
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !feeds.empty(); }));
  ASSERT_EQ(feeds.back().entries.size(), 15u);
  EXPECT_EQ(feeds.back().entries.front().action, "a39");
  EXPECT_EQ(feeds.back().entries.back().action, "a25");

  // The first subscription is still listening and must receive the new record unasked. It takes
  // the front place because the server's time is later than a39's stamp of 1'700'000'039'000'000
  // microseconds.
  await(audit.log("newest", actor("Ravi", "u2"), "", "user"));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return feeds.back().entries.front().action == "newest"; }));
  EXPECT_EQ(feeds.back().entries.front().entityId, "");

  auto all = audit.watchRecent(100);
  std::vector<AuditFeed<AuditEntry>> everything;
  all.listen(&screen, [&](const AuditFeed<AuditEntry>& f) { everything.push_back(f); });
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !everything.empty(); }));
  EXPECT_EQ(everything.back().entries.back().action, "no entity");
  EXPECT_EQ(everything.back().entries.back().entityId, "");
}

TEST(AuditLogService, ExtendedWatchStopsAt200AndReportsBadTypesAsErrors) {
  auto app = lumora::test::makeEmbeddedCloud();
  auto batch = app->firestore().batch();
  // 250 records exceed the limit by 50, so the size of 200 below comes from the limit and not from
  // running out of records.
  for (int i = 0; i < 250; ++i) {
    batch.set(app->firestore().collection("audit_logs").doc(),
              {{"actorName", "A"},
               {"action", "x"},
               {"entityType", "user"},
               {"deviceInfo", nullptr},
               {"createdAt", cloud::Timestamp::fromMicros(1'700'000'000'000'000LL + i)}});
  }
  await(batch.commit());
  AuditLogService audit(app->firestore());
  auto stream = audit.watchExtended();
  std::vector<AuditFeed<ExtendedAuditEntry>> feeds;
  QObject screen;
  stream.listen(&screen, [&](const auto& f) { feeds.push_back(f); });
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !feeds.empty(); }));
  EXPECT_EQ(feeds.back().entries.size(), 200u);
  // A stored null reads as no value, distinct from an empty text.
  EXPECT_FALSE(feeds.back().entries.front().deviceInfo.has_value());

  // The number 7 stands where a text is expected. The late stamp makes this the newest record, so
  // it is sure to fall within the 200 that are read, and the type failure arrives as the error of
  // a later feed on the same subscription.
  await(app->firestore()
            .collection("audit_logs")
            .add({{"actorUid", 7}, {"createdAt", cloud::Timestamp::fromMicros(1'900'000'000'000'000LL)}}));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return feeds.back().error.has_value(); }));
}
