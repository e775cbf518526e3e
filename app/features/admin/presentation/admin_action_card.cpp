#include "features/admin/presentation/admin_action_card.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QWidget>
#include <QPainter>

namespace {

constexpr qreal kRadius = 14;
constexpr qreal kPad = 14;

void paintCardBox(QPainter& p, const QRectF& box, const QColor& border, bool hover) {
  BrandPaint::paintShadow(p, box, kRadius, {AppColors::color(AppColors::cardShadowStrong), 2, 8});
  p.setPen(QPen(border, 1));
  p.setBrush(AppColors::color(hover ? AppColors::hoverFill : AppColors::surface));
  p.drawRoundedRect(box, kRadius, kRadius);
}

QFont titleFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{15, 700, AppTypeScaling::textOnly});
}
QFont footerFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{12.5, 400, AppTypeScaling::textOnly});
}

}  // namespace

AdminActionCard::AdminActionCard(AppIcon icon, BiText title, std::function<void()> onTap, Options options,
                                 QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_title(std::move(title)), m_options(std::move(options)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setAccessibleName(m_title.text());
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  BiText::followLanguage(this);
}

QRectF AdminActionCard::_textRect() const {
  const QRectF box = QRectF(rect()).adjusted(3, 2, -3, -5);
  return box.adjusted(kPad, kPad + 44, -kPad, -kPad);
}

QStringList AdminActionCard::shownTitleLines() const {
  return BrandPaint::wrapLines(m_title.text(), titleFont(this), _textRect().width(), 2);
}

QStringList AdminActionCard::shownFooterLines() const {
  if (!m_options.footer) return {};
  return BrandPaint::wrapLines(m_options.footer->text(), footerFont(this), _textRect().width(),
                               m_options.footerIsLink ? 1 : 2);
}

void AdminActionCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(3, 2, -3, -5);
  const QColor border = m_options.accentBorder ? BrandPaint::withOpacity(m_options.accent, 0.35)
                                               : AppColors::color(AppColors::outlineVariant);
  paintCardBox(p, box, hasFocus() ? m_options.accent : border, underMouse());
  m_icon.paint(p, QRectF(box.left() + kPad, box.top() + kPad, 34, 34), 32, m_options.accent);

  const QRectF text = _textRect();
  qreal y = text.top();
  p.setFont(titleFont(this));
  p.setPen(AppColors::color(AppColors::onSurface));
  const qreal titleLine = QFontMetricsF(titleFont(this)).height();
  for (const QString& line : shownTitleLines()) {
    p.drawText(QRectF(text.left(), y, text.width(), titleLine), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += titleLine;
  }
  if (!m_options.footer) return;
  y += 4;
  p.setFont(footerFont(this));
  p.setPen(m_options.footerIsLink ? m_options.accent : AppColors::color(AppColors::secondaryText));
  const qreal footerLine = QFontMetricsF(footerFont(this)).height();
  for (const QString& line : shownFooterLines()) {
    if (y + footerLine > box.bottom() - 4) break;
    p.drawText(QRectF(text.left(), y, text.width(), footerLine), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += footerLine;
  }
}

AdminCountTile::AdminCountTile(AppIcon icon, BiText label, qint64 value, std::function<void()> onTap,
                               QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_label(std::move(label)), m_value(QString::number(value)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setAccessibleName(m_label.text());
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  BiText::followLanguage(this);
}

void AdminCountTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(3, 2, -3, -5);
  const QColor accent = AppColors::color(AppColors::primary);
  paintCardBox(p, box, hasFocus() ? accent : AppColors::color(AppColors::outlineVariant), underMouse());
  const QRectF inner = box.adjusted(kPad, kPad - 2, -kPad, -kPad + 2);
  m_icon.paint(p, QRectF(inner.left(), inner.top(), 28, 28), 26, accent);
  AppIcons::arrowForward.paint(p, QRectF(inner.right() - 18, inner.top() + 4, 18, 18), 16,
                               AppColors::color(AppColors::outline));
  const QFont labelFont = AppFonts::font(this, AppTypeRole{12.5, 400, AppTypeScaling::textOnly});
  const QFont valueFont = AppFonts::font(this, AppTypeRole{26, 700, AppTypeScaling::textOnly});
  const qreal labelH = QFontMetricsF(labelFont).height();
  const qreal valueH = QFontMetricsF(valueFont).height();
  p.setFont(labelFont);
  p.setPen(AppColors::color(AppColors::secondaryText));
  const QRectF labelBox(inner.left(), inner.bottom() - labelH, inner.width(), labelH);
  p.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
             p.fontMetrics().elidedText(m_label.text(), Qt::ElideRight, static_cast<int>(labelBox.width())));
  p.setFont(valueFont);
  p.setPen(AppColors::color(AppColors::onSurface));
  p.drawText(QRectF(inner.left(), labelBox.top() - valueH, inner.width(), valueH),
             Qt::AlignLeft | Qt::AlignVCenter, m_value);
}
