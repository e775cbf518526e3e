#include "shared/widgets/radio_row.h"

#include "core/theme/app_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRadioButton>

RadioRow::RadioRow(int verticalMargin, QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  // A button's children inherit its Button background role and so draw in the button text colour
  // (white in the theme): the row is a plain surface for them.
  setBackgroundRole(QPalette::Window);
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(AppSpace::xs, verticalMargin, AppSpace::xs, verticalMargin);
  m_row->setSpacing(AppSpace::s);
  m_mark = new QRadioButton(this);
  m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_mark->setFocusPolicy(Qt::NoFocus);
  m_row->addWidget(m_mark, 0, Qt::AlignVCenter);
}

void RadioRow::setMarked(bool marked) {
  m_mark->setChecked(marked);
}

bool RadioRow::isMarked() const {
  return m_mark->isChecked();
}

QSize RadioRow::sizeHint() const {
  return layout()->sizeHint();
}

void RadioRow::paintEvent(QPaintEvent*) {
  if (!underMouse() && !hasFocus()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(AppColors::color(AppColors::chipFill));
  p.drawRoundedRect(QRectF(rect()), AppRadius::s, AppRadius::s);
}
