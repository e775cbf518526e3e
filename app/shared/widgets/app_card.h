#pragma once

#include "core/theme/app_tokens.h"

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

// How a card looks: its elevation (flat with a border, raised with a soft shadow, floating with a
// deeper one), corner radius, border and the padding inside it.
struct AppCardOptions {
  enum class Elevation { flat, raised, floating };

  Elevation elevation = Elevation::raised;
  qreal radius = AppRadius::m;
  bool border = true;
  QRgb fill = AppColors::surface;
  QRgb borderColor = AppColors::outlineVariant;
  QMargins padding = {AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::l};
  QString name = {};
};

// A rounded card (white unless told) around content of its own; the shadow keeps room of its own around the
// card.
class AppCard : public QWidget {
  Q_OBJECT
 public:
  using Options = AppCardOptions;
  using Elevation = AppCardOptions::Elevation;

  explicit AppCard(Options options = {}, QWidget* parent = nullptr);

  // The card's column: what is added shows inside the padding.
  QVBoxLayout* column() const { return m_column; }
  template <class W>
  W* add(W* widget, int stretch = 0, Qt::Alignment align = {}) {
    _add(widget, stretch, align);
    return widget;
  }
  // The card's box inside the room kept for the shadow (the contents margins; a card that lines up with
  // its neighbours may narrow them and let the shadow's faint rim be cut).
  QRectF cardRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _add(QWidget* widget, int stretch, Qt::Alignment align);

  Options m_options;
  QVBoxLayout* m_column = nullptr;
};
