#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_tokens.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

// A text of the brand components: its font follows the window and the text scale (asked on every layout),
// it wraps to at most `maxLines` lines and ends in an ellipsis when cut, and it follows the language switch.
class BrandText : public QWidget {
  Q_OBJECT
 public:
  using FontFor = std::function<QFont(const QWidget*)>;

  BrandText(BiText text, FontFor font, QColor color, int maxLines = 1, qreal lineHeight = 0,
            QWidget* parent = nullptr);
  // The font of type role `role` (AppFonts::font).
  BrandText(BiText text, AppTypeRole role, QColor color, int maxLines = 1, qreal lineHeight = 0,
            QWidget* parent = nullptr);

  void setText(BiText text);
  QString text() const { return m_text.text(); }
  QFont currentFont() const { return m_font(this); }
  void setAlignment(Qt::Alignment align);
  // The lines as shown at the current width (the last one with an ellipsis when the text was cut).
  QStringList shownLines() const { return linesFor(width()); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return m_maxLines > 1; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList linesFor(int width) const;
  qreal lineHeight() const;

  BiText m_text;
  FontFor m_font;
  QColor m_color;
  int m_maxLines;
  qreal m_lineHeight;
  Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
};
