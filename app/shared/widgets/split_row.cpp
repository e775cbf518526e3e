/*
 * Places two child widgets by hand instead of through a layout. _widths decides the share of each
 * part, and both heightForWidth and _arrange build on it, so the height the row asks for matches
 * the geometry it sets. A resize or a layout request from a part runs _arrange again.
 */
#include "shared/widgets/split_row.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {
int heightAt(const QWidget* part, int width) {
  if (!part || part->isHidden()) return 0;
  // A part whose height follows its width is asked at the width it will get; the result is never
  // below its minimum hint or zero.
  const int h = part->hasHeightForWidth() ? part->heightForWidth(width) : part->sizeHint().height();
  return std::max({h, part->minimumSizeHint().height(), 0});
}
bool shown(const QWidget* part) {
  // isHidden rather than isVisible, which is also false for a part whose parent is not shown yet.
  return part && !part->isHidden();
}
}  // namespace

SplitRow::SplitRow(QWidget* leading, QWidget* trailing, Options options, QWidget* parent)
    : QWidget(parent), m_options(options), m_leading(leading), m_trailing(trailing) {
  // Both parts must be non-null, as they are used at once.
  m_leading->setParent(this);
  m_trailing->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

std::pair<int, int> SplitRow::_widths(int width) const {
  const bool both = shown(m_leading) && shown(m_trailing);
  if (!both || !sideBySideAt(width)) return {shown(m_leading) ? width : 0, shown(m_trailing) ? width : 0};
  const int room = std::max(0, width - m_options.spacing);
  // The trailing part takes the remainder, so rounding loses no pixel: with shares 2 and 1,
  // spacing 20 and width 1000, room is 980 and the parts get 653 and 327.
  const int leading = room * m_options.leadingShare / (m_options.leadingShare + m_options.trailingShare);
  return {leading, room - leading};
}

int SplitRow::heightForWidth(int width) const {
  const auto [lw, tw] = _widths(width);
  const int lh = heightAt(m_leading, lw);
  const int th = heightAt(m_trailing, tw);
  const bool both = shown(m_leading) && shown(m_trailing);
  if (both && sideBySideAt(width)) return std::max(lh, th);
  // The gap counts only when both parts show.
  return lh + th + (both ? m_options.spacing : 0);
}

QSize SplitRow::sizeHint() const {
  // With no width yet, the hint assumes the narrowest side-by-side row.
  const int w = width() > 0 ? width() : m_options.sideBySideFrom;
  return {w, heightForWidth(w)};
}

QSize SplitRow::minimumSizeHint() const {
  return {0, heightForWidth(width())};
}

bool SplitRow::event(QEvent* event) {
  // A part changed its size or was shown or hidden: the row measures again.
  if (event->type() == QEvent::LayoutRequest) {
    // The parent must hear of the new height too, since arranging the parts does not resize the
    // row.
    updateGeometry();
    _arrange();
  }
  return QWidget::event(event);
}

void SplitRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _arrange();
}

void SplitRow::_arrange() {
  const int width = this->width();
  const auto [lw, tw] = _widths(width);
  const bool both = shown(m_leading) && shown(m_trailing);
  if (both && sideBySideAt(width)) {
    const int h = heightForWidth(width);
    m_leading->setGeometry(0, 0, lw, h);
    m_trailing->setGeometry(lw + m_options.spacing, 0, tw, h);
    return;
  }
  int y = 0;
  for (QWidget* part : {m_leading, m_trailing}) {
    if (!shown(part)) continue;
    const int h = heightAt(part, width);
    part->setGeometry(0, y, width, h);
    y += h + m_options.spacing;
  }
}
