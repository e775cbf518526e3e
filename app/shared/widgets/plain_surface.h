#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>
#include <QWidget>

// Which corners of a plain surface are rounded.
enum class SurfaceCorners { all, top };

// How a plain surface is painted: one fill, its corners and an optional rule along its bottom edge.
struct PlainSurfaceOptions {
  QRgb fill = AppColors::surface;
  qreal radius = 0;
  SurfaceCorners corners = SurfaceCorners::all;
  QRgb bottomRule = 0;  // a 1 px line along the bottom edge (0: none)
  // Keeps presses from reaching what lies under it (a sheet over a video).
  bool swallowsPresses = false;
  QString name = {};
};

// A plain painted area in one colour: a banner's ground, a sheet's panel, a control strip, a divider.
class PlainSurface : public QWidget {
  Q_OBJECT
 public:
  using Options = PlainSurfaceOptions;

  explicit PlainSurface(Options options = {}, QWidget* parent = nullptr);

  QRgb fill() const { return m_options.fill; }
  void setFill(QRgb fill);
  const Options& options() const { return m_options; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Options m_options;
};
