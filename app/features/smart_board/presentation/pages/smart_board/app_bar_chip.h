#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "features/smart_board/domain/period_text.h"

#include <QRgb>
#include <QString>

#include <functional>

class ChoiceChip;

// A compact chip of the smart board's app bar: its icon and bold label in `color` on a light tint of
// it. A tap runs `action`; a chip without one is a label.
ChoiceChip* appBarChip(AppIcon icon, BiText label, QRgb color, std::function<void()> action, const QString& name);

// The app-bar chip's colour (the register chip is lighter while the register is shown).
void setAppBarChipColor(ChoiceChip* chip, QRgb color);
QRgb appBarChipColor(const ChoiceChip* chip);
// The app-bar chip's icon now and a new one.
AppIcon appBarChipIcon(const ChoiceChip* chip);
void setAppBarChipIcon(ChoiceChip* chip, AppIcon icon);

// The period under way, with a clock, in the primary colour on the chip fill ("periodChip"). It has no
// action.
ChoiceChip* periodChip(RunningPeriod period);
