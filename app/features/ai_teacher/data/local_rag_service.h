#pragma once

#include "features/ai_teacher/data/chapter_knowledge_index.h"
#include "features/ai_teacher/domain/local_rag_match.h"
#include "features/content/domain/chapter_content.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>

#include <deque>
#include <optional>

class AppDatabase;
namespace kit::sql {
class Database;
}

// The answer chain's retrieval over the selected chapter: the in-memory index, and a copy of the
// chapter's material in the full-text table chapter_knowledge_fts of the local database. Nothing reads
// that table back; the answers come from memory only.
class LocalRagService {
 public:
  explicit LocalRagService(AppDatabase& database);

  // Rebuilds the index at once; for a chapter also starts replacing its rows of the table. Table jobs run
  // one after another in the order they were asked for, so a chapter prepared twice in quick succession
  // keeps one set of rows. A table that cannot be written leaves the index as it is and reports nothing.
  void preloadChapter(const std::optional<ChapterContent>& chapter);
  // The index's search with the threshold of a direct answer.
  std::optional<LocalRagMatch> search(const QString& question) const;
  std::optional<LocalRagMatch> searchFallback(const QString& question) const;
  const ChapterKnowledgeIndex& index() const { return m_index; }

  static constexpr double kDirectThreshold = 0.38;

 private:
  QCoro::Task<> _runTableJobs();
  // Creates the table when missing, then deletes the chapter's rows and inserts its material in one
  // transaction; every value is bound.
  static void _indexToSqlite(kit::sql::Database& db, const ChapterContent& chapter);

  AppDatabase& m_database;
  ChapterKnowledgeIndex m_index;
  std::deque<ChapterContent> m_tableJobs;
  bool m_tableJobsRunning = false;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<LocalRagService> localRagServiceProvider;
