#pragma once

#include "core/l10n/bi_text.h"
#include "features/school_bell/data/bell_style.h"

#include <array>

// The bell sounds a user may choose for ordinary announcements, in their stored order (the siren is
// kept for emergencies).
inline constexpr std::array<BellStyle, 10> kChoosableBellStyles = {
    BellStyle::electric,   BellStyle::classic, BellStyle::metal, BellStyle::doubleRing,
    BellStyle::tripleRing, BellStyle::digital, BellStyle::soft,  BellStyle::assembly,
    BellStyle::lunch,      BellStyle::lastBell};

// The sound's name as the bell page lists it.
BiText bellStyleLabel(BellStyle style);
