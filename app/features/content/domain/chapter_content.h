#pragma once

#include "features/content/domain/quiz_question.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One chapter of lesson content: found on disk, or made up for a single file or an online-only chapter.
// Its id (class, subject and chapter joined by "/") is the chapter key everywhere; two chapters with the
// same id are equal whatever their paths or files.
struct ChapterContent {
  QString className{};
  QString subject{};
  QString chapterName{};
  QString chapterPath{};
  QStringList videoParts{};  // in playing order; may be empty
  std::optional<QString> pdf{};
  std::optional<QString> transcript{};
  std::optional<QString> summary{};
  QList<QuizQuestion> questions{};

  QString id() const { return className + QLatin1Char('/') + subject + QLatin1Char('/') + chapterName; }
  QString displayClass() const;
  // The PDF is set and exists on disk now (checked on every call: a drive may be gone).
  bool hasPdf() const;
  bool hasVideo() const { return !videoParts.isEmpty(); }
  bool isMultiPartVideo() const { return videoParts.size() > 1; }
  // A lesson pack (ai_pack/teacher_script.json) lies beside the PDF now; names match without case, as
  // on the Windows file systems the content comes from.
  bool hasAiPack() const;
  bool hasSummary() const { return summary && !summary->isEmpty(); }
  bool hasTranscript() const { return transcript && !transcript->isEmpty(); }
  bool hasQuestions() const { return !questions.isEmpty(); }

  bool operator==(const ChapterContent& other) const { return id() == other.id(); }
  // The same chapter with the same files: what the player, its header and its tabs show is unchanged.
  bool sameContentAs(const ChapterContent& other) const {
    return id() == other.id() && chapterPath == other.chapterPath && videoParts == other.videoParts &&
           pdf == other.pdf && transcript == other.transcript && summary == other.summary &&
           questions == other.questions;
  }
};

inline size_t qHash(const ChapterContent& chapter, size_t seed = 0) {
  return qHash(chapter.id(), seed);
}
