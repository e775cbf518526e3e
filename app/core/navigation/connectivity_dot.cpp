/*
 * Paints a rounded pill with a wifi icon and, unless compact, a word beside it, from one boolean
 * copied out of the connectivity provider. A provider change and a language switch end in the same
 * three steps: new tooltip, new size hint, repaint. The label is not stored; sizing and painting
 * both ask label() for it, so they agree on the current state and language.
 */
#include "core/navigation/connectivity_dot.h"

#include "core/theme/app_tokens.h"
#include "core/l10n/app_locale.h"
#include "core/network/network_info.h"
#include "core/theme/app_icon.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int kDotHeight = 28;
constexpr qreal kDotRadius = 14;
constexpr qreal kDotIconSize = 14;
constexpr qreal kDotGap = 4;
constexpr qreal kDotPadX = 10;
constexpr qreal kLabelSize = 12;

struct Look {
  QRgb foreground;
  QRgb background;
};
constexpr Look kOnline{AppColors::successDark, AppColors::successFill};
constexpr Look kOffline{AppColors::warningInk, AppColors::warningFill};
}  // namespace

ConnectivityDot::ConnectivityDot(kit::ProviderContainer& container, bool compact, QWidget* parent)
    : QWidget(parent), m_container(container), m_compact(compact) {
  setObjectName(QStringLiteral("connectivityDot"));
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this](bool) {
    _applyTexts();
    updateGeometry();
    update();
  });
  m_container.listen(connectivityStreamProvider, this, [this] { _read(); });
  // Gives the state and tooltip their first values without waiting for a change to be announced.
  _read();
}

void ConnectivityDot::_read() {
  const kit::AsyncValue<bool>& status = m_container.read(connectivityStreamProvider).state();
  // Nothing reported yet, or a failing stream, reads as online.
  m_online = !status.hasValue() || *status.value();
  _applyTexts();
  updateGeometry();
  update();
}

void ConnectivityDot::setCompact(bool compact) {
  if (compact == m_compact) return;
  m_compact = compact;
  updateGeometry();
  update();
}

QString ConnectivityDot::label() const {
  if (m_compact) return {};
  return m_online ? ::tr("Online", "ऑनलाइन") : ::tr("Offline", "ऑफ़लाइन");
}

void ConnectivityDot::_applyTexts() {
  setToolTip(m_online ? ::tr("Online", "ऑनलाइन") : ::tr("Offline Mode Active", "ऑफलाइन मोड सक्रिय"));
  setAccessibleName(toolTip());
}

QSize ConnectivityDot::sizeHint() const {
  qreal width = 2 * kDotPadX + kDotIconSize;
  if (!m_compact) {
    width +=
        kDotGap + QFontMetricsF(AppFonts::font(this, AppTypeRole{kLabelSize, 600, AppTypeScaling::textOnly}))
                      .horizontalAdvance(label());
  }
  // Compact is 2 * 10 + 14 = 34 wide. A label 40.3 wide makes it 34 + 4 + 40.3 = 78.3, rounded up
  // to 79 so that the text does not lose a fraction of a pixel.
  return QSize(static_cast<int>(std::ceil(width)), kDotHeight);
}

void ConnectivityDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Look look = m_online ? kOnline : kOffline;
  const QColor fg = QColor::fromRgba(look.foreground);
  // The pill keeps its height and is centred when a layout makes the widget taller: in 56 pixels
  // it starts at 14.
  const QRectF pill(0, (height() - kDotHeight) / 2.0, width(), kDotHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(look.background));
  painter.drawRoundedRect(pill, kDotRadius, kDotRadius);
  const QRectF iconBox(pill.left() + kDotPadX, pill.center().y() - kDotIconSize / 2, kDotIconSize,
                       kDotIconSize);
  (m_online ? AppIcons::wifi : AppIcons::wifiOff).paint(painter, iconBox, kDotIconSize, fg);
  if (!m_compact) {
    // The extra pixel reaches into the right padding as slack against eliding: at width 79 the
    // text starts at 28 and gets 42 pixels for a 40.3 label.
    const QRectF text(iconBox.right() + kDotGap, pill.top(),
                      pill.right() - iconBox.right() - kDotGap - kDotPadX + 1, pill.height());
    BrandPaint::drawElided(painter, text, label(),
                           AppFonts::font(this, AppTypeRole{kLabelSize, 600, AppTypeScaling::textOnly}), fg);
  }
}
