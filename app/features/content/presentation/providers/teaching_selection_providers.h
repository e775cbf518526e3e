#pragma once

#include "kit/notifier.h"
#include "kit/provider.h"

#include <QString>

#include <optional>

// The class chosen in the teaching pickers (the smart board's and the quick-teach launcher's alike).
inline const kit::Provider<kit::Notifier<std::optional<QString>>> selectedClassProvider{
    QStringLiteral("selectedClassProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<std::optional<QString>>>(); }};

// The subject chosen in the teaching pickers.
inline const kit::Provider<kit::Notifier<std::optional<QString>>> selectedSubjectProvider{
    QStringLiteral("selectedSubjectProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<std::optional<QString>>>(); }};

// One-shot request to the lesson player that opens next: start the selected chapter's lesson at once.
// The player that honours it sets it back to false.
inline const kit::Provider<kit::Notifier<bool>> autoStartLessonProvider{
    QStringLiteral("autoStartLessonProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<bool>>(false); }};
