/*
 * Stores chapters through LocalRagService and checks both places they end up: an index that
 * answers searches at once, and rows in a SQLite full-text table. The rows are written by
 * background tasks, so a test waits until no kit::TaskScope has work running before it reads them,
 * while index searches need no wait. The fixture gives each test a database in a fresh directory.
 * The last test does without the fixture and uses a database whose opener throws, to show that the
 * index does not depend on the rows.
 */
#include "features/ai_teacher/data/local_rag_service.h"

#include "core/database/sqlite/app_database.h"
#include "core/logging/app_logger.h"
#include "kit/sqlite.h"
#include "kit/task_scope.h"

#include "support/log_capture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

using lumora::test::await;

// The chapter's id comes out as class, subject and name joined by slashes, for example
// Class_8/Science/Light. Two calls with the same name therefore describe the same chapter,
// whatever their material.
ChapterContent ragChapter(const QString& name, std::optional<QString> summary,
                          std::optional<QString> transcript = std::nullopt, QList<QuizQuestion> questions = {}) {
  return ChapterContent{.className = "Class_8",
                        .subject = "Science",
                        .chapterName = name,
                        .transcript = std::move(transcript),
                        .summary = std::move(summary),
                        .questions = std::move(questions)};
}

// The service holds on to the database by reference, so the database has to be there first and go
// last. SetUp, TearDown and the order of the two members all keep to that.
class LocalRagServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database = std::make_shared<AppDatabase>(lumora::test::freshDir("local-rag") + "/tessaro.db");
    service = std::make_unique<LocalRagService>(*database);
  }
  void TearDown() override {
    // Background writes still use the service and the database, so they must end before the
    // service is destroyed.
    settle();
    service.reset();
  }
  // The ASSERT returns from this helper only: after a timeout the calling test is marked as failed
  // but carries on with its next line.
  void settle() {
    ASSERT_TRUE(lumora::test::spinUntil([] { return kit::TaskScope::runningInAnyScope() == 0; }));
  }
  // (source, content) of the chapter's rows, in the order they were written.
  std::vector<QVariantList> rowsOf(const QString& chapterId) {
    kit::sql::Database* db = await(database->database());
    return db->rows("SELECT source, content FROM chapter_knowledge_fts WHERE chapter_id = ? ORDER BY rowid",
                    {chapterId});
  }

  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<LocalRagService> service;
};

TEST_F(LocalRagServiceTest, OverlappingPreparationsLeaveTheChapterOnceAndOtherChaptersAsTheyWere) {
  const ChapterContent light = ragChapter("Light", "Light travels in straight lines.", "Mirrors reflect light.",
                                          {QuizQuestion{.question = "What reflects light?", .options = {"A mirror"}}});
  const ChapterContent sound = ragChapter("Sound", "Sound needs a medium to travel.");
  service->preloadChapter(sound);
  service->preloadChapter(light);
  // The same chapter again with no wait between the two calls. If both writes cleared the old rows
  // first and then both inserted, Light would have six rows instead of three.
  service->preloadChapter(light);
  settle();
  const std::vector<QVariantList> expected{{"summary.txt", "Light travels in straight lines."},
                                           {"transcript.txt", "Mirrors reflect light."},
                                           {"questions.json", "What reflects light? A mirror"}};
  EXPECT_EQ(rowsOf(light.id()), expected);
  EXPECT_EQ(rowsOf(sound.id()).size(), 1u);

  // A later preparation replaces the chapter's rows with its new material.
  service->preloadChapter(ragChapter("Light", "Light bends when it enters water."));
  settle();
  // The new material has only a summary, so the old transcript and question rows must be gone too,
  // not just the summary row.
  EXPECT_EQ(rowsOf(light.id()), (std::vector<QVariantList>{{"summary.txt", "Light bends when it enters water."}}));
  EXPECT_EQ(rowsOf(sound.id()).size(), 1u);

  kit::sql::Database* db = await(database->database());
  EXPECT_EQ(db->scalar("SELECT chapter_id FROM chapter_knowledge_fts WHERE chapter_knowledge_fts MATCH 'medium'"),
            QVariant(sound.id()))
      << "the content is searchable as full text";
}

// The chapter's name and its summary both carry quotes and a DROP TABLE statement. Table x is
// there to be lost if either were pasted into the SQL instead of bound as a value.
TEST_F(LocalRagServiceTest, StoresTheMaterialAsTrimmedTextAndSkipsShortRows) {
  kit::sql::Database* db = await(database->database());
  db->execScript("CREATE TABLE x (a TEXT)");
  const QString hostile = "  Plants'); DROP TABLE x; --  ";
  // Length is judged after trimming: "short" and "Hi No", five characters each, get no row, while
  // "Why? Yes" with eight does. The last question has a correctIndex but no options, and is stored
  // as its question alone.
  service->preloadChapter(ragChapter("Plants'); DROP TABLE x; --", hostile, "  short  ",
                                     {QuizQuestion{.question = "Why?", .options = {"Yes"}},
                                      QuizQuestion{.question = "Hi", .options = {"No"}},
                                      QuizQuestion{.question = "Which part makes food?", .correctIndex = 2}}));
  settle();
  EXPECT_EQ(rowsOf("Class_8/Science/Plants'); DROP TABLE x; --"),
            (std::vector<QVariantList>{{"summary.txt", "Plants'); DROP TABLE x; --"},
                                       {"questions.json", "Why? Yes"},
                                       {"questions.json", "Which part makes food?"}}));
  EXPECT_TRUE(db->scalar("SELECT name FROM sqlite_master WHERE name = 'x'")) << "the text ran as nothing";
}

// The score is the share of the query's words found in the passage. Of "light speed colour" only
// "light" matches, giving 1/3 or about 0.33, under the threshold of 0.38; "light speed" gives 1/2
// and passes.
TEST_F(LocalRagServiceTest, SearchesWithTheDirectThresholdAndFallsBackBelowIt) {
  service->preloadChapter(ragChapter("Light", "Light travels in straight lines."));
  EXPECT_FALSE(service->search("light speed colour")) << "one of three words is below 0.38";
  const std::optional<LocalRagMatch> weak = service->searchFallback("light speed colour");
  ASSERT_TRUE(weak);
  EXPECT_EQ(weak->text, "Light travels in straight lines.");
  EXPECT_DOUBLE_EQ(weak->score, 1.0 / 3.0);
  EXPECT_TRUE(service->search("light speed"));

  // Preparing no chapter empties the index, so even the fallback, which accepts weaker matches,
  // finds nothing.
  service->preloadChapter(std::nullopt);
  EXPECT_FALSE(service->searchFallback("light"));
  EXPECT_TRUE(service->index().passages().isEmpty());
}

TEST(LocalRagServiceFailure, ADatabaseThatFailsToOpenLeavesTheIndexWorking) {
  // Atomic because the opener may run on a thread other than the test's.
  std::atomic<int> opens{0};
  AppDatabase broken(AppDatabase::Opener([&opens]() -> std::unique_ptr<kit::sql::Database> {
    ++opens;
    throw std::runtime_error("disk gone");
  }));
  // Set up before the service exists, so that a failure logged by its first background task is
  // caught.
  lumora::test::LogCapture log(AppLogger::instance());
  {
    LocalRagService service(broken);
    service.preloadChapter(ragChapter("Light", "Light travels in straight lines."));
    service.preloadChapter(ragChapter("Light", "Light travels in straight lines."));
    EXPECT_TRUE(service.search("light travels"));
    ASSERT_TRUE(lumora::test::spinUntil([] { return kit::TaskScope::runningInAnyScope() == 0; }));
    // Asked again after the failed write has finished: the failure must not take the passages back
    // out of the index.
    EXPECT_TRUE(service.search("light travels"));
    service.preloadChapter(ragChapter("Sound", "Sound needs a medium to travel."));
    ASSERT_TRUE(lumora::test::spinUntil([] { return kit::TaskScope::runningInAnyScope() == 0; }));
  }
  // Three preparations but two opens: the first two overlap and account for one, and the third,
  // started after they settled, makes the other.
  EXPECT_EQ(opens, 2) << "each later preparation tries the open again";
  EXPECT_TRUE(log.contains("disk gone"));
}

}  // namespace
