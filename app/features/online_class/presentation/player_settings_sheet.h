#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QSlider;
class AppChip;
class AppText;
class AppIconView;

// The online players' settings: volume and picture quality, in a sheet that rises from the bottom of
// the window over a dimmed page. It keeps its own copies of both, starting from the player's values,
// and reports every change to the player at once. A tap on the dimmed page or Escape closes it.
class PlayerSettingsSheet : public QWidget {
  Q_OBJECT
 public:
  struct Choice {
    QString label;
    QString code;
  };
  // The qualities offered, in order.
  static const QList<Choice>& qualityChoices();

  PlayerSettingsSheet(std::function<void(const QString&)> onQuality, std::function<void(int)> onVolume,
                      QString quality, int volume, QWidget* window);

  QString quality() const { return m_quality; }
  int volume() const { return m_volume; }
  QSlider* volumeSlider() const { return m_slider; }
  // Chooses a quality as a tap on its chip does; false for a code that is not offered.
  bool chooseQuality(const QString& code);
  // The code of the highlighted chip.
  QString highlightedQuality() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _refresh();
  void _fit();

  std::function<void(const QString&)> m_onQuality;
  std::function<void(int)> m_onVolume;
  QString m_quality;
  int m_volume;
  QWidget* m_panel = nullptr;
  QSlider* m_slider = nullptr;
  AppText* m_volumeNumber = nullptr;
  AppIconView* m_speaker = nullptr;
  QList<AppChip*> m_chips;
};

// Opens the settings sheet over the window of `context`; null when it has no window.
PlayerSettingsSheet* showPlayerSettings(QWidget* context, std::function<void(const QString&)> onQuality,
                                        std::function<void(int)> onVolume, const QString& quality, int volume);
