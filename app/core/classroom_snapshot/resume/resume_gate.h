#pragma once

#include "kit/notifier.h"
#include "kit/provider.h"

// Whether the classroom resume page has been shown in this run: false at start, true from the page's
// first frame on. The smart board offers the page only while it is false.
inline const kit::Provider<kit::Notifier<bool>> resumeGateSeenProvider{
    QStringLiteral("resumeGateSeenProvider"), [](kit::Ref&) { return std::make_shared<kit::Notifier<bool>>(false); }};
