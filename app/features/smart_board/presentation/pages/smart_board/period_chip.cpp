/*
 * Turns a running period into the chip's label once, at construction, and keeps the period itself
 * for later reading.
 */
#include "features/smart_board/presentation/pages/smart_board/period_chip.h"

#include "core/theme/app_tokens.h"

PeriodChip::PeriodChip(RunningPeriod period, QWidget* parent)
    : AppBarChip(AppIcons::schedule, periodText(period), AppColors::primary, {},
                 {.fill = AppColors::chipFill, .iconSize = 13, .name = QStringLiteral("periodChip")}, parent),
      m_period(period) {}
