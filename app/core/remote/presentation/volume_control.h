#pragma once

#include "core/theme/app_icon.h"
#include "kit/clock.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QSlider;
class QVariantAnimation;

namespace engine {
class VolumeControl;
}

// The mute button of the players' control bars with a slider that pops out beside it and folds away
// three seconds after the last use. It changes no volume itself: it reports the chosen volume (a whole
// percentage) to its owner, who applies it and calls setVolume.
class VolumeControl : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSliderWidth = 96;
  static constexpr int kCollapseMs = 3000;
  static constexpr int kDefaultRestoreVolume = 60;

  VolumeControl(int volume, std::function<void(int)> onVolumeChanged, bool onDark = false,
                QWidget* parent = nullptr);
  ~VolumeControl() override;

  // A control over the volume plugin: it reports into the plugin and follows the plugin's changes.
  static VolumeControl* overPlugin(engine::VolumeControl& plugin, bool onDark = false,
                                   QWidget* parent = nullptr);

  void setVolume(int volume);
  int volume() const { return m_volume; }
  bool isExpanded() const { return m_expanded; }
  // The volume that unmuting restores.
  int restoreVolume() const { return m_lastVolume; }

  QAbstractButton* iconButton() const { return m_button; }
  QSlider* slider() const { return m_slider; }

  // Muted at 0, low up to 49, high from 50.
  static AppIcon iconFor(int volume);
  // Mute with the volume in brackets, or Unmute at 0.
  static QString toolTipFor(int volume);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void _press();
  void _slid(int value);
  void _setExpanded(bool expanded);
  void _restartCollapse();
  void _refresh();

  std::function<void(int)> m_onVolumeChanged;
  bool m_onDark;
  int m_volume;
  int m_lastVolume = kDefaultRestoreVolume;
  bool m_expanded = false;
  bool m_settingSlider = false;
  kit::TimerHandle m_collapse;
  QAbstractButton* m_button = nullptr;
  QWidget* m_sliderBox = nullptr;
  QSlider* m_slider = nullptr;
  QVariantAnimation* m_animation = nullptr;
};
