#pragma once

#include "kit/notifier.h"
#include "kit/provider.h"

#include <QString>
#include <QtGlobal>

// Where the next offline video player starts, in whole seconds: set by the board session's restore and
// by screens that open a chapter at a position; the player seeks there when it has no stored position
// of its own and the value is above 0, then sets it back to 0.
inline const kit::Provider<kit::Notifier<qint64>> videoInitialPositionProvider{
    QStringLiteral("videoInitialPositionProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<qint64>>(0); }};

// A position an offline video player reported, with the video key it belongs to: several players may be
// open at once (a paused one on a page below), so a reader keeps only the reports of its own player.
struct VideoResumePosition {
  QString videoKey;  // empty when restored from a saved session
  qint64 seconds = 0;

  bool operator==(const VideoResumePosition&) const = default;
};

// The offline video players' last reported position in whole seconds; the board session saves it.
inline const kit::Provider<kit::Notifier<VideoResumePosition>> videoResumePositionProvider{
    QStringLiteral("videoResumePositionProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<VideoResumePosition>>(VideoResumePosition{}); }};
