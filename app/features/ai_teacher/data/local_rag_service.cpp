/*
 * Prepares the selected chapter for retrieval in two places: the in-memory index, rebuilt at once,
 * and a full-text table, written later by a background task. Searches go to the index alone and
 * therefore work before the table is written, or when it cannot be. Table writes pass through a
 * queue that a single running task empties.
 */
#include "features/ai_teacher/data/local_rag_service.h"

#include "core/database/sqlite/app_database.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"
#include "kit/sqlite.h"

#include <QVariantList>

#include <exception>
#include <utility>

const kit::Provider<LocalRagService> localRagServiceProvider{
    QStringLiteral("localRagServiceProvider"),
    [](kit::Ref& ref) { return std::make_shared<LocalRagService>(ref.read(appDatabaseProvider)); }};

namespace {

const QString kLocalRagTag = QStringLiteral("LocalRagService");

// Shorter rows say nothing worth finding.
constexpr qsizetype kShortestRow = 8;

}  // namespace

LocalRagService::LocalRagService(AppDatabase& database) : m_database(database) {}

void LocalRagService::preloadChapter(const std::optional<ChapterContent>& chapter) {
  // Comes before the test for a chapter, so that an empty selection reaches the index too; the
  // table is left as it is then.
  m_index.preload(chapter);
  if (!chapter) return;
  m_tableJobs.push_back(*chapter);
  if (m_tableJobsRunning) return;
  // Set before the task starts, so that further calls only add to the queue. Asking for A, A and B
  // in one turn gives one run with three jobs.
  m_tableJobsRunning = true;
  m_tasks.spawn(_runTableJobs(), kLocalRagTag);
}

std::optional<LocalRagMatch> LocalRagService::search(const QString& question) const {
  return m_index.search(question, kDirectThreshold);
}

std::optional<LocalRagMatch> LocalRagService::searchFallback(const QString& question) const {
  return m_index.searchFallback(question);
}

QCoro::Task<> LocalRagService::_runTableJobs() {
  const kit::Alive alive = m_tasks.alive();
  // The caller never waits for the table, not even for an open handle; preparations asked for in the
  // same turn share this run.
  co_await kit::NextEventTurn{};
  // Checked after each wait and before any member is touched, as the service may have gone
  // meanwhile.
  if (!alive) co_return;
  kit::sql::Database* db = nullptr;
  QString failure;
  try {
    db = co_await m_database.database();
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!alive) co_return;
  // Everything below runs without a pause: jobs asked for meanwhile wait in the queue, never between
  // another job's delete and its inserts.
  while (!m_tableJobs.empty()) {
    // Taken off the queue before the write, so a chapter that fails is logged once and cannot
    // block those behind it.
    const ChapterContent chapter = std::move(m_tableJobs.front());
    m_tableJobs.pop_front();
    // Without a database the loop still empties the queue; the single warning below covers all
    // dropped jobs.
    if (!db) continue;
    try {
      _indexToSqlite(*db, chapter);
    } catch (const std::exception& e) {
      AppLogger::warning(QStringLiteral("The chapter text of ") + chapter.id() +
                             QStringLiteral(" was not written to the full-text table: ") +
                             QString::fromUtf8(e.what()),
                         kLocalRagTag);
    }
  }
  if (!db) {
    AppLogger::warning(QStringLiteral("The full-text table was not written: the local database did not open: ") +
                           failure,
                       kLocalRagTag);
  }
  // No wait lies between the last look at the queue and this line, so no job can slip in and be
  // left without a run.
  m_tableJobsRunning = false;
}

void LocalRagService::_indexToSqlite(kit::sql::Database& db, const ChapterContent& chapter) {
  db.execScript(QStringLiteral(
      "CREATE VIRTUAL TABLE IF NOT EXISTS chapter_knowledge_fts USING fts5(chapter_id UNINDEXED, "
      "source UNINDEXED, content, tokenize = 'unicode61')"));
  const QString id = chapter.id();
  QList<std::pair<QString, QString>> rows;  // source, text
  if (chapter.hasSummary()) rows.append({QStringLiteral("summary.txt"), *chapter.summary});
  if (chapter.hasTranscript()) rows.append({QStringLiteral("transcript.txt"), *chapter.transcript});
  for (const QuizQuestion& q : chapter.questions) {
    // Only the correct option is stored with its question; the wrong ones stay out of the
    // searchable text.
    rows.append({QStringLiteral("questions.json"), q.question + QLatin1Char(' ') + q.options.value(q.correctIndex)});
  }
  db.transaction([&] {
    // The table has no unique key, so without this a second preparation would double the chapter's
    // rows. Sharing a transaction with the inserts keeps a half-replaced chapter from being
    // committed.
    db.exec(QStringLiteral("DELETE FROM chapter_knowledge_fts WHERE chapter_id = ?"), {id});
    kit::sql::Statement insert(
        db, QStringLiteral("INSERT INTO chapter_knowledge_fts (chapter_id, source, content) VALUES (?, ?, ?)"));
    for (const auto& [source, text] : rows) {
      const QString content = text.trimmed();
      // Measured after trimming: " 7 x 8 " counts as five characters and is skipped.
      if (content.size() < kShortestRow) continue;
      insert.bindAll({id, source, content});
      insert.exec();
      // SQLite accepts new bindings only on a statement that has been reset.
      insert.reset();
    }
  });
}
