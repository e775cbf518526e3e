/*
 * Paints a rounded gradient band with a shadow and lays a row of mark and trailing widgets above a
 * title and a subtitle. The shadow lies inside the widget's own area, so the layout margins and
 * the painted band both start from the same shadow margins; changing one alone shifts the content
 * against the band. The title's font depends on the window width, so the title is laid out again
 * when the window is resized.
 */
#include "shared/widgets/brand_hero.h"

#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_mark.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {
constexpr qreal kHeroRadius = 16;
const BrandPaint::Shadow& cardShadow() {
  static const BrandPaint::Shadow s{AppColors::color(AppColors::cardShadow), 4, 12};
  return s;
}
}  // namespace

BrandHero::BrandHero(BiText title, BiText subtitle, QList<QWidget*> trailing, QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const QMargins shadow = cardShadow().margins();
  auto* column = new QVBoxLayout(this);
  // Blur 12 and dy 4 give shadow margins of 12, 8, 12 and 16, so the content margins are 32, 22,
  // 32 and 30: 20 at the sides and 14 above and below within the band.
  column->setContentsMargins(shadow + QMargins(20, 14, 20, 14));
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new BrandMark(34, true, this), 0, Qt::AlignVCenter);
  row->addStretch(1);
  for (QWidget* w : trailing) row->addWidget(w, 0, Qt::AlignVCenter);
  column->addLayout(row);
  column->addSpacing(8);
  m_title = new BrandText(
      std::move(title),
      [](const QWidget* w) {
        return AppFonts::font(
            w, AppTypeRole{titleSizeFor(UiScale::windowWidth(w)), 700, AppTypeScaling::textOnly});
      },
      AppColors::color(AppColors::onDark), 1, 1.2, this);
  m_subtitle = new BrandText(
      std::move(subtitle),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{15, 500, AppTypeScaling::textOnly});
      },
      BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.85), 1, 0, this);
  // Ignored keeps a long title or subtitle from widening the hero; the text takes the width it is
  // given.
  m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  column->addWidget(m_title);
  column->addWidget(m_subtitle);
  WindowResizeWatcher::relayoutOnResize(m_title);
}

QRectF BrandHero::bandRect() const {
  return QRectF(rect()).marginsRemoved(cardShadow().margins());
}

void BrandHero::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF band = bandRect();
  BrandPaint::paintShadow(p, band, kHeroRadius, cardShadow());
  QPainterPath path;
  path.addRoundedRect(band, kHeroRadius, kHeroRadius);
  QLinearGradient g(band.topLeft(), band.bottomRight());
  g.setColorAt(0, AppColors::color(AppColors::brandNight));
  g.setColorAt(0.55, AppColors::color(AppColors::brandNightMid));
  g.setColorAt(1, AppColors::color(AppColors::primary));
  p.fillPath(path, g);
  // A faint amber glow from beyond the top right corner.
  const QPointF centre(band.center().x() + 0.9 * band.width() / 2,
                       band.center().y() - 0.8 * band.height() / 2);
  // On a 1000 by 100 band the centre is 950 across and 10 down, with a radius of 90. Beyond the
  // radius the last stop's colour carries on, so any alpha in it would tint the whole band.
  QRadialGradient glow(centre, 0.9 * qMin(band.width(), band.height()));
  glow.setColorAt(0, AppColors::color(AppColors::brandGlow));
  glow.setColorAt(1, AppColors::color(AppColors::brandGlowClear));
  p.fillPath(path, glow);
}
