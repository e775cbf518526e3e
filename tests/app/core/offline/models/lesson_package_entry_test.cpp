/*
 * Checks how a lesson package row from SQLite becomes an entry. Each test starts from one valid
 * row and changes single columns, so a result can be traced to the column that was changed.
 * Decoding is lenient about status, null counts and the completion time, but throws when an
 * identifying column or a required time is missing or has the wrong type.
 */
#include "core/offline/models/lesson_package_entry.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <stdexcept>

namespace {

// A row as SQLite gives it back: texts as QString, whole numbers as qint64, NULL as an invalid QVariant.
QVariantMap packageRow(const QVariantMap& changes = {}) {
  QVariantMap row{{"id", "row-1"},
                  {"school_id", "s1"},
                  {"package_id", "class8-science"},
                  {"title", "Class 8 Science"},
                  {"url", "https://example.org/p.zip"},
                  {"local_path", "/tmp/p.zip"},
                  {"total_bytes", QVariant::fromValue<qint64>(2000)},
                  {"downloaded_bytes", QVariant::fromValue<qint64>(500)},
                  {"status", "downloading"},
                  {"retry_count", QVariant::fromValue<qint64>(2)},
                  {"last_error", QVariant()},
                  {"created_at", "2026-03-05T09:07:00.000"},
                  {"updated_at", "2026-03-05T09:08:00.000"},
                  {"completed_at", QVariant()}};
  // Inserting an existing key replaces its value, so a change overrides the default column and the
  // others stay valid.
  for (auto it = changes.cbegin(); it != changes.cend(); ++it) row.insert(it.key(), it.value());
  return row;
}

// An unknown, differently cased or null status reads as pending instead of failing the row;
// "Downloading" is such a case because codes are compared with their case.
TEST(LessonPackageEntryModel, StatusCodesDecodeWithPendingForAnythingElse) {
  const struct {
    QVariant stored;
    LessonPackageStatus status;
  } cases[] = {
      {"pending", LessonPackageStatus::pending},     {"downloading", LessonPackageStatus::downloading},
      {"paused", LessonPackageStatus::paused},       {"completed", LessonPackageStatus::completed},
      {"failed", LessonPackageStatus::failed},       {"unknown", LessonPackageStatus::pending},
      {"Downloading", LessonPackageStatus::pending}, {QVariant(), LessonPackageStatus::pending},
  };
  // Each value is decoded twice, directly and as part of a full row, to show that fromMap applies
  // the same fallback.
  for (const auto& c : cases) {
    EXPECT_EQ(lessonPackageStatusFromCode(c.stored), c.status) << c.stored.toString().toStdString();
    EXPECT_EQ(LessonPackageEntry::fromMap(packageRow({{"status", c.stored}})).status, c.status);
  }
  for (LessonPackageStatus s : {LessonPackageStatus::pending, LessonPackageStatus::downloading,
                                LessonPackageStatus::paused, LessonPackageStatus::completed,
                                LessonPackageStatus::failed}) {
    EXPECT_EQ(lessonPackageStatusFromCode(lessonPackageCode(s)), s);
  }
}

TEST(LessonPackageEntryModel, ReadsEveryColumnAndTreatsNullCountsAsZero) {
  const LessonPackageEntry e = LessonPackageEntry::fromMap(packageRow());
  EXPECT_EQ(e.id, "row-1");
  EXPECT_EQ(e.schoolId, "s1");
  EXPECT_EQ(e.packageId, "class8-science");
  EXPECT_EQ(e.title, "Class 8 Science");
  EXPECT_EQ(e.totalBytes, 2000);
  EXPECT_EQ(e.downloadedBytes, 500);
  EXPECT_EQ(e.retryCount, 2);
  EXPECT_EQ(e.lastError, std::nullopt);
  EXPECT_EQ(e.createdAt.toIso8601(), "2026-03-05T09:07:00.000");
  EXPECT_EQ(e.updatedAt.toIso8601(), "2026-03-05T09:08:00.000");
  EXPECT_EQ(e.completedAt, std::nullopt);

  // Null is accepted for the title and the counters, which become no value and zero. A value of
  // the wrong type in those columns is an error, as the refused cases in the next test show.
  const LessonPackageEntry nulls = LessonPackageEntry::fromMap(
      packageRow({{"title", QVariant()}, {"total_bytes", QVariant()}, {"downloaded_bytes", QVariant()},
                  {"retry_count", QVariant()}, {"status", QVariant()}}));
  EXPECT_EQ(nulls.title, std::nullopt);
  EXPECT_EQ(nulls.totalBytes, 0);
  EXPECT_EQ(nulls.downloadedBytes, 0);
  EXPECT_EQ(nulls.retryCount, 0);
  EXPECT_EQ(nulls.status, LessonPackageStatus::pending);
}

TEST(LessonPackageEntryModel, ACompletionTimeThatIsNoDateReadsAsNoneWhileABadCreationTimeFails) {
  EXPECT_EQ(LessonPackageEntry::fromMap(packageRow({{"completed_at", "yesterday"}})).completedAt, std::nullopt);
  // A space between date and time is accepted here, and the value is written back with a "T" and
  // milliseconds.
  EXPECT_EQ(LessonPackageEntry::fromMap(packageRow({{"completed_at", "2026-03-05 10:00:00"}})).completedAt->toIso8601(),
            "2026-03-05T10:00:00.000");

  // Types are not converted: the text "2000" is refused as a byte count although it spells a
  // number, and so is the real 1.5. Both required times must be present and parse, unlike
  // completed_at.
  const struct {
    const char* what;
    QVariantMap change;
  } refused[] = {
      {"created_at no date", {{"created_at", "yesterday"}}},
      {"updated_at no date", {{"updated_at", "soon"}}},
      {"created_at missing", {{"created_at", QVariant()}}},
      {"id missing", {{"id", QVariant()}}},
      {"url a number", {{"url", QVariant::fromValue<qint64>(7)}}},
      {"local_path missing", {{"local_path", QVariant()}}},
      {"total_bytes a text", {{"total_bytes", "2000"}}},
      {"downloaded_bytes a real", {{"downloaded_bytes", 1.5}}},
      {"title a number", {{"title", QVariant::fromValue<qint64>(3)}}},
  };
  for (const auto& c : refused) {
    EXPECT_THROW(LessonPackageEntry::fromMap(packageRow(c.change)), std::invalid_argument) << c.what;
  }
}

}  // namespace
