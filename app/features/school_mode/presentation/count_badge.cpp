/*
 * Keeps a label in two languages and rewrites the chip's text when the count changes.
 */
#include "features/school_mode/presentation/count_badge.h"

CountBadge::CountBadge(QString english, QString hindi, int count, QRgb color, QWidget* parent)
    : AppChip({}, {.accent = color, .outlined = true, .name = QStringLiteral("countBadge")}, parent),
      m_english(std::move(english)),
      m_hindi(std::move(hindi)),
      m_count(-1),
      m_color(color) {
  // m_count starts at -1, so a first count of 0 still differs and the text gets written.
  setCount(count);
}

void CountBadge::setCount(int count) {
  if (count == m_count) return;
  m_count = count;
  const QString n = QString::number(count);
  setText(BiText(m_english + QStringLiteral(": ") + n, m_hindi + QStringLiteral(": ") + n));
  updateGeometry();
}
