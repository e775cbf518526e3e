#pragma once

#include <QString>
#include <QStringList>

// What the end-of-lesson summary shows of a lesson pack: "chapter_summary.json"'s overview paragraph and
// its learning outcomes.
struct ChapterSummaryContent {
  QString overview{};
  QStringList outcomes{};

  // Reads the pack's summary file on the calling thread. A missing file gives nothing; a file that goes
  // wrong part way keeps what was read before (an overview before an unusable outcome list).
  static ChapterSummaryContent read(const QString& packFolder);

  static inline const QString kFileName = QStringLiteral("chapter_summary.json");

  bool operator==(const ChapterSummaryContent&) const = default;
};
