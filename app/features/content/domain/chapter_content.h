#pragma once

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

  QString id() const { return className + QLatin1Char('/') + subject + QLatin1Char('/') + chapterName; }
  QString displayClass() const;
  // The PDF is set and exists on disk now (checked on every call: a drive may be gone).
  bool hasPdf() const;
  bool hasVideo() const { return !videoParts.isEmpty(); }

  bool operator==(const ChapterContent& other) const { return id() == other.id(); }
};
