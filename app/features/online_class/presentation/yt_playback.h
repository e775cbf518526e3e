#pragma once

#include "features/online_class/domain/yt_player_page.h"
#include "features/online_class/presentation/yt_player_bridge.h"

#include <QString>

#include <algorithm>
#include <cmath>

// What an online player knows of the video its page plays, kept the same way by the embedded
// player and the full-screen view: the page's reports, a drag of the slider, volume and quality.
struct YtPlayback {
  bool playing = true;
  int volume = 100;
  QString quality = QStringLiteral("default");
  double position = 0;
  double duration = 0;
  bool dragging = false;

  // A part opens at its start until the page reports otherwise.
  void restart() {
    position = 0;
    duration = 0;
  }
  // The page's "pos" report; false while the slider is held (the dragged value stays shown).
  bool takePosition(const YtPosReport& report) {
    if (dragging) return false;
    const double reported = report.duration ? *report.duration : std::round(duration);
    position = report.seconds;
    if (reported > 0) duration = reported;
    return true;
  }
  void takeState(int state) { playing = YtPlayerBridge::isPlaying(state); }
  void previewSeek(double seconds) {
    dragging = true;
    position = seconds;
  }
  void commitSeek(double seconds) {
    dragging = false;
    position = seconds;
  }
  // The volume as held to what the page accepts.
  int setVolume(int value) { return volume = std::clamp(value, 0, 100); }
  // True when the code is one the page offers and differs from the current one.
  bool setQuality(const QString& code) {
    if (code == quality || !kYtQualities.contains(code)) return false;
    quality = code;
    return true;
  }
};
