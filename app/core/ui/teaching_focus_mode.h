#pragma once

#include "kit/notifier.h"
#include "kit/provider.h"

// Whether a lesson is playing in the e-book teaching player, which sets it on every tick and clears it on
// close.
inline const kit::Provider<kit::Notifier<bool>> teachingFocusModeProvider{
    QStringLiteral("teachingFocusModeProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<bool>>(false); }};
