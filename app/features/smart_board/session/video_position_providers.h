#pragma once

#include "kit/notifier.h"
#include "kit/provider.h"

#include <QtGlobal>

// Where the next offline video player starts, in whole seconds: set by the board session's restore and
// by screens that open a chapter at a position; the player seeks there when it has no stored position
// of its own and the value is above 0, then sets it back to 0.
inline const kit::Provider<kit::Notifier<qint64>> videoInitialPositionProvider{
    QStringLiteral("videoInitialPositionProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<qint64>>(0); }};

// The offline video player's last known position in whole seconds, as the player reports it; the
// board session saves it.
inline const kit::Provider<kit::Notifier<qint64>> videoResumePositionProvider{
    QStringLiteral("videoResumePositionProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<qint64>>(0); }};
