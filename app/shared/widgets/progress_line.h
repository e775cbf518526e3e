#pragma once

#include "core/theme/app_tokens.h"

#include <QWidget>

class QVariantAnimation;

// A thin progress line (a page load): the done part in one colour role over a track in another; while
// running it shows work of unknown length, a segment sweeping along the track.
class ProgressLine : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressLine(QRgb track, QRgb done, int height = 3, QWidget* parent = nullptr);

  // `fraction` from 0 to 1.
  void setFraction(qreal fraction);
  qreal fraction() const { return m_fraction; }
  void setRunning(bool running);
  bool isRunning() const { return m_sweep != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRgb m_track;
  QRgb m_done;
  qreal m_fraction = 0;
  QVariantAnimation* m_sweep = nullptr;
};
