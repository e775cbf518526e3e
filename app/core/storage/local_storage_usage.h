#pragma once

#include <QString>
#include <QtGlobal>

// One measurement of the local folders that keep the bulky material.
struct LocalStorageUsage {
  static constexpr const char* kNoChapterContent = "(not found — use Pen Drive/SSD)";

  qint64 cctvBytes = 0;
  qint64 chapterContentBytes = 0;  // 0 without a chapter content folder
  qint64 faceEmbeddingsBytes = 0;
  qint64 documentsBytes = 0;
  qint64 totalBytes = 0;  // the sum of the four
  QString cctvPath;
  QString chapterContentPath;  // kNoChapterContent without a folder
  QString faceEmbeddingsPath;
  QString documentsPath;

  bool operator==(const LocalStorageUsage&) const = default;

  // "1023 B", "1.0 KB", "1.0 MB", "1.00 GB" (1 KB = 1,024 bytes).
  static QString formatBytes(qint64 bytes);
};
