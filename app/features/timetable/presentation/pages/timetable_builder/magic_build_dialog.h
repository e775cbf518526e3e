#pragma once

#include "features/timetable/domain/time_of_day.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppSwitch;
class ChoiceChip;

// What the magic build lays a day out from.
struct MagicBuildValues {
  TimeOfDay start;
  TimeOfDay end;
  int periodLength = 45;
  bool lunch = true;
  int lunchLength = 30;
  TimeOfDay lunchAt;

  // The dialog's first values for a page showing `start` to `end`: periods of 45, a lunch of 30 at the
  // seeded time. The lunch time does not follow later changes of start or end.
  static MagicBuildValues seeded(TimeOfDay start, TimeOfDay end);
};

// The magic build dialog's content: start and end, the period length, the lunch switch and, while it
// is on, the lunch time and length. Every choice is written to `values` at once.
class MagicBuildFields : public QWidget {
  Q_OBJECT
 public:
  explicit MagicBuildFields(std::shared_ptr<MagicBuildValues> values, QWidget* parent = nullptr);

  const MagicBuildValues& values() const { return *m_values; }
  AppButton* startButton() const { return m_start; }
  AppButton* endButton() const { return m_end; }
  AppButton* lunchAtButton() const { return m_lunchAt; }
  AppSwitch* lunchSwitch() const { return m_lunchSwitch; }
  QList<ChoiceChip*> periodChips() const { return m_periodChips; }
  QList<ChoiceChip*> lunchChips() const { return m_lunchChips; }
  bool showsLunchFields() const;

  void choosePeriodLength(int minutes);
  void chooseLunchLength(int minutes);
  void setLunch(bool on);

 private:
  enum class Field { start, end, lunchAt };
  static QCoro::Task<> _pick(QPointer<MagicBuildFields> self, Field field);
  void _refresh();

  std::shared_ptr<MagicBuildValues> m_values;
  AppButton* m_start = nullptr;
  AppButton* m_end = nullptr;
  AppButton* m_lunchAt = nullptr;
  AppSwitch* m_lunchSwitch = nullptr;
  QWidget* m_lunchFields = nullptr;
  QList<ChoiceChip*> m_periodChips;
  QList<ChoiceChip*> m_lunchChips;
};

// Opens the magic build dialog over the window of `context` with `seed` and waits for it: the values
// on "Build", none on "Cancel" or when it is dismissed.
QCoro::Task<std::optional<MagicBuildValues>> askMagicBuild(QWidget* context, MagicBuildValues seed);
