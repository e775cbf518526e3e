#pragma once

#include "core/theme/app_icon.h"
#include "shared/widgets/icon_button.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class SelectBox;

// The black area the online players lay their layers in; it tells its owner when its size changes,
// so the owner places them.
class PlayerStage : public QWidget {
  Q_OBJECT
 public:
  explicit PlayerStage(std::function<void()> onResize, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void()> m_onResize;
};

// The big round play button in the middle of the video ("playerBigPlay"), a fade on it included.
IconButton* bigPlayButton(int iconSize, BiText tooltip, std::function<void()> action, QWidget* parent);

// The big play button's fade: it fades out (150 ms) and lets touches pass while the video plays.
class BigPlayFade : public QObject {
  Q_OBJECT
 public:
  explicit BigPlayFade(QWidget* button);
  // The fade of a button made by bigPlayButton.
  static BigPlayFade* of(QWidget* button);

  void setPlaying(bool playing);
  // Shown to the class: not playing, and the fade has come to its end.
  bool isOffered() const { return !m_playing; }
  qreal opacity() const;

 private:
  QWidget* m_button;
  bool m_playing = false;
  QGraphicsOpacityEffect* m_effect = nullptr;
  QPropertyAnimation* m_fade = nullptr;
};

// The still frame under the pen: black until the picture arrives, then the picture stretched over it.
class FrozenFrame : public QWidget {
  Q_OBJECT
 public:
  explicit FrozenFrame(QWidget* parent = nullptr);
  void setImage(QImage image);
  const QImage& image() const { return m_image; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_image;
};

// A plain black area of the online players: their full-screen pages and bars.
class VideoSurface : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A black strip over the top of a paused video, where the site would show its title.
class VideoTopStrip : public VideoSurface {
  Q_OBJECT
 public:
  using VideoSurface::VideoSurface;
};

// The part picker: "Part 1", "Part 2", … (English only), showing the current part; a pick runs
// `onPick` with the part's 0-based index.
class PartPicker : public QWidget {
  Q_OBJECT
 public:
  PartPicker(std::function<void(int)> onPick, QWidget* parent = nullptr);
  void setParts(int count, int current);
  int current() const;
  // Picks a part as the user would; false for an index that is not offered.
  bool pick(int index);

 private:
  SelectBox* m_box = nullptr;
  std::function<void(int)> m_onPick;
};

// The round buttons at the top right of a player while the pen is on.
// A round button of the players on dark video: a white icon, an optional fill behind it, its sizes.
struct PlayerButtonLook {
  QRgb fill = 0;  // no fill
  qreal iconSize = 26;
  qreal boxSize = 44;
};
IconButtonOptions playerButtonOptions(PlayerButtonLook look = {});

QWidget* playerRoundButton(AppIcon icon, const QString& tooltip, std::function<void()> action, bool danger,
                           QWidget* parent);
