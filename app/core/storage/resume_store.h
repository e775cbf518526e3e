#pragma once

#include <QString>

// Where each offline video stopped, in the "settings" box: "playback_pos_" + key holds whole seconds
// (the same entry the timetable's period engine keeps for a chapter), "video_part_" + key the 0-based
// part. Every failure of the box is swallowed: reads give 0, writes are skipped.
class ResumeStore {
 public:
  static constexpr const char* kPositionPrefix = "playback_pos_";
  static constexpr const char* kPartPrefix = "video_part_";

  static int videoPos(const QString& key);
  // Nothing for a position of 0 or less or an empty key.
  static void saveVideoPos(const QString& key, int seconds);
  static int videoPartIndex(const QString& key);
  // Nothing for an empty key.
  static void saveVideoPartIndex(const QString& key, int index);
  // Removes the position, then the part.
  static void clearVideoPos(const QString& key);
};
