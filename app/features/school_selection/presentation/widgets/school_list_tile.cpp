/*
 * Draws a school as a rounded card and turns a click or an activation key into one tap action. The
 * constructor lays out logo, texts and chevron as child widgets, and paintEvent() paints the
 * shadow, fill and border behind them. The mouse and hover handlers keep two flags that choose the
 * fill, and mouse and keyboard meet in tap().
 */
#include "features/school_selection/presentation/widgets/school_list_tile.h"

#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "features/school_selection/presentation/widgets/school_logo.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kTileRadius = 12;
// Its margins are used twice: the layout keeps the content clear of them, and paintEvent() takes
// them off to find the card.
const BrandPaint::Shadow kShadow{AppColors::color(AppColors::cardShadowLight), 2, 6};

}  // namespace

SchoolListTile::SchoolListTile(kit::ProviderContainer& container, School school, QStringList lines, Style style,
                               std::function<void(const School&)> onTap, QWidget* parent)
    : QWidget(parent), m_school(std::move(school)), m_lines(std::move(lines)), m_onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("schoolListTile"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Reads the member, because the `school` parameter has been moved from.
  setAccessibleName(m_school.name);

  const QMargins shadow = kShadow.margins();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(shadow.left() + 16, shadow.top() + 12, shadow.right() + 12, shadow.bottom() + 12);
  row->setSpacing(AppSpace::l);
  if (style.avatar) {
    // Half the size as corner radius makes the picture round: 44 gives 22, 56 gives 28.
    const int size = UiScale::isSmartBoard(parent) ? 56 : 44;
    row->addWidget(new SchoolLogo(container, m_school.logoUrl, size, size / 2.0, this), 0, Qt::AlignVCenter);
  }

  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  const int weight = style.nameWeight;
  m_name = new BrandText(
      m_school.name,
      [weight](const QWidget* w) {
        return AppFonts::font(w, AppTypeRole{16, weight});
      },
      AppColors::color(AppColors::onSurface), 2, 0, this);
  texts->addWidget(m_name);
  for (const QString& line : m_lines) {
    texts->addWidget(new BrandText(
        line,
        [](const QWidget* w) {
          return AppFonts::font(w, AppTypeRole{13, 400});
        },
        AppColors::color(AppColors::secondaryText), 1, 0, this));
  }
  row->addLayout(texts, 1);
  if (style.chevron)
    row->addWidget(new AppIconView(AppIcons::chevronRight, {.color = AppColors::outline}, this), 0,
                   Qt::AlignVCenter);
  WindowResizeWatcher::relayoutOnResize(this);
}

QString SchoolListTile::name() const {
  return m_name->text();
}

// An empty function is allowed and makes the tap do nothing.
void SchoolListTile::tap() {
  if (m_onTap) m_onTap(m_school);
}

void SchoolListTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).marginsRemoved(kShadow.margins());
  BrandPaint::paintShadow(p, card, kTileRadius, kShadow);
  QColor fill = AppColors::color(AppColors::surface);
  // Pressed is tested first, since the pointer is normally over the tile then too; its 10 percent
  // of primary wins over the 5 percent of hovering.
  if (m_pressed) {
    fill = BrandPaint::over(BrandPaint::withOpacity(AppColors::color(AppColors::primary), 0.10), fill);
  } else if (m_hovered) {
    fill = BrandPaint::over(BrandPaint::withOpacity(AppColors::color(AppColors::primary), 0.05), fill);
  }
  p.setBrush(fill);
  p.setPen(hasFocus() ? QPen(AppColors::color(AppColors::primary), 2)
                      : QPen(AppColors::color(AppColors::outlineVariant), 1));
  // The half pixel inset centres the 1 px border on a pixel row, so that it covers one full row
  // instead of two halves.
  p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius, kTileRadius);
}

void SchoolListTile::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_pressed = true;
  update();
}

void SchoolListTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
  // Reset before tap(), which comes last: the action may leave this page, and nothing here touches
  // the tile after it.
  m_pressed = false;
  update();
  // Releasing outside the tile cancels the click.
  if (rect().contains(event->position().toPoint())) tap();
}

void SchoolListTile::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select: tap(); return;
    default: QWidget::keyPressEvent(event);
  }
}

void SchoolListTile::enterEvent(QEnterEvent* event) {
  m_hovered = true;
  update();
  QWidget::enterEvent(event);
}

// Also drops the press, so a release that follows does not count as a click.
void SchoolListTile::leaveEvent(QEvent* event) {
  m_hovered = false;
  m_pressed = false;
  update();
  QWidget::leaveEvent(event);
}
