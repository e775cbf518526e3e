/*
 * Draws an announcement strip with a pulsing badge and a moving shine, and decides when it is
 * shown. The constructor applies the cached text and then starts a detached read of the cloud
 * document, which renews the cache and updates the strip if it still exists. Both routes end in
 * the same step, which works out the visibility and starts the ticker. The ticker advances a
 * single phase value, and painting derives both the badge's scale and the shine's position from
 * it.
 */
#include "core/offers/presentation/offer_banner.h"

#include "core/theme/app_tokens.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/provider.h"
#include "shared/widgets/brand_paint.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <stdexcept>

namespace {

const QString kOfferSettingsBox = QStringLiteral("settings");
const QString kTextKey = QStringLiteral("offer_text");
const QString kUntilKey = QStringLiteral("offer_until");
const QString kConfigPath = QStringLiteral("website_config/main");
constexpr int kOfferBannerHeight = 34;
constexpr qreal kBadgeGap = 10;
constexpr qreal kOfferSidePad = 12;

QFont badgeFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{11, 900, AppTypeScaling::textOnly});
}
QFont offerLineFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{13, 700, AppTypeScaling::textOnly});
}

// A cached value; anything but a text counts as absent.
std::optional<QString> cachedText(const kit::Box& box, const QString& key) {
  const QVariant v = box.get(key);
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

}  // namespace

OfferBanner::OfferBanner(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_ticker([this] { _tick(); }) {
  setObjectName(QStringLiteral("OfferBanner"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);  // the strip has no action
  hide();
  // The cache goes first, so the cloud's answer replaces the cached text and never the other way
  // round.
  _loadCached();
  kit::detached(_refresh(QPointer<OfferBanner>(this), container.read(cloudAppProvider).firestore()),
                QStringLiteral("OfferBanner"));
}

OfferBanner::~OfferBanner() {
  // The tick callback holds `this`, so it is stopped before the members go.
  m_ticker.stop();
}

void OfferBanner::_loadCached() {
  try {
    const kit::Box& settings = kit::BoxStore::instance().box(kOfferSettingsBox);
    _apply(cachedText(settings, kTextKey), cachedText(settings, kUntilKey));
  } catch (const std::exception&) {
    // No cached copy to show: the strip stays hidden until the cloud answers.
  }
}

QCoro::Task<> OfferBanner::_refresh(QPointer<OfferBanner> self, cloud::Firestore& db) {
  try {
    // The widget may be destroyed during this wait, so `self` is tested before each later use. The
    // cache is written either way.
    const cloud::DocumentSnapshot snap = co_await db.doc(kConfigPath).get();
    const DocumentReader in(snap.data());
    const auto announcement = in.text(QStringLiteral("announcement"));
    const auto endText = in.text(QStringLiteral("freeUntil"));
    kit::Box& settings = kit::BoxStore::instance().box(kOfferSettingsBox);
    // An absent field is stored as an empty text instead of being skipped; otherwise a withdrawn
    // announcement would return from the cache at the next start.
    settings.put(kTextKey, announcement.value_or(QString()));
    settings.put(kUntilKey, endText.value_or(QString()));
    if (self) self->_apply(announcement, endText);
  } catch (...) {
    // Offline without a copy, a refused read, a field of another kind or a failed write: the cached
    // state stays as it was.
  }
  // Set after a failure as well: it says that the attempt is over, not that it succeeded.
  if (self) self->m_refreshed = true;
}

bool OfferBanner::isShownAt(const QString& announcement, const QString& endText,
                            const kit::LocalDateTime& now) {
  if (announcement.trimmed().isEmpty()) return false;
  const auto end = kit::LocalDateTime::parseLenient(endText);
  // An end that is missing or cannot be read means no limit, not an expired offer.
  if (!end) return true;
  // One day is added so that the end date itself still counts: an end on the 10th at 00:00 keeps
  // the strip through the 10th and drops it from 00:00 on the 11th. An end with a time of day runs
  // 24 hours past that time.
  return now < *end + std::chrono::seconds(86'400);
}

void OfferBanner::_apply(const std::optional<QString>& announcement, const std::optional<QString>& endText) {
  const QString text = announcement.value_or(QString());
  m_text = text.trimmed();
  m_visible = isShownAt(text, endText.value_or(QString()), kit::LocalDateTime::now());
  // A ticker that already runs keeps its start time, so the cloud's answer does not make the
  // animation jump.
  if (m_visible && !m_ticker.isRunning()) {
    m_startMs = ClockTicker::nowMs();
    m_ticker.start();
  }
  _syncVisibility();
  updateGeometry();
  update();
}

void OfferBanner::_syncVisibility() {
  // A strip without a parent yet must not open a window of its own; it shows once it is placed.
  if (parentWidget() || !m_visible) setVisible(m_visible);
}

bool OfferBanner::event(QEvent* event) {
  // By the time this event arrives parentWidget() is the new parent, so a strip that had to wait
  // for one can show now.
  if (event->type() == QEvent::ParentChange) _syncVisibility();
  return QWidget::event(event);
}

void OfferBanner::_tick() {
  const qint64 elapsed = ClockTicker::nowMs() - m_startMs;
  // The phase within the cycle, from 0 up to but not including 1; a quarter of kCycleMs gives
  // 0.25. The modulo makes it start over.
  m_value = (elapsed % kCycleMs) / static_cast<qreal>(kCycleMs);
  if (isVisible()) update();
}

// The badge grows over the first 40% of the cycle and then holds its size until the phase wraps.
// At 0.2 the curve is halfway, giving 0.95 + 0.17 × 0.5 = 1.035; from 0.4 on it is 1.12. A
// negative phase counts as 0.
qreal OfferBanner::badgeScaleAt(qreal v) {
  constexpr qreal kFrom = 0.95;
  constexpr qreal kTo = 1.12;
  constexpr qreal kGrowth = 0.4;
  if (v >= kGrowth) return kTo;
  static const QEasingCurve curve(QEasingCurve::InOutCubic);
  return kFrom + (kTo - kFrom) * curve.valueForProgress(qMax<qreal>(0, v) / kGrowth);
}

QSize OfferBanner::sizeHint() const {
  return {QWidget::sizeHint().width(), kOfferBannerHeight};
}

void OfferBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  QLinearGradient g(area.topLeft(), area.topRight());
  g.setColorAt(0, AppColors::color(AppColors::dangerDark));
  g.setColorAt(0.5, AppColors::color(AppColors::warning));
  g.setColorAt(1, AppColors::color(AppColors::dangerDark));
  p.fillRect(area, g);

  // Badge and announcement are centred together; the announcement is cut to what is left.
  const QFont bFont = badgeFont(this);
  const QFont tFont = offerLineFont(this);
  const QString badge = QStringLiteral("NEW");
  // The text is centred in this box, so the additions leave 6 px on either side and 2 px above and
  // below.
  const QSizeF badgeSize(QFontMetricsF(bFont).horizontalAdvance(badge) + 12,
                         QFontMetricsF(bFont).height() + 4);
  // A strip 400 px wide with a badge of 40 leaves 400 - 24 - 40 - 10 = 326 for the text. The clamp
  // keeps a very narrow strip from giving a negative width.
  const qreal room = qMax<qreal>(0, area.width() - 2 * kOfferSidePad - badgeSize.width() - kBadgeGap);
  // The extra pixel gives a text that fits some slack, so that rounding does not get it cut.
  const qreal textWidth = qMin(room, QFontMetricsF(tFont).horizontalAdvance(m_text) + 1);
  const qreal left = area.center().x() - (badgeSize.width() + kBadgeGap + textWidth) / 2;

  const QRectF badgeBox(QPointF(left, area.center().y() - badgeSize.height() / 2), badgeSize);
  p.save();
  const qreal scale = badgeScaleAt(m_value);
  // Moving the centre to the origin and back makes the badge grow around its middle instead of
  // drifting. The layout uses the unscaled size, so at 1.12 a badge 40 px wide reaches 2.4 px into
  // the gap. The restore below keeps the scale off the text.
  p.translate(badgeBox.center());
  p.scale(scale, scale);
  p.translate(-badgeBox.center());
  QPainterPath pill;
  pill.addRoundedRect(badgeBox, 6, 6);
  p.fillPath(pill, AppColors::color(AppColors::offerPill));
  p.setFont(bFont);
  p.setPen(AppColors::color(AppColors::onOfferPill));
  p.drawText(badgeBox, Qt::AlignCenter, badge);
  p.restore();

  const QRectF textBox(badgeBox.right() + kBadgeGap, 0, textWidth, area.height());
  BrandPaint::drawElided(p, textBox, m_text, tFont, AppColors::color(AppColors::onDark));

  // The shine: a quarter of the window wide, clipped to the strip.
  const qreal windowWidth = window() ? window()->width() : width();
  const qreal bandWidth = windowWidth / 4;
  // The shine's position is counted across the window, so the strip's own offset is taken off: a
  // band at 300 in a strip that starts at 200 is drawn at 100.
  const qreal bandLeft = shineLeftAt(m_value, windowWidth) - mapTo(window(), QPoint(0, 0)).x();
  QLinearGradient shine(QPointF(bandLeft, 0), QPointF(bandLeft + bandWidth, 0));
  // Both ends use the text colour at zero opacity, so the band fades out at its edges.
  shine.setColorAt(0, BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0));
  shine.setColorAt(0.5, AppColors::color(AppColors::onDarkShine));
  shine.setColorAt(1, BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0));
  // The band can lie partly or wholly outside the strip, depending on the phase.
  p.setClipRect(area);
  p.fillRect(QRectF(bandLeft, 0, bandWidth, area.height()), shine);
}
