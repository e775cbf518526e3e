/*
 * Shows a message strip as a direct child of a window and removes it on timeout, on its action or
 * when a newer message comes. show() retires the bars already there and creates the new one, whose
 * constructor starts the timer, places the bar and makes it visible. The running timer doubles as
 * the mark of a live bar, which is what current() looks for. _place() sizes the bar with the same
 * fonts and wrapping that paintEvent() draws with, so the two have to change together.
 */
#include "shared/widgets/app_snack_bar.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/brand_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kMargin = 24;
constexpr int kSnackPadX = 16;
constexpr int kSnackPadY = 14;
constexpr int kMaxWidth = 640;
constexpr int kMaxLines = 4;
constexpr int kActionGap = 16;

QFont snackFont(const QWidget* w, AppTypeRole role) {
  return AppFonts::font(w, role);
}

QFont actionFont(const QWidget* w) {
  return AppFonts::font(w, AppType::body.weighted(700));
}
}  // namespace

AppSnackBar* AppSnackBar::show(QWidget* context, const QString& text, Options options) {
  if (!context) return nullptr;
  QWidget* window = context->window();
  // Dialogs can be children of this window too, so the search stays with direct children and
  // leaves their bars alone. deleteLater() frees a bar only once control is back in the event
  // loop, so each is stopped and hidden at once.
  for (AppSnackBar* old : window->findChildren<AppSnackBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    old->m_timer.stop();
    old->hide();
    old->deleteLater();
  }
  return new AppSnackBar(window, text, std::move(options));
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

AppSnackBar::AppSnackBar(QWidget* window, QString text, Options options)
    : QWidget(window), m_text(std::move(text)), m_options(std::move(options)) {
  // Without an action the bar lets clicks through to the page under it.
  if (!m_options.action) setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(m_text);
  // Lets eventFilter() see the window being resized and gaining children.
  window->installEventFilter(this);
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { deleteLater(); });
  // A duration of zero or less becomes 1 ms.
  m_timer.start(qMax(1, m_options.durationMs));
  _place();
  raise();
  // Qualified because the static show() of this class hides the one of QWidget.
  QWidget::show();
}

void AppSnackBar::_close() {
  m_timer.stop();
  hide();
  deleteLater();
}

void AppSnackBar::triggerAction() {
  if (!m_options.action) return;
  // The copy stays valid even if the callback deletes the window and this bar with it. Closing
  // first means that current() no longer finds this bar while the callback runs.
  const std::function<void()> run = m_options.action->run;
  _close();
  if (run) run();
}

qreal AppSnackBar::_actionWidth() const {
  if (!m_options.action) return 0;
  // Rounded up with a pixel to spare: a label measuring 41.3 gets 43.
  return std::ceil(QFontMetricsF(actionFont(this)).horizontalAdvance(m_options.action->label.text())) + 1;
}

QRectF AppSnackBar::actionRect() const {
  if (!m_options.action) return {};
  const qreal w = _actionWidth();
  // Spans the full height of the bar, so the tap target is taller than the label. In a bar 300
  // wide, a label width of 50 starts at 300 - 16 - 50 = 234.
  return {width() - kSnackPadX - w, 0, w, static_cast<qreal>(height())};
}

bool AppSnackBar::eventFilter(QObject* watched, QEvent* event) {
  // A new child is stacked above its siblings and could cover the bar, so it is raised again. The
  // event itself is passed on.
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
    _place();
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

void AppSnackBar::mouseReleaseEvent(QMouseEvent* event) {
  // The target reaches 8 pixels past the label on both sides; a release elsewhere leaves the bar
  // open.
  if (m_options.action && actionRect().adjusted(-8, 0, 8, 0).contains(event->position())) {
    triggerAction();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void AppSnackBar::_place() {
  QWidget* window = parentWidget();
  const QFont f = snackFont(this, m_options.textType);
  const QFontMetricsF fm(f);
  const qreal action = m_options.action ? _actionWidth() + kActionGap : 0;
  // A window 1000 wide is capped at 640 and one 400 wide leaves 352. The floor of 120 keeps some
  // room for text, even if the bar then exceeds the window.
  const int available = qMax(120, qMin(kMaxWidth, window->width() - 2 * kMargin));
  const qreal textRoom = available - 2 * kSnackPadX - action;
  // A short message shrinks the bar to its text, while one that has to wrap takes the whole room.
  const qreal textW = qMin<qreal>(fm.horizontalAdvance(m_text) + 1, textRoom);
  const QStringList lines = BrandPaint::wrapLines(m_text, f, textRoom, kMaxLines);
  const int w = static_cast<int>(std::ceil(textW + action)) + 2 * kSnackPadX;
  const int h = static_cast<int>(std::ceil(lines.size() * fm.height())) + 2 * kSnackPadY;
  setGeometry((window->width() - w) / 2, window->height() - kMargin - h, w, h);
  if (m_options.action) setCursor(Qt::PointingHandCursor);
  update();
}

void AppSnackBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(m_options.background);
  p.drawRoundedRect(QRectF(rect()), AppRadius::m, AppRadius::m);
  const QFont f = snackFont(this, m_options.textType);
  const QFontMetricsF fm(f);
  const qreal action = m_options.action ? _actionWidth() + kActionGap : 0;
  // _place() rounded the width up, so this is at least the text width it measured and a one-line
  // message stays on one line.
  const qreal textRoom = width() - 2 * kSnackPadX - action;
  const QStringList lines = BrandPaint::wrapLines(m_text, f, textRoom, kMaxLines);
  qreal y = kSnackPadY;
  const Qt::Alignment align =
      m_options.action ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter | Qt::AlignVCenter;
  for (const QString& line : lines) {
    BrandPaint::drawElided(p, QRectF(kSnackPadX, y, textRoom, fm.height()), line, f,
                           AppColors::color(AppColors::onDark), align);
    y += fm.height();
  }
  if (m_options.action) {
    BrandPaint::drawElided(p, actionRect(), m_options.action->label.text(), actionFont(this),
                           AppColors::color(AppColors::snackAction), Qt::AlignRight | Qt::AlignVCenter);
  }
}
