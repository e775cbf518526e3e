#pragma once

#include <QString>

#include <optional>

// What a presenter remote or media key asks of the page on screen. The members after `back` come from
// the players' own controls (toolbar buttons, gestures), never from a key.
enum class RemoteAction {
  playPause,
  next,
  previous,
  nextChapter,
  previousChapter,
  exitFullscreen,
  home,
  back,
  zoomIn,
  zoomOut,
  zoomReset,
  togglePen,
  toggleFullscreen,
  openSettings,
};

// The action of a key named by its W3C UI Events key value ("PageDown", "MediaPlayPause"); none for
// every key the remote does not use.
std::optional<RemoteAction> remoteActionForKey(const QString& keyValue);

// The W3C key value of a Qt key code, for the keys that have one here; empty otherwise.
QString w3cKeyValue(int qtKey);
