#pragma once

#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <optional>

namespace engine {
class WebView;
}

// A "pos" report of the page: the current whole second, and the duration when the page sent one.
struct YtPosReport {
  int seconds = 0;
  std::optional<int> duration;
};

// The page-to-host side of an online player view: the handlers "pos", "state" and "ended" on its web
// view, which is kept on the page server's origin. A position is stored under the view's current
// position key as soon as it arrives; the view hears of it after that.
class YtPlayerBridge {
 public:
  struct Handlers {
    std::function<QString()> positionKey;  // the current part's key (YtPositionStore::key)
    std::function<void(const YtPosReport&)> onPos;
    std::function<void(int state)> onState;
    std::function<void()> onEnded;
  };

  // Registers the three handlers on a new web view, before its first page, and keeps its main frame
  // on `pageOrigin`.
  static void attach(engine::WebView& view, const QUrl& pageOrigin, Handlers handlers);

  // A "pos" message: its first argument must be a whole number of 0 or more; the duration is used
  // when it is one too. Anything else is no report.
  static std::optional<YtPosReport> readPos(const QVariantList& arguments);
  // A "state" message: a whole number as it is, another number truncated; anything else none.
  static std::optional<int> readState(const QVariantList& arguments);
  // States 1 (playing) and 3 (buffering) count as playing.
  static bool isPlaying(int state) { return state == 1 || state == 3; }
};
