/*
 * Puts a square button inside a line edit and keeps it in place. The button is a child of the
 * edit, and so is the event filter that watches it; at once, and again whenever the edit is
 * resized or shown, the filter works out the button's place, its icon size and the text margin.
 */
#include "shared/widgets/line_edit_side.h"

#include <QEvent>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kInset = 8;  // from the edit's border to the button, and from the button to the text

class SidePlacer final : public QObject {
 public:
  SidePlacer(QLineEdit* edit, QToolButton* button, LineEditSide side)
      : QObject(edit), m_edit(edit), m_button(button), m_side(side) {
    edit->installEventFilter(this);
    place();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) place();
    // The event is only watched: the edit still has to handle it itself.
    return false;
  }

 private:
  void place() {
    // In an edit 200 by 40 the side is 32: a trailing button stands at x = 200 - 32 - 4 = 164, y =
    // 4, with an icon of 19.
    const int side = std::max(0, m_edit->height() - kInset);
    const int x = m_side == LineEditSide::leading ? kInset / 2 : m_edit->width() - side - kInset / 2;
    m_button->setGeometry(x, (m_edit->height() - side) / 2, side, side);
    m_button->setIconSize(QSize(side * 3 / 5, side * 3 / 5));
    // Starts from the margins in force and changes one side, so a button at the other end keeps
    // its room.
    QMargins margins = m_edit->textMargins();
    if (m_side == LineEditSide::leading) {
      margins.setLeft(side);
    } else {
      margins.setRight(side);
    }
    if (margins != m_edit->textMargins()) m_edit->setTextMargins(margins);
  }

  QLineEdit* m_edit;
  QToolButton* m_button;
  LineEditSide m_side;
};

}  // namespace

QToolButton* addLineEditSideButton(QLineEdit* edit, const QIcon& icon, LineEditSide side, bool clickable) {
  auto* button = new QToolButton(edit);
  button->setIcon(icon);
  button->setFocusPolicy(Qt::NoFocus);
  // The theme's touch-size minimum of tool buttons would push it past the edit's end.
  button->setStyleSheet(
      QStringLiteral("QToolButton { border: none; background: transparent; padding: 0px; min-width: 0px; "
                     "min-height: 0px; }"));
  if (clickable) {
    button->setCursor(Qt::PointingHandCursor);
  } else {
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  new SidePlacer(edit, button, side);
  return button;
}
