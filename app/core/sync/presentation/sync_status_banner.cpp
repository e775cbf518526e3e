/*
 * Shows the state of the sync as a coloured strip. Progress of a run and changes of the queue
 * counts both lead to _refresh(), which picks the look, the numbers and the message and starts the
 * colour fade or the spinner. Painting, text and height are then derived from those fields, so a
 * change to them needs both a new layout and a repaint. The fade and the spinner only ask for
 * repaints.
 */
#include "core/sync/presentation/sync_status_banner.h"

#include "core/theme/app_tokens.h"
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "core/sync/connectivity_sync_listener.h"
#include "core/sync/sync_dashboard_providers.h"
#include "core/theme/app_icon.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/brand_paint.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kSyncPadH = 12;
constexpr int kSyncPadV = 8;
constexpr int kSyncIconSize = 18;
constexpr int kSyncGap = 10;
constexpr int kSyncChevronSize = 20;
constexpr int kSyncMaxLines = 2;

QFont syncBannerFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{12, 500, AppTypeScaling::textOnly});
}

// Mixes each channel and rounds to the nearest whole number: from 0 to 255 at 0.5 gives 127.5 +
// 0.5 = 128. Without a valid start colour the target is used as it is.
QColor syncBannerMix(const QColor& from, const QColor& to, qreal t) {
  if (!from.isValid()) return to;
  auto lerp = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
  return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()));
}
}  // namespace

SyncStatusBanner::SyncStatusBanner(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_fade(kFadeMs, [this] { update(); }),
      m_spin([this] { update(); }) {
  setObjectName(QStringLiteral("SyncStatusBanner"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The height depends on how the text wraps, so the layout has to ask heightForWidth() for the
  // width it gives.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setCursor(Qt::PointingHandCursor);
  hide();
  kit::subscribe(this, &container.read(connectivitySyncListenerProvider).progress(), [this] { _onProgress(); });
  container.listen(syncCountsProvider, this, [this] { _refresh(); });
  // A text in another language may wrap into a different number of lines, so the height is asked
  // for again as well.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
    updateGeometry();
    update();
  });
  // The subscriptions report later changes; this call takes over the state that already exists.
  _refresh();
}

void SyncStatusBanner::_onProgress() {
  const bool syncing = m_container.read(connectivitySyncListenerProvider).progress().state().isSyncing;
  // True only on the step from running to not running, so the counts are read again once per run
  // and not at each progress report.
  const bool ended = m_runGoing && !syncing;
  m_runGoing = syncing;
  _refresh();
  // Without this the strip would go on showing the records the run has just sent.
  if (ended) m_container.invalidate(syncCountsProvider);
}

void SyncStatusBanner::_refresh() {
  const SyncProgressState& progress = m_container.read(connectivitySyncListenerProvider).progress().state();
  const kit::AsyncValue<SyncCounts>& counts = m_container.read(syncCountsProvider).state();
  // While the counts are not available, both numbers read as zero.
  const SyncCounts cached = counts.valueOr(SyncCounts{});
  // Each number is chosen by itself: with 0 pending and 2 failed in the progress and 4 pending and
  // 1 failed cached, the strip shows 4 and 2.
  m_pending = progress.pending >= 1 ? progress.pending : cached.pending;
  m_failed = progress.failed >= 1 ? progress.failed : cached.failed;
  m_message = progress.message;

  Look look = Look::waiting;
  // The order decides: an error wins over a run in flight, and a run shows even when both numbers
  // are zero.
  if (progress.hasError) {
    look = Look::failed;
  } else if (progress.isSyncing) {
    look = Look::syncing;
  } else if (m_pending < 1 && m_failed < 1) {
    look = Look::hidden;
  }
  // Both comparisons need the old look, so they come before m_look is replaced.
  const bool wasHidden = m_look == Look::hidden;
  const bool changed = look != m_look;
  m_look = look;
  if (changed && look != Look::hidden) {
    // From nothing the strip appears in its colour; between two states the colour moves.
    m_fromColor = wasHidden ? stripColor() : shownColor();
    // Replaced only after the start colour is taken, because shownColor() still mixes towards the
    // old target. stripColor() already answers for the new look.
    m_toColor = stripColor();
    // Back to the start at once, then towards 1, so a change in the middle of a fade goes on from
    // the colour on screen. Coming from hidden, both colours are equal and the end is taken
    // directly.
    m_fade.setTarget(0, true);
    m_fade.setTarget(1, wasHidden);
  }
  if (look == Look::syncing) {
    // Progress reports come here repeatedly during a run; a ticker that already runs is left
    // alone.
    if (!m_spin.isRunning()) m_spin.start();
  } else {
    m_spin.stop();
  }
  _syncVisibility();
  updateGeometry();
  update();
}

void SyncStatusBanner::_syncVisibility() {
  // A strip without a parent yet must not open a window of its own; it shows once it is placed.
  const bool shown = m_look != Look::hidden;
  // Hiding is always allowed; showing waits for a parent, whose arrival calls this method again
  // through event().
  if (parentWidget() || !shown) setVisible(shown);
}

bool SyncStatusBanner::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) _syncVisibility();
  return QWidget::event(event);
}

QString SyncStatusBanner::text() const {
  switch (m_look) {
    case Look::hidden: return {};
    case Look::syncing: return m_message;
    case Look::failed: return ::tr("Sync failed — tap to retry", "सिंक विफल");
    case Look::waiting:
      // With 3 pending and 1 failed the English text reads "🟡 3 pending · 🔴 1 failed — tap to
      // sync".
      return QStringLiteral("🟡 ") + QString::number(m_pending) + ::tr(" pending · 🔴 ", " बाकी · 🔴 ") +
             QString::number(m_failed) + ::tr(" failed — tap to sync", " विफल — सिंक के लिए टैप करें");
  }
  return {};
}

QColor SyncStatusBanner::stripColor() const {
  switch (m_look) {
    case Look::failed: return QColor::fromRgba(kErrorColor);
    case Look::syncing: return QColor::fromRgba(kSyncingColor);
    default: return QColor::fromRgba(kWaitingColor);
  }
}

QColor SyncStatusBanner::shownColor() const {
  return syncBannerMix(m_fromColor, m_toColor.isValid() ? m_toColor : stripColor(), m_fade.value());
}

// The room between the icon and the chevron: at a width of 360 it starts at 40 and ends at 318, so
// 278 remain. A narrow strip gives 0, not a negative width. Callers use only the left edge and the
// width, so the height stays 0.
QRectF SyncStatusBanner::_textRect(qreal width) const {
  const qreal left = kSyncPadH + kSyncIconSize + kSyncGap;
  const qreal right = width - kSyncPadH - kSyncChevronSize - kSyncGap;
  return QRectF(left, kSyncPadV, qMax<qreal>(0, right - left), 0);
}

QStringList SyncStatusBanner::_lines(qreal width) const {
  return BrandPaint::wrapLines(text(), syncBannerFont(this), _textRect(width).width(), kSyncMaxLines);
}

// Must wrap with the same font and width as paintEvent(). With a line spacing of 15, one line
// gives 18 + 16 = 34, since the icon is taller, and two lines give 30 + 16 = 46.
int SyncStatusBanner::heightForWidth(int width) const {
  const QFontMetricsF fm(syncBannerFont(this));
  const qsizetype lines = qMax<qsizetype>(1, _lines(width).size());
  const qreal textHeight = lines * fm.lineSpacing();
  return static_cast<int>(std::ceil(qMax<qreal>(kSyncIconSize, textHeight) + 2 * kSyncPadV));
}

QSize SyncStatusBanner::sizeHint() const {
  const int w = width() > 0 ? width() : 640;
  return {w, heightForWidth(w)};
}

void SyncStatusBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), shownColor());
  const QRectF iconBox(kSyncPadH, (height() - kSyncIconSize) / 2.0, kSyncIconSize, kSyncIconSize);
  if (m_look == Look::syncing) {
    // One turn per second, taken from the clock and not from a counter: 2250 ms gives 0.25 of a
    // turn, however often the strip is painted.
    const qreal turns = static_cast<qreal>(ClockTicker::nowMs() % 1000) / 1000.0;
    BrandPaint::paintSpinner(p, iconBox.adjusted(1, 1, -1, -1), AppColors::color(AppColors::onDark), 2, turns);
  } else if (m_look == Look::failed) {
    AppIcons::error.paint(p, iconBox, kSyncIconSize, AppColors::color(AppColors::onDark));
  } else {
    AppIcons::cloudUpload.paint(p, iconBox, kSyncIconSize, AppColors::color(AppColors::onDark));
  }

  const QFont font = syncBannerFont(this);
  const QFontMetricsF fm(font);
  const QStringList lines = _lines(width());
  const QRectF box = _textRect(width());
  // Centres the block of lines as a whole; each line then moves down by one line spacing.
  qreal y = (height() - lines.size() * fm.lineSpacing()) / 2.0;
  p.setFont(font);
  p.setPen(AppColors::color(AppColors::onDark));
  for (const QString& line : lines) {
    p.drawText(QRectF(box.left(), y, box.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += fm.lineSpacing();
  }
  AppIcons::chevronRight.paint(p,
                               QRectF(width() - kSyncPadH - kSyncChevronSize, 0, kSyncChevronSize, height()),
                               kSyncChevronSize, QColor::fromRgba(kChevronColor));
}

void SyncStatusBanner::mousePressEvent(QMouseEvent* event) {
  // Taken here, so that the release that completes the tap comes to the strip.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void SyncStatusBanner::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the strip does not count as a tap, so dragging away cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    m_container.read(appRouterProvider).push(QLatin1String(kOfflineControlRoute));
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}
