#pragma once

#include "core/l10n/bi_text.h"

#include <QCoroTask>
#include <QTime>
#include <QWidget>

#include <optional>

class SelectBox;

// The hour (00 to 23) and the minute (00 to 59) of a clock time, side by side, as a dialog's content.
class TimePickerFields : public QWidget {
  Q_OBJECT
 public:
  explicit TimePickerFields(QTime initial, QWidget* parent = nullptr);

  QTime time() const { return m_time; }
  // Shows `time` as if the user had chosen it.
  void choose(QTime time);
  SelectBox* hourBox() const { return m_hour; }
  SelectBox* minuteBox() const { return m_minute; }

 signals:
  void timeChanged(QTime time);

 private:
  void _picked();

  SelectBox* m_hour = nullptr;
  SelectBox* m_minute = nullptr;
  QTime m_time;
};

struct TimePickerOptions {
  BiText title = BiText("Select time", "समय चुनें");
  // Names the dialog (`name`Dialog) as AppDialog does.
  QString name = QStringLiteral("timePicker");
};

// Opens a time picker over the window of `context` at `initial` and waits for it: the chosen time, or
// none when it was cancelled or dismissed.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, TimePickerOptions options = {});
