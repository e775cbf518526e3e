/*
 * Builds a flat tool button whose text colour comes from its own style sheet and whose menu opens
 * on a plain click. The constructor does all the work; setMenu does not take ownership, so the
 * menu needs an owner elsewhere.
 */
#include "shared/widgets/menu_text_button.h"

#include "core/theme/app_fonts.h"

#include <QColor>
#include <QMenu>

MenuTextButton::MenuTextButton(QRgb ink, QMenu* menu, QWidget* parent) : QToolButton(parent), m_ink(ink) {
  setAutoRaise(true);
  setPopupMode(QToolButton::InstantPopup);
  setCursor(Qt::PointingHandCursor);
  setMenu(menu);
  // fromRgba keeps the alpha that QColor's QRgb constructor drops: 0x80ffffff becomes rgba(255,
  // 255, 255, 128).
  const QColor c = QColor::fromRgba(ink);
  // A style of its own, since the application's style sheet outranks the palette for tool buttons.
  setStyleSheet(QStringLiteral("QToolButton { color: rgba(%1, %2, %3, %4); background: transparent; border: none; "
                               "padding: 0px 6px; min-width: 0px; min-height: 0px; }"
                               "QToolButton::menu-indicator { image: none; width: 0px; }")
                    .arg(c.red())
                    .arg(c.green())
                    .arg(c.blue())
                    .arg(c.alpha()));
  setFont(AppFonts::font(this, AppType::label.weighted(700)));
}
