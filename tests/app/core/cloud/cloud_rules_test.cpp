#include "core/admin/server/embedded_admin_callables.h"
#include "core/cloud/cloud_rule_table.h"
#include "core/functions/embedded_callables.h"

#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include "cloud/cloud_exception.h"
#include "cloud/embedded/embedded_identity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <map>

namespace cloud_rules_test {

using lumora::test::await;

// The callers of the matrix: each role in school sA (run by NGO n1), two of school sB, a signed-up
// public user and nobody.
enum Who { SA, NG, PA, XA, TA, PR, ST, PU, PB, TB, NO };
const std::map<Who, const char*> kNames{{SA, "super admin"}, {NG, "NGO admin"},     {PA, "principal A"},
                                        {XA, "teacher admin A"}, {TA, "teacher A"}, {PR, "parent A"},
                                        {ST, "student A"},   {PU, "public user"},   {PB, "principal B"},
                                        {TB, "teacher B"},   {NO, "signed out"}};
const QList<Who> kEveryone{SA, NG, PA, XA, TA, PR, ST, PU, PB, TB, NO};

enum Op { Get, List, Create, Update, Delete };
const char* const kOps[] = {"get", "list", "create", "update", "delete"};

QSet<Who> whoOf(std::initializer_list<Who> w) {
  return QSet<Who>(w.begin(), w.end());
}

// A document of the matrix: where it is, and who may do each operation on it.
struct Case {
  QString path;  // a stored document, in school sA where the path has a school
  QSet<Who> get, list, create, update, remove;
};

const QSet<Who> kAdminsA = whoOf({SA, PA});
const QSet<Who> kReadersA = whoOf({SA, NG, PA, XA, TA});
const QSet<Who> kStaffA = whoOf({SA, PA, XA, TA});
const QSet<Who> kNone;
const QSet<Who> kNgoKeepers = whoOf({SA, NG});
const QSet<Who> kAll = QSet<Who>(kEveryone.begin(), kEveryone.end());

// Records of school sA that its staff keep: read by staff, NGO and super admin, written by staff.
Case staffRecords(const QString& path, QSet<Who> moreReaders = {}) {
  return {path, kReadersA + moreReaders, kReadersA + moreReaders, kStaffA, kStaffA, kStaffA};
}

const std::vector<Case>& cases() {
  static const std::vector<Case> table{
      // Super administrators and the school's NGO read; staff of the other school, parents, students,
      // public users and nobody do not.
      {"schools/sA/students/stuA", kReadersA + whoOf({PR, ST}), kReadersA + whoOf({PR, ST}), kStaffA, kStaffA, kStaffA},
      staffRecords("schools/sA/student_code_counters/c1"),
      staffRecords("schools/sA/parents/parA", whoOf({PR})),
      staffRecords("schools/sA/staff/tchA"),
      staffRecords("schools/sA/staff_attendance/d1"),
      staffRecords("schools/sA/staff_leaves/l1"),
      {"schools/sA/salary_structures/s1", kAdminsA, kAdminsA, kAdminsA, kAdminsA, kAdminsA},
      {"schools/sA/salary_slips/slipTA", kAdminsA + whoOf({TA}), kAdminsA + whoOf({TA}), kAdminsA, kAdminsA,
       kAdminsA},
      staffRecords("schools/sA/exams/e1", whoOf({PR, ST})),
      // A parent or student gets their child's marks; no list of the marks can prove it holds only theirs.
      {"schools/sA/exams/e1/marks/stuA", kReadersA + whoOf({PR, ST}), kReadersA, kStaffA, kStaffA, kStaffA},
      {"schools/sA/face_profiles/stuA", kReadersA, kReadersA, kReadersA, kReadersA, kReadersA},
      staffRecords("schools/sA/attendance/2026-12-01"),
      staffRecords("schools/sA/hostels/h1"),
      staffRecords("schools/sA/hostel_attendance/h1"),
      staffRecords("schools/sA/library_transactions/t1"),
      staffRecords("schools/sA/marks/m1"),
      staffRecords("schools/sA/homework/w1", whoOf({PR, ST})),
      staffRecords("schools/sA/timetable/t1", whoOf({PR, ST})),
      staffRecords("schools/sA/fees_local/f1"),
      staffRecords("schools/sA/quiz/q1", whoOf({PR, ST})),
      staffRecords("schools/sA/quiz_results/q1"),
      // Lent permissions: the school's administrators and NGO; the holder sees their own grant.
      {"schools/sA/temporary_access/g1", whoOf({SA, NG, PA, XA, TA}), whoOf({SA, NG, PA, XA, TA}), whoOf({SA}),
       whoOf({SA, NG, PA, XA}), kNone},
      {"schools/sA/custom_roles/r1", kStaffA, kStaffA, kAdminsA, kAdminsA, kAdminsA},
      // The campus office: the canteen is kept by the principal and administrators, a family reads its own
      // wallet and purchases; the vault is the principal's; anyone of the school reports lost and found.
      {"schools/sA/canteen_menu/m1", kReadersA + whoOf({PR, ST}), kReadersA + whoOf({PR, ST}), whoOf({SA, NG, PA}),
       whoOf({SA, NG, PA}), whoOf({SA, NG, PA})},
      {"schools/sA/canteen_wallets/stuA", whoOf({SA, NG, PA, PR, ST}), whoOf({SA, NG, PA}), whoOf({SA, NG, PA}),
       whoOf({SA, NG, PA}), kAdminsA},
      {"schools/sA/canteen_transactions/t1", whoOf({SA, NG, PA, PR, ST}), whoOf({SA, NG, PA, PR, ST}),
       whoOf({SA, NG, PA}), kNone, kNone},
      {"schools/sA/campus_alerts/a1", kReadersA, kReadersA, whoOf({SA, NG, PA}), whoOf({SA, NG, PA}), kAdminsA},
      {"schools/sA/document_vault/d1", whoOf({SA, NG, PA}), whoOf({SA, NG, PA}), whoOf({SA, NG, PA}),
       whoOf({SA, NG, PA}), kAdminsA},
      {"schools/sA/lost_found/r1", kReadersA + whoOf({PR, ST}), kReadersA + whoOf({PR, ST}),
       kReadersA + whoOf({PR, ST}), whoOf({SA, NG, PA}), whoOf({SA, NG, PA})},
      {"school_backups/b1", kAdminsA + whoOf({NG}), kAdminsA + whoOf({NG}), kNone, kNone, kNone},
      {"ngos/n1/csr_projects/p1", whoOf({SA, NG}), whoOf({SA, NG}), whoOf({SA, NG}), whoOf({SA, NG}), whoOf({SA})},
      // The group link: every member reads it; a teacher may not change it.
      {"schools/sA/school_config/contact", kReadersA + whoOf({PR, ST}), kReadersA + whoOf({PR, ST}),
       whoOf({SA, NG, PA, XA}), whoOf({SA, NG, PA, XA}), whoOf({SA, NG, PA, XA})},
      {"audit_logs/log1", whoOf({SA, PA, XA}), whoOf({SA, PA, XA}), whoOf({SA}), kNone, kNone},
      {"admin_requests/r1", whoOf({SA, PA, XA}), whoOf({SA, PA, XA}), whoOf({SA}), whoOf({SA, PA, XA}), kNone},
      {"role_transfers/t1", whoOf({SA}), whoOf({SA}), whoOf({SA, NG}), kNone, kNone},
      {"meta/school_counter", whoOf({SA}), whoOf({SA}), whoOf({SA}), whoOf({SA}), kNone},
      {"website_config/main", kAll, kAll, whoOf({SA}), whoOf({SA}), whoOf({SA})},
      {"app_config/latest", kAll, kAll, whoOf({SA}), whoOf({SA}), whoOf({SA})},
      {"udise_directory/u1", kAll, kAll, whoOf({SA}), whoOf({SA}), whoOf({SA})},
      // An NGO's money: its administrator and the super administrator; only the latter deletes a record
      // of money received or spent.
      {"ngos/n1/donations/d1", kNgoKeepers, kNgoKeepers, kNgoKeepers, kNgoKeepers, whoOf({SA})},
      {"ngos/n1/campaigns/c1", kAll, kAll, kNgoKeepers, kNgoKeepers, kNgoKeepers},
      {"ngos/n1/csr_donations/c1", kNgoKeepers, kNgoKeepers, kNgoKeepers, kNgoKeepers, whoOf({SA})},
      // What the NGO's public pages show: anyone reads the expenses and the donations' public records.
      {"ngos/n1/utilization/u1", kAll, kAll, kNgoKeepers, kNgoKeepers, whoOf({SA})},
      {"ngos/n1/public_donations/d1", kAll, kAll, kNgoKeepers, kNgoKeepers, whoOf({SA})},
      // Document templates: the staff make documents from them, the administrators design them; the
      // families read the branding images their documents show.
      {"schools/sA/document_templates/t1", kReadersA, kReadersA, whoOf({SA, NG, PA, XA}), whoOf({SA, NG, PA, XA}),
       whoOf({SA, NG, PA, XA})},
      {"schools/sA/branding/assets", kReadersA + whoOf({PR, ST}), kReadersA + whoOf({PR, ST}),
       whoOf({SA, NG, PA, XA}), whoOf({SA, NG, PA, XA}), whoOf({SA, NG, PA, XA})},
      {"ngos/n1", kNgoKeepers, whoOf({SA}), whoOf({SA}), kNgoKeepers, whoOf({SA})},
  };
  return table;
}

QString describe(Who who, Op op, const QString& path) {
  return QStringLiteral("%1 %2 %3").arg(QLatin1String(kNames.at(who)), QLatin1String(kOps[op]), path);
}

class CloudRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEmbeddedCallables(*cloud);
    await(server().doc("schools/sA").set({{"name", "Alpha"}, {"active", true}, {"ngoId", "n1"}}));
    await(server().doc("schools/sB").set({{"name", "Beta"}, {"active", true}}));
    await(server().doc("schools/sC").set({{"name", "Closed"}, {"active", false}}));
    uids[SA] = add("sa", "superAdmin", "hq");
    uids[NG] = add("ng", "ngoAdmin", "", {{"ngoId", "n1"}});
    uids[PA] = add("pa", "principal", "sA");
    uids[XA] = add("xa", "teacherAdmin", "sA");
    uids[TA] = add("ta", "teacher", "sA");
    uids[PR] = add("pr", "parent", "sA", {{"linkedStudentIds", cloud::Array{"stuA"}}});
    uids[ST] = add("st", "student", "sA", {{"linkedStudentIds", cloud::Array{"stuA"}}});
    uids[PB] = add("pb", "principal", "sB");
    uids[TB] = add("tb", "teacher", "sB");
    await(server().doc("schools/sA/staff/tchA").set(seed("schools/sA/staff/tchA")));
    // A signed-up public user: a login and a profile, no claims.
    uids[PU] = await(cloud->identityAdmin()->createAccount("pu@mail.in", "secret1"));
    await(server().doc("users/" + uids[PU]).set({{"name", "Pub"}, {"role", "publicUser"}, {"status", "approved"}}));
  }

  cloud::Firestore& server() { return cloud->serverFirestore(); }

  QString add(const QString& name, const QString& role, const QString& school, cloud::Map extra = {}) {
    const QString email = name + "@school.in";
    const QString uid = await(cloud->identityAdmin()->createAccount(email, "secret1"));
    cloud::Map doc{{"name", name}, {"email", email}, {"role", role}, {"status", "approved"}};
    if (!school.isEmpty()) doc.insert("schoolId", school);
    for (const auto& [k, v] : extra) doc.insert(k, v);
    await(server().doc("users/" + uid).set(doc));
    cloud->identityAdmin()->setCustomClaims(uid, claimsForProfile(doc));
    return uid;
  }

  void enter(Who who) {
    if (cloud->auth().currentUser()) cloud->auth().signOut();
    if (who == NO) return;
    await(cloud->auth().signInWithEmailAndPassword(QString::fromLatin1(emailOf(who)), "secret1"));
  }
  static QByteArray emailOf(Who who) {
    static const std::map<Who, const char*> emails{{SA, "sa@school.in"}, {NG, "ng@school.in"}, {PA, "pa@school.in"},
                                                   {XA, "xa@school.in"}, {TA, "ta@school.in"}, {PR, "pr@school.in"},
                                                   {ST, "st@school.in"}, {PU, "pu@mail.in"},   {PB, "pb@school.in"},
                                                   {TB, "tb@school.in"}};
    return emails.at(who);
  }

  // The stored document of a case, naming the people the own-record rules look for.
  cloud::Map seed(const QString& path) {
    cloud::Map doc{{"title", "stored"}};
    if (path.endsWith("/students/stuA")) doc.insert("linkedUserUid", uids[ST]);
    if (path.endsWith("/parents/parA")) doc.insert("linkedUserUid", uids[PR]);
    if (path.endsWith("/staff/tchA")) doc.insert("linkedUserUid", uids[TA]);
    if (path.endsWith("/salary_slips/slipTA")) doc.insert("staffId", "tchA");
    if (path.endsWith("/temporary_access/g1")) doc.insert("targetUid", uids[TA]);
    if (path.endsWith("/canteen_transactions/t1")) doc.insert("studentId", "stuA");
    if (path.startsWith("school_backups/")) doc.insert("schoolId", "sA");
    if (path.startsWith("audit_logs/")) {
      doc.insert("actorUid", uids[PA]);
      doc.insert("schoolId", "sA");
    }
    if (path.startsWith("admin_requests/")) {
      doc.insert("requestedByUid", uids[PA]);
      doc.insert("schoolId", "sA");
    }
    return doc;
  }

  // Whether the operation was carried out; a refusal must be a permission error.
  bool attempt(Op op, const QString& path) {
    cloud::Firestore& db = cloud->firestore();
    const QString parent = path.section('/', 0, -2);
    try {
      switch (op) {
        case Get: await(db.doc(path).get()); break;
        case List: await(db.collection(parent).get()); break;
        case Create: await(db.doc(parent + "/fresh").set({{"title", "new"}})); break;
        case Update: await(db.doc(path).update({{"title", "changed"}})); break;
        case Delete: await(db.doc(path).remove()); break;
      }
    } catch (const cloud::CloudException& e) {
      EXPECT_EQ(e.code(), "permission-denied") << e.message().toStdString();
      return false;
    }
    return true;
  }

  std::shared_ptr<cloud::CloudApp> cloud = lumora::test::makeEmbeddedCloud();
  std::map<Who, QString> uids;
};

// Every caller against every collection and operation: what the matrix allows is carried out, and
// what it refuses is refused with a permission error and leaves the stored documents as they were.
TEST_F(CloudRulesTest, EveryCallerGetsExactlyWhatTheirClaimsAllow) {
  for (Who who : kEveryone) {
    enter(who);
    for (const Case& c : cases()) {
      const QString parent = c.path.section('/', 0, -2);
      bool changed = true;
      for (Op op : {Get, List, Create, Update, Delete}) {
        // Each operation meets the stored documents as seeded: a change carried out is undone.
        if (changed) {
          await(server().doc(c.path).set(seed(c.path)));
          await(server().doc("schools/sA/staff/tchA").set(seed("schools/sA/staff/tchA")));
          await(server().doc(parent + "/fresh").remove());
        }
        const QSet<Who>& allowed =
            op == Get ? c.get : op == List ? c.list : op == Create ? c.create : op == Update ? c.update : c.remove;
        const bool done = attempt(op, c.path);
        changed = done && op != Get && op != List;
        EXPECT_EQ(done, allowed.contains(who)) << describe(who, op, c.path).toStdString();
        if (!done && op != Get && op != List) {
          EXPECT_EQ(await(server().doc(c.path).get()).data(), seed(c.path)) << describe(who, op, c.path).toStdString();
          EXPECT_FALSE(await(server().doc(parent + "/fresh").get()).exists()) << describe(who, op, c.path).toStdString();
        }
      }
    }
  }
}

// The other school's copy of every school record is refused to the staff of sA, and the reverse.
TEST_F(CloudRulesTest, NoStaffReachesAnotherSchool) {
  for (const CollectionRule& rule : CloudRuleTable::documents()) {
    if (!rule.path.startsWith("schools/{schoolId}/")) continue;
    QString path = rule.path;
    path.replace("{schoolId}", "sB");
    path.replace(QRegularExpression("\\{[a-zA-Z]+\\}"), "x1");
    await(server().doc(path).set({{"title", "stored"}}));
    for (Who who : {PA, XA, TA, PR, ST}) {
      enter(who);
      for (Op op : {Get, List, Update, Delete}) {
        EXPECT_FALSE(attempt(op, path)) << describe(who, op, path).toStdString();
      }
    }
  }
}

// Another NGO's records are refused to this NGO's administrator; the lookup by receipt number across
// NGOs is the NGO administrators' and the super administrator's, and still gives nobody a donation they
// could not read where it lies.
TEST_F(CloudRulesTest, NgoRecordsStayWithTheirNgo) {
  for (const char* path : {"ngos/n2/donations/d1", "ngos/n2/csr_donations/c1", "ngos/n2/branding/assets"}) {
    await(server().doc(path).set({{"title", "stored"}}));
    enter(NG);
    for (Op op : {Get, List, Create, Update, Delete}) EXPECT_FALSE(attempt(op, path)) << describe(NG, op, path).toStdString();
  }
  // What another NGO publishes this NGO's administrator reads like anyone, and changes no more than anyone.
  for (const char* path : {"ngos/n2/utilization/u1", "ngos/n2/public_donations/d1", "ngos/n2/campaigns/c1"}) {
    await(server().doc(path).set({{"title", "stored"}}));
    enter(NG);
    for (Op op : {Create, Update, Delete}) EXPECT_FALSE(attempt(op, path)) << describe(NG, op, path).toStdString();
  }
  await(server().doc("ngos/n1/donations/d1").set({{"receiptNumber", "DON-2026-000001"}}));
  const auto lookup = [this](const char* receipt) {
    return await(cloud->firestore().collectionGroup("donations").whereEqualTo("receiptNumber", receipt).get()).size();
  };
  for (Who who : {SA, NG}) {
    enter(who);
    EXPECT_EQ(lookup("DON-2026-000001"), 1) << kNames.at(who);
  }
  await(server().doc("ngos/n2/donations/d2").set({{"receiptNumber", "DON-2026-000002"}}));
  enter(NG);
  EXPECT_THROW(lookup("DON-2026-000002"), cloud::CloudException);
  for (Who who : {PA, TA, PR, PU, NO}) {
    enter(who);
    try {
      lookup("DON-2026-000001");
      ADD_FAILURE() << kNames.at(who) << " looked a donation up by its receipt";
    } catch (const cloud::CloudException& e) {
      EXPECT_EQ(e.code(), "permission-denied");
    }
  }
  // Groups without a rule of their own stay the server's.
  enter(SA);
  EXPECT_THROW(await(cloud->firestore().collectionGroup("students").get()), cloud::CloudException);
}

// Signed out, the public school finder lists the public fields of the active schools and nothing else;
// every profile and every school record stays hidden.
TEST_F(CloudRulesTest, SignedOutSeesOnlyWhatThePublicScreensNeed) {
  await(server().doc("schools/sA").set({{"principalMobile", "9800000001"}, {"principalEmail", "p@a.in"}},
                                       cloud::SetOptions::merged()));
  enter(NO);
  const cloud::QuerySnapshot listed =
      await(cloud->firestore().collection("public_schools").whereEqualTo("active", true).get());
  ASSERT_EQ(listed.size(), 2);
  for (const cloud::DocumentSnapshot& school : listed.docs()) {
    EXPECT_FALSE(school.data().contains("principalMobile") || school.data().contains("principalEmail"));
  }
  EXPECT_EQ(listed.docs().front().data().value("name").toString(), "Alpha");
  for (const char* path : {"schools/sA", "schools/sC", "public_schools/sC"}) {
    EXPECT_FALSE(attempt(Get, path)) << path;
    EXPECT_FALSE(attempt(List, path)) << path;  // the unfiltered list holds the closed school
  }
  try {
    await(cloud->firestore().doc("public_schools/sA").set({{"name", "Forged"}}, cloud::SetOptions::merged()));
    ADD_FAILURE() << "a signed-out write to a public school was carried out";
  } catch (const cloud::CloudException& e) {
    EXPECT_EQ(e.code(), "permission-denied");
  }
  // The projection follows the school's record: a change shows at once, a removal removes it.
  await(server().doc("schools/sA").update({{"name", "Alpha Vidyalaya"}}));
  EXPECT_EQ(await(cloud->firestore().doc("public_schools/sA").get()).data().value("name").toString(),
            "Alpha Vidyalaya");
  await(server().doc("schools/sB").remove());
  EXPECT_EQ(await(cloud->firestore().collection("public_schools").whereEqualTo("active", true).get()).size(), 1);
  EXPECT_FALSE(attempt(Get, "users/" + uids[PA]));
  EXPECT_FALSE(attempt(List, "users/" + uids[PA]));
  try {
    await(cloud->firestore().doc("users/" + uids[PA]).set({{"role", "teacherAdmin"}}, cloud::SetOptions::merged()));
    ADD_FAILURE() << "a signed-out write to a profile was carried out";
  } catch (const cloud::CloudException& e) {
    EXPECT_EQ(e.code(), "permission-denied");
  }
  EXPECT_EQ(await(server().doc("users/" + uids[PA]).get()).data().value("role").toString(), "principal");
}

// Profiles: the owner reads their own, the administrators the people they reach; a student does not
// list every user.
TEST_F(CloudRulesTest, ProfilesAreReadByTheirOwnerAndWhoManagesThem) {
  struct Row {
    Who who;
    Who target;
    bool allowed;
  } rows[] = {{TA, TA, true}, {TA, PA, false}, {ST, TA, false}, {PR, ST, false}, {PA, TA, true},
              {PB, TA, true}, {SA, TB, true},  {PU, PU, true},  {PU, TA, false}, {NO, TA, false}};
  for (const Row& r : rows) {
    enter(r.who);
    EXPECT_EQ(attempt(Get, "users/" + uids[r.target]), r.allowed)
        << kNames.at(r.who) << " reads " << kNames.at(r.target);
  }
  for (Who who : {ST, TA, PR, PU, NO, PB}) {
    enter(who);
    EXPECT_FALSE(attempt(List, "users/" + uids[TA])) << kNames.at(who) << " lists every user";
  }
  enter(PA);
  EXPECT_EQ(await(cloud->firestore().collection("users").whereEqualTo("schoolId", "sA").get()).size(), 5);
}

// Stored files: the school's photos to its staff (and a parent of the school), exam papers to its
// staff; nobody else reads or overwrites them.
TEST_F(CloudRulesTest, StoredFilesFollowTheSchool) {
  const QStringList paths{"schools/sA/student_photos/stuA.jpg", "schools/sA/staff_photos/tchA.jpg",
                          "schools/sA/exams/e1/question_papers/p.pdf", "schools/sA/branding/logo.jpg",
                          "schools/sA/templates/t1/background.jpg", "schools/sA/branding_assets/logo.png"};
  struct Row {
    QString path;
    QSet<Who> read, write;
  };
  const std::vector<Row> rows{
      {paths[0], kReadersA + whoOf({PR, ST}), kStaffA},
      {paths[1], kReadersA, kStaffA},
      {paths[2], kReadersA, kStaffA},
      {paths[3], kAll, kAdminsA},
      {paths[4], kReadersA, whoOf({SA, NG, PA, XA})},
      {paths[5], kAll, whoOf({SA, PA, XA})},
  };
  for (const Row& r : rows) {
    for (Who who : kEveryone) {
      enter(SA);
      await(cloud->storage().putBytes(r.path, "old", "image/jpeg"));
      enter(who);
      bool read = true;
      try {
        await(cloud->storage().getBytes(r.path));
      } catch (const cloud::CloudException& e) {
        EXPECT_EQ(e.code(), "permission-denied");
        read = false;
      }
      EXPECT_EQ(read, r.read.contains(who)) << describe(who, Get, r.path).toStdString();
      bool written = true;
      try {
        await(cloud->storage().putBytes(r.path, "new", "image/jpeg"));
      } catch (const cloud::CloudException& e) {
        EXPECT_EQ(e.code(), "permission-denied");
        written = false;
      }
      EXPECT_EQ(written, r.write.contains(who)) << describe(who, Update, r.path).toStdString();
    }
  }
  enter(TA);
  EXPECT_THROW(await(cloud->storage().putBytes("elsewhere/file.bin", "x")), cloud::CloudException);
}

// The string literals of the program's cloud code that name a collection or a stored file's folder.
QSet<QString> namedCollections() {
  const QString root = qEnvironmentVariable("LUMORA_TEST_SOURCE_DIR");
  QSet<QString> names;
  static const QRegularExpression call(
      R"re((?:collection|doc|pathIn)\(\s*(?:QStringLiteral\(|QLatin1String\()?"([A-Za-z0-9_/%]+)")re");
  static const QRegularExpression constant(
      R"re(k\w*(?:Collection|Path)\w*(?:\[\])?\s*=\s*(?:QStringLiteral\()?"([A-Za-z0-9_/]+)")re");
  // A path from the root anywhere, and a piece of one joined to an id ("/students/", "attendance/").
  static const QRegularExpression rooted(R"re("((?:schools|users)/[^"\s]*)")re");
  static const QRegularExpression joined(
      R"re(\+\s*(?:QStringLiteral\(|QLatin1String\()?"(/[a-z_]+/?)"|"([a-z_]+/)"\)?\s*\+)re");
  for (const QString& area : {QStringLiteral("app"), QStringLiteral("cloud")}) {
    QDirIterator it(root + "/" + area, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(f.readAll());
      // The files that reach documents or stored files; route texts elsewhere look like paths too.
      const bool cloudCode = text.contains(".collection(") || text.contains(".doc(") || text.contains("kCollection") ||
                             text.contains("uploadWithPolicy(") || text.contains("checkedPath(") ||
                             text.contains("_upload(");
      if (!cloudCode || f.fileName().contains("cloud_rule_table")) continue;
      auto take = [&](const QString& literal) {
        const QStringList parts = literal.split('/', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts.size(); ++i) {
          static const QRegularExpression name(R"re(^[A-Za-z_][A-Za-z0-9_]*$)re");
          if (!name.match(parts[i]).hasMatch()) continue;
          // Even positions of a path from the root are collections; a lone "/name" is one too.
          if (literal.startsWith('/') || literal.endsWith('/') || i % 2 == 0) names.insert(parts[i]);
        }
      };
      for (const auto& re : {call, constant, rooted, joined}) {
        auto m = re.globalMatch(text);
        while (m.hasNext()) {
          const QRegularExpressionMatch found = m.next();
          take(found.captured(1).isEmpty() ? found.captured(2) : found.captured(1));
        }
      }
    }
  }
  return names;
}

// Every later collection comes with its rules: a name the code uses and the table does not rule fails.
TEST(CloudRuleTableTest, EveryCollectionTheCodeNamesHasItsRules) {
  const QSet<QString> named = namedCollections();
  ASSERT_TRUE(named.contains("students") && named.contains("users") && named.contains("salary_slips") &&
              named.contains("student_photos"))
      << "the scan of the sources found too little";
  QStringList ruled = CloudRuleTable::collectionNames() + CloudRuleTable::storageFolderNames();
  for (const QString& name : named) {
    EXPECT_TRUE(ruled.contains(name)) << "no rule for the collection \"" << name.toStdString() << "\"";
  }
}

// The deployed rules files are the table's: a change of either without the other fails here.
TEST(CloudRuleTableTest, TheDeployedRulesFilesAreMadeFromTheTable) {
  const QString root = qEnvironmentVariable("LUMORA_TEST_SOURCE_DIR");
  const std::pair<QString, QString> files[] = {
      {root + "/app/core/cloud/deployed_rules/firestore.rules", CloudRuleTable::documentRulesFile()},
      {root + "/app/core/cloud/deployed_rules/storage.rules", CloudRuleTable::storageRulesFile()}};
  for (const auto& [path, made] : files) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString stored = QString::fromUtf8(f.readAll());
    if (stored != made && qEnvironmentVariableIsSet("LUMORA_WRITE_RULES")) {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(made.toUtf8());
      continue;
    }
    EXPECT_EQ(stored, made) << path.toStdString()
                            << " differs from the rule table; run this test with LUMORA_WRITE_RULES=1 to remake it";
  }
}

}  // namespace cloud_rules_test
