/*
 * Paints the strip and its one line of text by hand and leaves only the button to a real widget.
 * Provider changes copy the offer into m_offer, and visibility, colour, text and the click handler
 * work from that copy. A language change relabels the button and repaints, since the line is put
 * together anew at each paint.
 */
#include "core/update/presentation/update_banner.h"

#include "core/theme/app_tokens.h"
#include "core/l10n/app_locale.h"
#include "core/theme/app_icon.h"
#include "core/update/app_update_provider.h"
#include "core/update/update_download.h"
#include "kit/provider.h"
#include "shared/widgets/brand_paint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kUpdateBannerHeight = 40;
constexpr int kPadLeft = 12;
constexpr int kUpdateIconSize = 18;
constexpr int kUpdateBannerGap = 8;

QFont updateLineFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{13, 600, AppTypeScaling::textOnly});
}
}  // namespace

UpdateBanner::UpdateBanner(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_download(new QPushButton(this)) {
  setObjectName(QStringLiteral("UpdateBanner"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_download->setObjectName(QStringLiteral("UpdateBannerDownload"));
  m_download->setCursor(Qt::PointingHandCursor);
  m_download->setFont(AppFonts::font(this, AppTypeRole{13, 700, AppTypeScaling::textOnly}));
  m_download->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                     " border-radius: 4px; padding: 3px 12px; }"
                     "QPushButton:pressed { background: %3; }")
          .arg(AppColors::css(AppColors::surface), AppColors::css(AppColors::primary), AppColors::css(AppColors::infoFill)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadLeft, 6, 8, 6);
  // The stretch pushes the button to the right and keeps the left side free for the painted icon
  // and text.
  row->addStretch(1);
  row->addWidget(m_download);
  connect(m_download, &QPushButton::clicked, this, [this] {
    // Nothing else happens in the program, also when the desktop cannot open the address.
    if (m_offer) UpdateDownload::open(m_container, m_offer->url);
  });
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslate(); });
  _retranslate();
  hide();
  m_container.listen(appUpdateProvider, this, [this] { _refresh(); });
  _refresh();
}

void UpdateBanner::_refresh() {
  const UpdateInfo* offer = offeredUpdate(m_container);
  m_offer = offer ? std::optional<UpdateInfo>(*offer) : std::nullopt;
  _syncVisibility();
  update();
}

void UpdateBanner::_syncVisibility() {
  // A strip without a parent yet must not open a window of its own; it shows once it is placed.
  if (parentWidget() || !m_offer) setVisible(m_offer.has_value());
}

bool UpdateBanner::event(QEvent* event) {
  // Placing the strip under a parent is the moment an offer held back until then can show.
  if (event->type() == QEvent::ParentChange) _syncVisibility();
  return QWidget::event(event);
}

void UpdateBanner::_retranslate() {
  m_download->setText(::tr("Download", "डाउनलोड"));
  // The two labels can differ in width, so the layout has to ask for the size again.
  updateGeometry();
  update();
}

QString UpdateBanner::text() const {
  if (!m_offer) return {};
  // For version 3.1.0 with the notes "Faster start" the English line is "New update available
  // (v3.1.0) — Faster start".
  QString line = ::tr("New update available", "नया अपडेट उपलब्ध") + QStringLiteral(" (v") + m_offer->version +
                 QLatin1Char(')');
  if (!m_offer->notes.isEmpty()) line += QStringLiteral(" — ") + m_offer->notes;
  return line;
}

QColor UpdateBanner::stripColor() const {
  return QColor::fromRgba(m_offer && m_offer->mandatory ? kMandatoryColor : kOptionalColor);
}

QSize UpdateBanner::sizeHint() const {
  // The width comes from the row layout; the height is 40 whatever the button would need.
  return {QWidget::sizeHint().width(), kUpdateBannerHeight};
}

QRectF UpdateBanner::_textRect() const {
  // 12 + 18 + 8 puts the text at x = 38; with the button at x = 600 it ends at 592 and is 554
  // wide. On a strip too narrow for both, qMax gives width 0 instead of a negative one.
  const qreal left = kPadLeft + kUpdateIconSize + kUpdateBannerGap;
  const qreal right = m_download->geometry().left() - kUpdateBannerGap;
  return QRectF(left, 0, qMax<qreal>(0, right - left), height());
}

void UpdateBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), stripColor());
  AppIcons::systemUpdate.paint(p, QRectF(kPadLeft, 0, kUpdateIconSize, height()), kUpdateIconSize,
                               AppColors::color(AppColors::onDark));
  BrandPaint::drawElided(p, _textRect(), text(), updateLineFont(this), AppColors::color(AppColors::onDark));
}
