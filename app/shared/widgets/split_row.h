#pragma once

#include "core/theme/app_tokens.h"

#include <QWidget>

// Where a split row puts its two parts side by side, their shares of the row, and the gap between them.
struct SplitRowOptions {
  // The least row width at which the parts stand side by side; narrower, the second stands below.
  int sideBySideFrom = 900;
  int leadingShare = 1;
  int trailingShare = 1;
  int spacing = AppSpace::l;
};

// Two parts of a page that stand side by side on a wide row, each with its share of the width and both
// as tall as the taller, and one above the other on a narrow row. A hidden part leaves the whole row to
// the other.
class SplitRow : public QWidget {
  Q_OBJECT
 public:
  using Options = SplitRowOptions;

  // The row owns both parts.
  SplitRow(QWidget* leading, QWidget* trailing, Options options, QWidget* parent = nullptr);

  bool isSideBySide() const { return sideBySideAt(width()); }
  bool sideBySideAt(int width) const { return width >= m_options.sideBySideFrom; }
  QWidget* leading() const { return m_leading; }
  QWidget* trailing() const { return m_trailing; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The widths of the two parts at a row width (0 for a hidden part).
  std::pair<int, int> _widths(int width) const;
  void _arrange();

  Options m_options;
  QWidget* m_leading;
  QWidget* m_trailing;
};
