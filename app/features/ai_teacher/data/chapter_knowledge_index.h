#pragma once

#include "features/ai_teacher/domain/local_rag_match.h"
#include "features/content/domain/chapter_content.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The selected chapter's summary, transcript and quiz questions cut into short passages in memory, and
// a question scored against each passage by word overlap. Answers without any network.
class ChapterKnowledgeIndex {
 public:
  // One passage: a summary line, a transcript sentence or a quiz question.
  struct Chunk {
    QString text{};    // for a question, the question
    QString source{};  // "summary.txt", "transcript.txt" or "questions.json"
    // Only for a question: the correct option, " — " and the question.
    std::optional<QString> answer{};

    bool operator==(const Chunk&) const = default;
  };

  // Rebuilds the passages from the chapter: summary lines, then transcript sentences, then the
  // questions, each in the material's order. No chapter leaves the index empty.
  void preload(const std::optional<ChapterContent>& chapter);

  // The best passage scoring at least `threshold` (a question passage from 0.25 answers with its
  // correct option, 0.3 higher); of equal scores the earliest passage. None for an empty index or a
  // question without words of three letters or more.
  std::optional<LocalRagMatch> search(const QString& question, double threshold) const;
  // `search` with 0.18; failing that, the first passage cut to three sentences at 0.1. None only for an
  // empty index.
  std::optional<LocalRagMatch> searchFallback(const QString& question) const;
  // An offline answer from the chapter's name, subject and summary alone, in the interface language.
  QString genericFallback(const ChapterContent& chapter) const;

  const QList<Chunk>& passages() const { return m_chunks; }

  static constexpr double kFallbackThreshold = 0.18;

 private:
  QString _formatQuizAnswer(const Chunk& chunk) const;

  QList<Chunk> m_chunks;
  QList<QString> m_loweredTexts;  // each passage's text lower-cased once, in the same order
};
