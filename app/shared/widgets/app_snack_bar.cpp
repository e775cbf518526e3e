#include "shared/widgets/app_snack_bar.h"

#include "core/ui/ui_scale.h"
#include "shared/widgets/brand_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kMargin = 24;
constexpr int kPadX = 16;
constexpr int kPadY = 14;
constexpr int kMaxWidth = 640;
constexpr int kMaxLines = 4;

QFont snackFont(const QWidget* w) {
  return BrandPaint::font(w, UiScale::fontSize(w, 14), 500);
}
}  // namespace

AppSnackBar* AppSnackBar::show(QWidget* context, const QString& text, QColor background) {
  if (!context) return nullptr;
  QWidget* window = context->window();
  for (AppSnackBar* old : window->findChildren<AppSnackBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    old->m_timer.stop();
    old->hide();
    old->deleteLater();
  }
  return new AppSnackBar(window, text, std::move(background));
}

AppSnackBar* AppSnackBar::current(const QWidget* context) {
  if (!context) return nullptr;
  // A bar already on its way out (replaced or timed out) no longer counts as shown.
  for (AppSnackBar* bar :
       context->window()->findChildren<AppSnackBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (bar->m_timer.isActive()) return bar;
  }
  return nullptr;
}

AppSnackBar::AppSnackBar(QWidget* window, QString text, QColor background)
    : QWidget(window), m_text(std::move(text)), m_background(std::move(background)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(m_text);
  window->installEventFilter(this);
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { deleteLater(); });
  m_timer.start(kShowMs);
  _place();
  raise();
  QWidget::show();
}

bool AppSnackBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
    _place();
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

void AppSnackBar::_place() {
  QWidget* window = parentWidget();
  const QFont f = snackFont(this);
  const QFontMetricsF fm(f);
  const int available = qMax(120, qMin(kMaxWidth, window->width() - 2 * kMargin));
  const qreal textW = qMin<qreal>(fm.horizontalAdvance(m_text) + 1, available - 2 * kPadX);
  const QStringList lines = BrandPaint::wrapLines(m_text, f, available - 2 * kPadX, kMaxLines);
  const int w = static_cast<int>(std::ceil(textW)) + 2 * kPadX;
  const int h = static_cast<int>(std::ceil(lines.size() * fm.height())) + 2 * kPadY;
  setGeometry((window->width() - w) / 2, window->height() - kMargin - h, w, h);
  update();
}

void AppSnackBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(m_background);
  p.drawRoundedRect(QRectF(rect()), 12, 12);
  const QFont f = snackFont(this);
  const QFontMetricsF fm(f);
  const QStringList lines = BrandPaint::wrapLines(m_text, f, width() - 2 * kPadX, kMaxLines);
  qreal y = kPadY;
  for (const QString& line : lines) {
    BrandPaint::drawElided(p, QRectF(kPadX, y, width() - 2 * kPadX, fm.height()), line, f, Qt::white,
                           Qt::AlignHCenter | Qt::AlignVCenter);
    y += fm.height();
  }
}
