#pragma once

#include <QString>

// Where each online video part was left: one "settings" entry per chapter part, "yt_pos_" + chapter
// id + "_p" + the part's 0-based place in the chapter's list of links, holding whole seconds.
// Failures of the box are swallowed: a position is a convenience, never worth an error.
class YtPositionStore {
 public:
  static QString key(const QString& chapterId, int partIndex);
  // The stored second to start from: an integer as it is, another number truncated; 0 for anything
  // else, for a value below 0 or beyond any video's length, and without the box.
  static int resumeSeconds(const QString& key);
  // Stores `seconds` (skipped when the entry already holds it).
  static void store(const QString& key, int seconds);
};
