#pragma once

#include "core/l10n/bi_text.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

// A row of joined segments of which exactly one is selected; choosing another one calls back with its
// value (the owner decides whether the selection moves, by calling setSelected).
class SegmentedChoice : public QWidget {
  Q_OBJECT
 public:
  struct Segment {
    QString value;
    BiText label;
  };

  SegmentedChoice(QList<Segment> segments, QString selected, std::function<void(const QString&)> onChosen,
                  QWidget* parent = nullptr);

  QString selected() const { return m_selected; }
  void setSelected(const QString& value);
  // The segment button of `value` (for keyboard focus and tests), or null.
  QAbstractButton* segmentButton(const QString& value) const;
  QStringList values() const;

 private:
  class SegmentButton;
  QList<SegmentButton*> m_buttons;
  QString m_selected;
  std::function<void(const QString&)> m_onChosen;
};
