#pragma once

#include "features/smart_board/domain/period_text.h"
#include "features/smart_board/presentation/pages/smart_board/app_bar_chip.h"

// The period under way, with a clock, in the primary colour on the primary container colour. It has
// no action.
class PeriodChip : public AppBarChip {
  Q_OBJECT
 public:
  // What the chip shows until the timetable's period of the moment reaches the board.
  static RunningPeriod fixedPeriod() { return {2, QTime(8, 50)}; }

  explicit PeriodChip(RunningPeriod period = fixedPeriod(), QWidget* parent = nullptr);

  const RunningPeriod& period() const { return m_period; }

 private:
  RunningPeriod m_period;
};
