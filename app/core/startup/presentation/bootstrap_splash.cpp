#include "core/startup/presentation/bootstrap_splash.h"

#include "shared/widgets/circular_progress.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>

BootstrapSplash::BootstrapSplash(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bootstrapSplash"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new CircularProgress(Qt::white, 36, 4, this), 0, 0, Qt::AlignCenter);
}

void BootstrapSplash::paintGradient(QPainter& painter, const QRect& rect) {
  QLinearGradient g(rect.topLeft(), rect.bottomLeft());
  g.setColorAt(0.0, QColor::fromRgba(0xFF0D47A1));
  g.setColorAt(0.5, QColor::fromRgba(0xFF1565C0));
  g.setColorAt(1.0, QColor::fromRgba(0xFF1976D2));
  painter.fillRect(rect, g);
}

void BootstrapSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintGradient(p, rect());
}
