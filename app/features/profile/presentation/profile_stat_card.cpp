#include "features/profile/presentation/profile_stat_card.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QLabel* centred(const QString& text, const QString& style) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setStyleSheet(style);
  return label;
}
}  // namespace

ProfileStatCard::ProfileStatCard(QString symbol, BiText label, QWidget* parent)
    : QWidget(parent),
      m_label(std::move(label)),
      m_valueText(
          centred(QStringLiteral("0"), QStringLiteral("color: #15233D; font-size: 26px; font-weight: 800;"))),
      m_labelText(
          centred(m_label.text(), QStringLiteral("color: #44536D; font-size: 12px; font-weight: 500;"))) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 16, 12, 16);
  layout->setSpacing(4);
  layout->addWidget(centred(symbol, QStringLiteral("font-size: 24px;")));
  layout->addWidget(m_valueText);
  layout->addWidget(m_labelText);
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this,
          [this] { m_labelText->setText(m_label.text()); });
}

void ProfileStatCard::setValue(const QString& value) {
  m_valueText->setText(value);
}

QString ProfileStatCard::value() const {
  return m_valueText->text();
}

QString ProfileStatCard::label() const {
  return m_labelText->text();
}

void ProfileStatCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -4);
  BrandPaint::paintShadow(p, box, 14, {AppColors::color(AppColors::cardShadow), 2, 8});
  p.setPen(QPen(AppColors::color(AppColors::outlineVariant), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}
