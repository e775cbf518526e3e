#include "core/people/staff_firestore_service.h"

#include "cloud/document_backend.h"
#include "cloud/firestore.h"

#include "support/app_test_device.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using lumora::test::await;

// A cloud that cannot be reached: every request fails.
class UnreachableBackend : public cloud::DocumentBackend {
 public:
  QCoro::Task<cloud::ReadResult> get(QString, cloud::Source, cloud::TransactionState*) override {
    throw cloud::CloudException("unavailable", "offline");
    co_return {};
  }
  QCoro::Task<cloud::QueryResult> query(cloud::QuerySpec, cloud::Source) override {
    throw cloud::CloudException("unavailable", "offline");
    co_return {};
  }
  QCoro::Task<> commit(std::vector<cloud::Write>, cloud::TransactionState*) override {
    throw cloud::CloudException("unavailable", "offline");
    co_return;
  }
  QCoro::Task<> beginTransaction(cloud::TransactionState&) override { co_return; }
  QCoro::Task<> rollback(cloud::TransactionState&) override { co_return; }
};

class StaffFirestoreServiceTest : public lumora::test::AppTestDevice {
 protected:
  void addStaff(const QString& id, cloud::Map doc) {
    await(cloudApp->firestore().doc(QStringLiteral("schools/school_001/staff/") + id).set(doc));
  }
  static QStringList names(const QList<StaffProfile>& staff) {
    QStringList out;
    for (const StaffProfile& s : staff) out << s.name;
    return out;
  }
  StaffFirestoreService& service() { return read(staffFirestoreServiceProvider); }
};

TEST_F(StaffFirestoreServiceTest, TeachersByNameWithTheirSubjects) {
  addStaff("t1", {{"name", "ravi"}, {"type", "teacher"}, {"subject", "Maths"}});
  addStaff("t2", {{"name", "Asha"}});                        // no kind: a teacher
  addStaff("t3", {{"name", "Meena"}, {"type", "Teacher"}});  // a kind this program does not know
  addStaff("o1", {{"name", "Babu"}, {"type", "accountant"}});
  addStaff("p1", {{"name", "Zoya"}, {"type", "principal"}});
  addStaff("x1", {{"name", 42}, {"type", "teacher"}});  // does not read: left out
  const QList<StaffProfile> teachers = await(service().fetchTeachers("school_001"));
  EXPECT_EQ(names(teachers), (QStringList{"Asha", "Meena", "ravi"}));
  EXPECT_EQ(teachers[2].id, "t1");
  EXPECT_EQ(teachers[2].subject, std::optional<QString>("Maths"));
  EXPECT_EQ(teachers[0].subject, std::nullopt);
}

TEST_F(StaffFirestoreServiceTest, AFailedReadGivesTheCachedList) {
  addStaff("t1", {{"name", "Ravi"}, {"subject", "Hindi"}});
  addStaff("o1", {{"name", "Babu"}, {"type", "peon"}});
  const QList<StaffProfile> online = await(service().fetchTeachers("school_001"));
  ASSERT_EQ(names(online), QStringList{"Ravi"});

  cloud::Firestore unreachable(std::make_unique<UnreachableBackend>());
  StaffFirestoreService offline(unreachable);
  EXPECT_EQ(await(offline.fetchTeachers("school_001")), online);
  // Another school has no cache yet.
  EXPECT_TRUE(await(offline.fetchTeachers("school_002")).isEmpty());
  // A school id that would reach another path is refused.
  for (const char* bad : {"", "school_001/staff/t1", ".."}) {
    EXPECT_THROW(await(service().fetchTeachers(bad)), std::invalid_argument) << bad;
  }
}

TEST_F(StaffFirestoreServiceTest, LeavesReadLeniently) {
  kit::ScopedFakeClock fake;
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 12, 10).toUtcMicros());
  const StaffLeave bare = StaffLeave::fromFirestore({});
  EXPECT_EQ(bare.staffName, "");
  EXPECT_EQ(bare.fromDate, kit::LocalDateTime(2026, 3, 12, 10));
  EXPECT_EQ(bare.toDate, kit::LocalDateTime(2026, 3, 12, 10));
  EXPECT_EQ(bare.status, LeaveStatus::pending);
  for (const char* status : {"cancelled", "Approved"}) {
    EXPECT_EQ(StaffLeave::fromFirestore({{"status", status}}).status, LeaveStatus::pending) << status;
  }
  EXPECT_EQ(StaffLeave::fromFirestore({{"status", "approved"}}).status, LeaveStatus::approved);
  EXPECT_EQ(StaffLeave::fromFirestore({{"status", "rejected"}}).status, LeaveStatus::rejected);
}

}  // namespace
