/*
 * Paints the start-up gradient itself and leaves the progress ring to a one-cell grid layout,
 * which keeps it centred at every window size.
 */
#include "core/startup/presentation/bootstrap_splash.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_backdrop.h"
#include "shared/widgets/circular_progress.h"

#include <QGridLayout>
#include <QPainter>

BootstrapSplash::BootstrapSplash(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bootstrapSplash"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new CircularProgress(AppColors::color(AppColors::onDark), 36, 4, this), 0, 0, Qt::AlignCenter);
}

void BootstrapSplash::paintGradient(QPainter& painter, const QRect& rect) {
  // The same style as the backdrop of BootstrapErrorScreen, so the background stays the same when
  // one replaces the other.
  BrandBackdrop::paint(painter, rect, BackdropStyle::sky);
}

void BootstrapSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintGradient(p, rect());
}
