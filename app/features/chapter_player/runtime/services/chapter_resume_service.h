#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One resume point of a chapter package.
struct ChapterResumeState {
  int sentenceIndex = 0;
  qint64 positionMs = 0;  // into the sentence's clip
  int page = 1;
  std::optional<QString> wordId{};
  QDateTime lastOpen{};

  bool operator==(const ChapterResumeState&) const = default;
};

// Keeps one resume point per package in the "settings" box, under "chapterpkg_resume_" + the package's
// SHA-256, as JSON text. Its failures never reach the caller: they are logged and ignored.
class ChapterResumeService {
 public:
  static constexpr const char* kKeyPrefix = "chapterpkg_resume_";

  void save(const QString& sha256, const ChapterResumeState& state);
  std::optional<ChapterResumeState> load(const QString& sha256) const;
  void clear(const QString& sha256);

  static QString _key(const QString& sha256);
  // The stored text of a resume point, and a stored text read back (throws on one that cannot be read).
  static QString encode(const ChapterResumeState& state);
  static ChapterResumeState decode(const QString& text);
};
