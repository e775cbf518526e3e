/*
 * Paints a fixed-size icon button and keeps its tooltip and accessible name in the app's current
 * language; it takes no action of its own on a click.
 */
#include "features/smart_board/presentation/pages/smart_board/kiosk_exit_button.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QPainter>

namespace {
constexpr qreal kExitIconSize = 24;
}  // namespace

KioskExitButton::KioskExitButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("kioskExitButton"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(kSide, kSide);
  // With this as context the connection ends with the button. The new language flag is ignored,
  // since the text is looked up again.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this](bool) { _applyTooltip(); });
  _applyTooltip();
}

void KioskExitButton::_applyTooltip() {
  const QString text = ::tr("Exit Kiosk", "कियोस्क से बाहर");
  setToolTip(text);
  // The button shows no text, so a screen reader depends on this name.
  setAccessibleName(text);
}

void KioskExitButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(AppColors::color(AppColors::scrim));
  p.drawRoundedRect(QRectF(rect()), AppRadius::s, AppRadius::s);
  AppIcons::fullscreenExit.paint(p, QRectF(rect()), kExitIconSize, AppColors::color(AppColors::onDark));
}
