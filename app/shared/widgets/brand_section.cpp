/*
 * Draws a rounded, outlined card with a heading row above one content widget. The constructor
 * builds the layouts, the card paints its own background and outline, and the child widgets paint
 * over it. The marker at the start of the heading asks its section for the bar and icon colours on
 * every paint, so both come from the one stored accent or its fallbacks.
 */
#include "shared/widgets/brand_section.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/section_accent.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The bar and the icon in front of a section title.
class SectionMarker : public QWidget {
 public:
  SectionMarker(const BrandSection* section, AppIcon icon, QWidget* parent)
      : QWidget(parent), m_section(section), m_icon(icon) {
    // Bar 4, gap 8 and icon 18 make 30 px; the icon's x of 12 in paintEvent rests on the same
    // numbers.
    setFixedSize(4 + 8 + 18, 20);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_section->barColor());
    p.drawRoundedRect(QRectF(0, 0, 4, 20), 4, 4);
    m_icon.paint(p, QRectF(12, 1, 18, 18), 18, m_section->iconColor());
  }

 private:
  const BrandSection* m_section;
  AppIcon m_icon;
};
}  // namespace

BrandSection::BrandSection(BiText title, AppIcon icon, QWidget* content, QWidget* trailingAction,
                           std::optional<QColor> accent, QWidget* parent)
    : QWidget(parent), m_accent(std::move(accent)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  auto* heading = new QHBoxLayout;
  heading->setContentsMargins(0, 0, 0, 0);
  heading->setSpacing(0);
  heading->addWidget(new SectionMarker(this, icon, this), 0, Qt::AlignVCenter);
  heading->addSpacing(6);
  m_title = new BrandText(
      std::move(title),
      [](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{17, 700, AppTypeScaling::textOnly});
      },
      AppColors::color(AppColors::onSurface), 2, 0, this);
  // Ignored keeps the title's one-line width out of the layout's sums, so a long title wraps in
  // the room left over instead of widening the card.
  m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  heading->addWidget(m_title, 1, Qt::AlignVCenter);
  if (trailingAction) heading->addWidget(trailingAction, 0, Qt::AlignVCenter);
  column->addLayout(heading);
  if (content) {
    if (m_accent) {
      // Without an accent the content goes straight into the column and m_wrapper stays null,
      // which users of accentWrapper() must allow for.
      m_wrapper = new SectionAccent(*m_accent, content, this);
      column->addWidget(m_wrapper);
    } else {
      column->addWidget(content);
    }
  }
}

QColor BrandSection::barColor() const {
  return m_accent.value_or(AppColors::color(AppColors::brandAccent));
}

QColor BrandSection::iconColor() const {
  return m_accent.value_or(AppColors::color(AppColors::brandSectionIcon));
}

void BrandSection::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(AppColors::color(AppColors::outlineVariant), 1));
  p.setBrush(AppColors::color(AppColors::surface));
  // The half-pixel inset keeps the 1 px outline inside the widget and on whole pixels.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}
