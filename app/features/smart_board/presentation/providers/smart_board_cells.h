#pragma once

#include "features/smart_board/domain/content_kind.h"
#include "kit/notifier.h"
#include "kit/provider.h"

// The two cells the board's page, teaching area, control panel and register panel share for the
// application's lifetime.

// What the board teaches; the e-book until something chooses.
inline const kit::Provider<kit::Notifier<ContentKind>> sbContentKindProvider{
    QStringLiteral("sbContentKindProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<ContentKind>>(ContentKind::ebook); }};

// Whether the control panel shows the class register (the app bar's chip flips it).
inline const kit::Provider<kit::Notifier<bool>> sbRegisterShownProvider{
    QStringLiteral("sbRegisterShownProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<bool>>(false); }};
