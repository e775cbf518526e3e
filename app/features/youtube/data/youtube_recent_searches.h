#pragma once

#include <QStringList>

// The teacher's recent searches on the video-site page: the "settings" entry "youtube_recent", a JSON
// list of texts, newest first, at most 12. Failures of the box are swallowed: without it there are
// no recent searches.
class YoutubeRecentSearches {
 public:
  static constexpr const char* kKey = "youtube_recent";
  static constexpr int kMax = 12;

  // The stored list; empty when it is missing, not a text, not JSON or not a list of texts.
  static QStringList list();
  // Puts `text` at the front, drops its other copies and keeps the newest 12.
  static void record(const QString& text);
};
