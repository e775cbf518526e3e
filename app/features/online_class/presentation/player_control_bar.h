#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QString>
#include <QWidget>

#include <functional>

class QSlider;
class IconButton;
class VolumeControl;
class AppText;

// Minutes and seconds of a position, "mm:ss": a negative value or one that is not a number counts as
// 0, the value is rounded to whole seconds and the minutes are not capped (3725 gives "62:05").
QString fmtTime(double seconds);

// What the online players' control bar shows.
struct PlayerControlBarState {
  bool playing = true;
  bool penOn = false;
  double position = 0;
  double duration = 0;
  AppIcon fullscreenIcon = AppIcons::fullscreen;
  int volume = 100;
};

// What the bar's controls ask for; the bar changes nothing itself.
struct PlayerControlBarActions {
  std::function<void()> onPlayPause;
  std::function<void()> onPen;
  std::function<void()> onSettings;
  std::function<void()> onPrevious;
  std::function<void()> onNext;
  std::function<void()> onNextChapter;
  std::function<void(int)> onVolume;
  std::function<void()> onFullscreen;
  std::function<void(double)> onSeekPreview;
  std::function<void(double)> onSeekCommit;
};

// The two rows over the video of both online players: position, seek slider, duration and the
// fullscreen button above; play/pause, previous, next, next chapter, pen, volume and settings below.
// It shows what its owner gives it (setState) and reports every use through its actions.
class PlayerControlBar : public QWidget {
  Q_OBJECT
 public:
  using State = PlayerControlBarState;
  using Actions = PlayerControlBarActions;

  explicit PlayerControlBar(Actions actions, State state = {}, QWidget* parent = nullptr);

  void setState(const State& state);
  const State& state() const { return m_state; }

  // The slider's whole-second range: 0 to the duration, to 1 while the duration is 0.
  static int sliderMaximum(double duration);

  QSlider* slider() const { return m_slider; }
  IconButton* playPauseButton() const { return m_playPause; }
  IconButton* penButton() const { return m_pen; }
  IconButton* fullscreenButton() const { return m_fullscreen; }
  VolumeControl* volumeControl() const { return m_volume; }
  QString positionText() const;
  QString durationText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _apply();

  Actions m_actions;
  State m_state;
  AppText* m_positionText = nullptr;
  AppText* m_durationText = nullptr;
  QSlider* m_slider = nullptr;
  IconButton* m_fullscreen = nullptr;
  IconButton* m_playPause = nullptr;
  IconButton* m_pen = nullptr;
  VolumeControl* m_volume = nullptr;
  AppIcon m_shownFullscreenIcon;
};
