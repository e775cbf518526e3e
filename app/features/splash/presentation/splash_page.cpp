#include "features/splash/presentation/splash_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/messaging/fcm_service.h"
#include "core/notifications/calendar_reminder_service.h"
#include "core/startup/presentation/bootstrap_splash.h"
#include "core/sync/firestore_sync_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "features/calendar/domain/calendar_notifier.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/brand_paint.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

QColor white(qreal opacity) {
  QColor c = AppColors::color(AppColors::onDark);
  c.setAlphaF(opacity);
  return c;
}

QFont spaced(qreal px, int weight, qreal letterSpacing, bool italic = false) {
  QFont f = AppFonts::font(px, weight);
  f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  f.setItalic(italic);
  return f;
}

// One centred line with an optional soft dark shadow under it; returns its height.
qreal drawLine(QPainter& p, qreal centreX, qreal top, const QString& text, const QFont& font,
               const QColor& color, bool shadow = false) {
  const QFontMetricsF fm(font);
  const qreal w = fm.horizontalAdvance(text);
  const QRectF box(centreX - w / 2 - 4, top, w + 8, fm.height());
  p.setFont(font);
  if (shadow) {
    p.setPen(AppColors::color(AppColors::textShadow));
    p.drawText(box.translated(0, 2), Qt::AlignCenter, text);
  }
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter, text);
  return fm.height();
}

// Swallows whatever push registration throws: the splash must not depend on it.
QCoro::Task<> registerPush(FcmService* fcm) {
  try {
    co_await fcm->initialize();
  } catch (...) {
  }
}

QCoro::Task<> restoreSession(QPointer<SplashPage> page, kit::ProviderContainer* container) {
  // The restore handles its own failures and only moves the session state; the router reacts to it.
  co_await container->read(authSessionProvider).initialize();
  if (!page) co_return;
  const AuthSessionState& session = container->read(authSessionProvider).state();
  if (session.phase != AuthPhase::authenticated || !session.user) co_return;
  container->read(firestoreSyncServiceProvider)
      .startSyncAll(FirestoreSyncService::sessionSchoolId(*container), session.user->uid);
  // Today's calendar reminders: the calendar's first load hands them on, and they are asked for once
  // more with the same list; the reminder service shows each entry once a day, so nothing shows twice.
  const QList<CalendarEvent> events = container->read(calendarProvider).state();
  container->read(calendarReminderServiceProvider).startNotifyTodayEvents(events);
}

}  // namespace

SplashPage::SplashPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_ticker([this] { update(); }) {
  setObjectName(QStringLiteral("splashPage"));
}

qint64 SplashPage::_elapsedMs() const {
  return m_shownAtMs < 0 ? 0 : ClockTicker::nowMs() - m_shownAtMs;
}

qreal SplashPage::logoProgress() const {
  return std::clamp(_elapsedMs() / qreal(kLogoMs), 0.0, 1.0);
}

qreal SplashPage::textProgress() const {
  return std::clamp((_elapsedMs() - kLogoMs - kTextDelayMs) / qreal(kTextMs), 0.0, 1.0);
}

void SplashPage::showEvent(QShowEvent*) {
  if (m_shownAtMs >= 0) return;  // everything below happens once, on the first showing
  m_shownAtMs = ClockTicker::nowMs();
  m_ticker.start();
  // The handle dies with the page, so a page left early starts nothing.
  m_sessionTimer = kit::Clock::instance().singleShot(std::chrono::milliseconds(kSessionStartMs),
                                                     [this] { _startSession(); });
}

void SplashPage::_startSession() {
  kit::detached(registerPush(&m_container.read(fcmServiceProvider)), QStringLiteral("splash push"));
  kit::detached(restoreSession(QPointer<SplashPage>(this), &m_container), QStringLiteral("splash session"));
}

void SplashPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  BootstrapSplash::paintGradient(p, rect());

  // Two soft circles, partly beyond the top-right and bottom-left corners.
  p.setPen(Qt::NoPen);
  p.setBrush(white(0.08));
  p.drawEllipse(QRectF(width() - 220 + 60, -60, 220, 220));
  p.setBrush(white(0.06));
  p.drawEllipse(QRectF(-80, height() - 300 + 80, 300, 300));

  const qreal logo = logoProgress();
  const qreal text = textProgress();
  const qreal logoFade = QEasingCurve(QEasingCurve::InCubic).valueForProgress(logo);
  QEasingCurve elastic(QEasingCurve::OutElastic);
  elastic.setAmplitude(1.0);
  elastic.setPeriod(0.4);
  const qreal logoScale = 0.7 + 0.3 * elastic.valueForProgress(logo);
  const qreal textFade = QEasingCurve(QEasingCurve::InCubic).valueForProgress(text);
  const qreal textRise = 1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(text);

  const QFont nameFont = spaced(36, 900, 3);
  const QFont chipFont = spaced(12, 700, 2.5);
  const QFont byFont = spaced(11, 600, 2.5);
  const QFont orgFont = spaced(26, 800, 1);
  const QFont villageFont = spaced(18, 500, 1.5);
  const QFont mottoFont = spaced(11, 400, 0.5, true);
  const qreal chipH = QFontMetricsF(chipFont).height() + 8;
  const qreal productH = 110 + 28 + QFontMetricsF(nameFont).height() + 8 + chipH;
  const qreal presenterH = QFontMetricsF(byFont).height() + 6 + QFontMetricsF(orgFont).height() + 4 +
                           QFontMetricsF(villageFont).height() + 8 + QFontMetricsF(mottoFont).height();
  const qreal totalH = productH + 48 + 14 + 24 + presenterH;
  const qreal cx = width() / 2.0;
  qreal y = (height() - totalH) / 2.0;

  // The product block fades and springs in around its own centre.
  p.save();
  p.setOpacity(logoFade);
  const QPointF productCentre(cx, y + productH / 2);
  p.translate(productCentre);
  p.scale(logoScale, logoScale);
  p.translate(-productCentre);
  const QRectF logoBox(cx - 55, y, 110, 110);
  BrandPaint::paintShadow(p, logoBox, 30, BrandPaint::Shadow{AppColors::color(AppColors::logoShadow), 8, 20});
  p.setBrush(white(0.15));
  p.setPen(QPen(white(0.35), 2));
  p.drawRoundedRect(logoBox, 30, 30);
  AppIcons::school.paint(p, logoBox, 60, AppColors::color(AppColors::onDark));
  qreal py = y + 110 + 28;
  py += drawLine(p, cx, py, QStringLiteral("Lumora"), nameFont, AppColors::color(AppColors::onDark), true) + 8;
  const QString chip = QStringLiteral("VERSION  3.0");
  const qreal chipW = QFontMetricsF(chipFont).horizontalAdvance(chip) + 24;
  const QRectF chipBox(cx - chipW / 2, py, chipW, chipH);
  p.setBrush(white(0.20));
  p.setPen(QPen(white(0.30), 1));
  p.drawRoundedRect(chipBox, chipH / 2, chipH / 2);
  p.setFont(chipFont);
  p.setPen(AppColors::color(AppColors::onDark));
  p.drawText(chipBox, Qt::AlignCenter, chip);
  p.restore();
  y += productH + 48;

  // The ornament and the presenter block fade in; the block also rises by 40 % of its height.
  p.save();
  p.setOpacity(textFade);
  p.fillRect(QRectF(cx - 7 - 8 - 50, y + 7, 50, 1), white(0.40));
  AppIcons::sparkle.paint(p, QRectF(cx - 7, y, 14, 14), 14, white(0.60));
  p.fillRect(QRectF(cx + 7 + 8, y + 7, 50, 1), white(0.40));
  y += 14 + 24;
  p.translate(0, textRise * 0.4 * presenterH);
  y += drawLine(p, cx, y, QStringLiteral("PRESENTED BY"), byFont, white(0.55)) + 6;
  y += drawLine(p, cx, y, QStringLiteral("दोर्नवी ट्रस्ट"), orgFont, AppColors::color(AppColors::onDark), true) + 4;
  y += drawLine(p, cx, y, QStringLiteral("Morvashi"), villageFont, white(0.85)) + 8;
  drawLine(p, cx, y, QStringLiteral("Empowering Education · Transforming Lives"), mottoFont, white(0.55));
  p.restore();

  // The progress ring and its line along the bottom follow the presenter fade.
  p.save();
  p.setOpacity(textFade);
  const QFont statusFont = AppFonts::font(12, 400);
  const qreal statusH = QFontMetricsF(statusFont).height();
  const qreal ringTop = height() - 48 - statusH - 8 - 28;
  BrandPaint::paintSpinner(p, QRectF(cx - 14, ringTop, 28, 28), white(0.55), 2.5, _elapsedMs() / 1400.0);
  drawLine(p, cx, ringTop + 28 + 8, QStringLiteral("Initializing Smart Classroom..."), statusFont,
           white(0.45));
  p.restore();
}
