#pragma once

#include "core/l10n/bi_text.h"
#include "shared/widgets/clock_ticker.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

// How an answer is marked: not at all, chosen (before it is checked), right, or chosen and wrong.
enum class AnswerMark { none, chosen, right, wrong };

enum class AnswerChoiceShape {
  card,   // a row: the lead in a circle, the text (wrapping), a check or cross once marked
  block,  // a large button with a centred label, filled green or red once marked
};

struct AnswerChoiceOptions {
  AnswerChoiceShape shape = AnswerChoiceShape::card;
  QString lead{};  // the letter in front of a card's text
};

// One answer of a question. A tap runs its action; without one it does not respond. A change of marking
// blends from the old look to the new one over 180 ms on the application clock.
class AnswerChoice : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kMarkingMs = 180;

  AnswerChoice(BiText label, AnswerChoiceOptions options = {}, QWidget* parent = nullptr);

  QString label() const { return m_label.text(); }
  QString lead() const { return m_options.lead; }
  AnswerChoiceShape shape() const { return m_options.shape; }

  void setMark(AnswerMark mark);
  AnswerMark mark() const { return m_mark; }
  void setAction(std::function<void()> action);
  bool responds() const { return static_cast<bool>(m_action); }

  // The colours as painted now; during the blend they lie between the old marking's and the new one's.
  QColor surfaceColor() const { return _current().surface; }
  QColor borderColor() const { return _current().border; }
  QColor inkColor() const { return _current().ink; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return m_options.shape == AnswerChoiceShape::card; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Look {
    QColor surface;
    QColor border;
    QColor ink;
    QColor leadFill;
    QColor leadInk;
  };
  Look _lookOf(AnswerMark mark) const;
  Look _current() const;
  QFont _labelFont() const;
  qreal _padding() const;
  qreal _leadSize() const;
  qreal _markSize() const;
  qreal _textWidth(qreal width) const;

  BiText m_label;
  AnswerChoiceOptions m_options;
  AnswerMark m_mark = AnswerMark::none;
  Look m_from;
  std::function<void()> m_action;
  ClockTween m_blend;
};
