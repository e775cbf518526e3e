#pragma once

#include "features/chapter_player/runtime/state/runtime_state.h"

#include <QWidget>

namespace kit {
class ProviderContainer;
}
class BrandText;
class QToolButton;
class IconButton;

// The chapter player's one row of controls: restart, previous, play or pause, next, stop, the progress
// text and the speed menu. Every control is always enabled; the runtime decides what a press does.
class TransportBar : public QWidget {
  Q_OBJECT
 public:
  explicit TransportBar(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Shows the playback and timeline as they are now.
  void refresh(const PlaybackState& playback, const TimelineState& timeline);

  // "Sentence 3/12  •  Page 2": n is the index + 1 kept within 1 and the count.
  static QString progressText(const TimelineState& timeline);
  // "1.0x", "0.75x".
  static QString speedText(double speed);

  QString shownProgress() const;
  QToolButton* speedButton() const { return m_speed; }
  bool showsPause() const;

 private:
  kit::ProviderContainer& m_container;
  IconButton* m_restart = nullptr;
  IconButton* m_previous = nullptr;
  IconButton* m_play = nullptr;
  IconButton* m_pause = nullptr;
  IconButton* m_next = nullptr;
  IconButton* m_stop = nullptr;
  BrandText* m_progress = nullptr;
  QToolButton* m_speed = nullptr;
  double m_currentSpeed = 1.0;
};
