/*
 * Checks how lesson packages are listed, both straight from the DAO and through the provider that
 * caches a listing per school. Rows go in as raw SQL through addRow and come back as entries,
 * which ids reduces to their order. The container is given the test's own AppDatabase, so the
 * inserts and the code under test meet in one database.
 */
#include "core/database/sqlite/app_database.h"
#include "core/database/sqlite/sql_rows.h"
#include "core/offline/dao/lesson_package_dao.h"
#include "kit/provider.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using lumora::test::await;

class LessonPackageDaoTest : public ::testing::Test {
 protected:
  kit::sql::Database& db() { return *await(m_holder->database()); }
  // Writes a row as a download manager would; nothing in the program itself writes the table.
  void addRow(const QString& id, const QString& school, const QString& createdAt, const QVariantMap& extra = {}) {
    QVariantMap row{{"id", id},
                    {"school_id", school},
                    {"package_id", "pkg-" + id},
                    {"url", "https://example.org/" + id},
                    {"local_path", "/packages/" + id},
                    {"created_at", createdAt},
                    {"updated_at", createdAt}};
    // QVariantMap::insert replaces the value of an existing key, so extra can override a base
    // column as well as add one. Columns named in neither are left to the table's defaults.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) row.insert(it.key(), it.value());
    // One list feeds both the statement and its values, which keeps column names and bound values
    // in step.
    const QStringList columns = row.keys();
    db().exec(sql_rows::insertStatement("lesson_package_queue", columns), sql_rows::valuesOf(row, columns));
  }
  static QStringList ids(const QList<LessonPackageEntry>& entries) {
    QStringList out;
    for (const LessonPackageEntry& e : entries) out << e.id;
    return out;
  }

  // Declaration order matters: the container's override needs the holder, and m_dao is a reference
  // obtained from the container.
  std::shared_ptr<AppDatabase> m_holder =
      std::make_shared<AppDatabase>(lumora::test::freshDir("lesson-packages") + "/tessaro.db");
  kit::ProviderContainer m_container{{appDatabaseProvider.overrideWithValue(m_holder)}};
  LessonPackageDao& m_dao = m_container.read(lessonPackageDaoProvider);
};

TEST_F(LessonPackageDaoTest, ListsOneSchoolOrEverySchoolNewestFirst) {
  EXPECT_TRUE(await(m_dao.all()).isEmpty());
  EXPECT_TRUE(await(m_dao.all(QString("s1"))).isEmpty());
  addRow("old", "s1", "2026-03-01T08:00:00.000");
  addRow("new", "s1", "2026-03-04T08:00:00.000");
  // Dated between the two s1 rows, so the full listing must interleave schools: 4 March, 2 March,
  // 1 March.
  addRow("other", "s2", "2026-03-02T08:00:00.000", {{"status", "completed"}, {"title", "Maths"}});
  EXPECT_EQ(ids(await(m_dao.all(QString("s1")))), QStringList({"new", "old"}));
  EXPECT_EQ(ids(await(m_dao.all())), QStringList({"new", "other", "old"}));
  EXPECT_TRUE(await(m_dao.all(QString("s3"))).isEmpty());
  const QList<LessonPackageEntry> s2 = await(m_dao.all(QString("s2")));
  ASSERT_EQ(s2.size(), 1);
  EXPECT_EQ(s2[0].status, LessonPackageStatus::completed);
  EXPECT_EQ(s2[0].title, "Maths");
  // The table's defaults.
  EXPECT_EQ(s2[0].totalBytes, 0);
  EXPECT_EQ(s2[0].retryCount, 0);
}

TEST_F(LessonPackageDaoTest, OneUnreadableCreationTimeFailsTheListingAndTheProviderKeepsEachSchoolsOutcome) {
  // An unreadable completed_at reads as absent, whereas an unreadable created_at, as in the next
  // row, makes the whole listing throw.
  addRow("good", "s1", "2026-03-01T08:00:00.000", {{"completed_at", "not a date"}});
  EXPECT_EQ(await(m_dao.all(QString("s1")))[0].completedAt, std::nullopt);
  addRow("bad", "s2", "last tuesday");
  EXPECT_THROW(await(m_dao.all()), std::invalid_argument);

  auto& s1 = m_container.read(lessonPackageQueueProvider, std::optional<QString>("s1"));
  auto& s2 = m_container.read(lessonPackageQueueProvider, std::optional<QString>("s2"));
  // Both listings load asynchronously, so their states mean nothing until neither is loading.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !s1.state().isLoading() && !s2.state().isLoading(); }));
  EXPECT_EQ(ids(s1.state().valueOr({})), QStringList{"good"});
  // The exception ends up in the s2 state instead of reaching the reader, and s1 is unaffected.
  EXPECT_TRUE(s2.state().hasError());
  // Kept: a row added later shows only in a listing made anew.
  addRow("later", "s1", "2026-03-09T08:00:00.000");
  EXPECT_EQ(&m_container.read(lessonPackageQueueProvider, std::optional<QString>("s1")), &s1);
  EXPECT_EQ(ids(s1.state().valueOr({})), QStringList{"good"});
}

}  // namespace
