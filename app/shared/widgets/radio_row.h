#pragma once

#include <QAbstractButton>

class QHBoxLayout;
class QRadioButton;

// One of several rows to choose from: a radio mark, then what the owner puts in `content()`. A tap
// anywhere on the row chooses it; the row is tinted while the mouse is over it or it has the focus.
class RadioRow : public QAbstractButton {
 public:
  // `verticalMargin` above and below the row's content.
  RadioRow(int verticalMargin, QWidget* parent);

  // The row's line after the mark, for its labels.
  QHBoxLayout* content() const { return m_row; }
  void setMarked(bool marked);
  bool isMarked() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QHBoxLayout* m_row = nullptr;
  QRadioButton* m_mark = nullptr;
};
