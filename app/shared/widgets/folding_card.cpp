/*
 * Builds a card from a title row, itself a button, and an optional content widget below it. A
 * click on the row goes through setOpen, which shows or hides the content, swaps the chevron and
 * then emits toggled. The constructor hides the content directly, so the closed start agrees with
 * m_open and sends no signal.
 */
#include "shared/widgets/folding_card.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// The card's title row: a flat button over the whole width, tinted under the pointer.
class FoldingHeader final : public QAbstractButton {
 public:
  explicit FoldingHeader(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  // The layout is set only after construction; until then an invalid size tells the layout system
  // that there is no preference.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
  QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Keyboard focus gives the same tint as the pointer, so the row reached by Tab can be seen.
    if (!underMouse() && !hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::hoverFill));
    p.drawRoundedRect(QRectF(rect()), AppRadius::s, AppRadius::s);
  }
};

}  // namespace

FoldingCard::FoldingCard(BiText title, QWidget* content, QString name, QWidget* parent)
    : AppCard({.elevation = AppCard::Elevation::flat,
               .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
               .name = name},
              parent),
      m_content(content) {
  m_header = new FoldingHeader(this);
  // Has to read `title` before it is moved into the label below.
  m_header->setAccessibleName(title.text());
  auto* row = new QHBoxLayout(m_header);
  row->setContentsMargins(AppSpace::xs, AppSpace::s, AppSpace::xs, AppSpace::s);
  row->setSpacing(AppSpace::s);
  auto* text =
      new AppText(std::move(title), {.role = AppType::title, .name = QStringLiteral("foldingTitle")});
  // Inside a button a label paints in the button's text role (white in this theme), not in its own colour.
  text->setForegroundRole(QPalette::WindowText);
  row->addWidget(text, 1);
  m_chevron = new AppIconView(AppIcons::expandMore, {.color = AppColors::secondaryText});
  row->addWidget(m_chevron, 0, Qt::AlignVCenter);
  add(m_header);
  if (m_content) {
    add(m_content);
    m_content->hide();
  }
  connect(m_header, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
}

void FoldingCard::setOpen(bool open) {
  // Without a change nothing is emitted, so a slot of toggled may call setOpen with the same value
  // and not loop.
  if (open == m_open) return;
  // Stored before the signal, so that a slot asking isOpen() gets the new state.
  m_open = open;
  if (m_content) m_content->setVisible(open);
  m_chevron->setIcon(open ? AppIcons::expandLess : AppIcons::expandMore);
  emit toggled(open);
}
