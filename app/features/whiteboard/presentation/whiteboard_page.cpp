/*
 * Opens the drawing board inside the common page frame, filled from whatever the navigation
 * carried. A route's extra goes through snapshotFromExtra, which yields a snapshot or nothing, and
 * the constructor passes that on to the board. Unreadable data therefore costs the drawing, not
 * the page.
 */
#include "features/whiteboard/presentation/whiteboard_page.h"

#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "kit/json.h"

#include <QMetaType>

#include <nlohmann/json.hpp>

#include <exception>

namespace {

const QString kWhiteboardPageTag = QStringLiteral("WhiteboardPage");

// Compares type ids instead of asking whether the value converts, so only these three map types
// pass. The kit's ordered map is not in the QMetaType enum, so its id comes from fromType.
bool isTextKeyedMap(const QVariant& value) {
  const int type = value.metaType().id();
  return type == QMetaType::QVariantMap || type == QMetaType::QVariantHash ||
         type == QMetaType::fromType<kit::OrderedMap>().id();
}

}  // namespace

WhiteboardPage::WhiteboardPage(kit::ProviderContainer& container, std::optional<WhiteboardSnapshotData> snapshot,
                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("whiteboardPage"));
  m_whiteboard = new DigitalWhiteboard(container, {.snapshot = std::move(snapshot)});
  AppPageScaffold::fill(this, container, BiText("Digital Whiteboard", "डिजिटल व्हाइटबोर्ड"), m_whiteboard);
}

WhiteboardPage* WhiteboardPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  return new WhiteboardPage(container, snapshotFromExtra(state.extra));
}

std::optional<WhiteboardSnapshotData> WhiteboardPage::snapshotFromExtra(const QVariant& extra) {
  // An invalid variant, as when no extra was given, stops here too and is not logged.
  if (!isTextKeyedMap(extra)) return std::nullopt;
  try {
    return WhiteboardSnapshotData::fromJson(kit::toOrderedJson(extra));
  } catch (const std::exception& e) {
    // A drawing that cannot be read opens an empty board rather than no page.
    AppLogger::warning(QStringLiteral("The whiteboard to open cannot be read, opening an empty one: ") +
                           QString::fromUtf8(e.what()),
                       kWhiteboardPageTag);
    return std::nullopt;
  }
}
