/*
 * Turns the loose argument lists a web page sends into checked values and passes them to the
 * handlers given to attach. A position or state that cannot be read is dropped before anything is
 * stored or called. Each registered callback keeps its own copy of the handlers, so they outlive
 * the call to attach.
 */
#include "features/online_class/presentation/yt_player_bridge.h"

#include "engine/plugins/html_webview.h"
#include "features/online_class/data/yt_position_store.h"
#include "features/online_class/domain/yt_player_page.h"

std::optional<YtPosReport> YtPlayerBridge::readPos(const QVariantList& arguments) {
  if (arguments.isEmpty()) return std::nullopt;
  // The page's numbers cross the channel as reals or integers: a whole real counts as an integer.
  const std::optional<int> seconds = ytNumberAsInt(arguments.first(), true);
  if (!seconds || *seconds < 0) return std::nullopt;
  YtPosReport report{.seconds = *seconds, .duration = std::nullopt};
  if (arguments.size() > 1) {
    // A bad duration does not cost the report: (42, -1) gives second 42 without a duration, while
    // (-1, 600) gives no report.
    const std::optional<int> duration = ytNumberAsInt(arguments.at(1), true);
    if (duration && *duration >= 0) report.duration = duration;
  }
  return report;
}

std::optional<int> YtPlayerBridge::readState(const QVariantList& arguments) {
  if (arguments.isEmpty()) return std::nullopt;
  return ytNumberAsInt(arguments.first());
}

void YtPlayerBridge::attach(engine::WebView& view, const QUrl& pageOrigin, Handlers handlers) {
  view.restrictToOrigin(pageOrigin);
  view.addHostHandler(QStringLiteral("pos"), [handlers](const QVariantList& arguments) {
    const std::optional<YtPosReport> report = readPos(arguments);
    if (!report) return;
    // The key is asked for at each report, so positions follow the view when it moves to another
    // part.
    if (handlers.positionKey) YtPositionStore::store(handlers.positionKey(), report->seconds);
    if (handlers.onPos) handlers.onPos(*report);
  });
  view.addHostHandler(QStringLiteral("state"), [handlers](const QVariantList& arguments) {
    const std::optional<int> state = readState(arguments);
    if (state && handlers.onState) handlers.onState(*state);
  });
  view.addHostHandler(QStringLiteral("ended"), [handlers](const QVariantList&) {
    if (handlers.onEnded) handlers.onEnded();
  });
}
