#pragma once

#include "core/classroom_snapshot/models/whiteboard_snapshot_data.h"
#include "kit/router_state.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class DigitalWhiteboard;
namespace kit {
class ProviderContainer;
}

// The whiteboard as a page of its own: a white board with its toolbar in the common page frame.
class WhiteboardPage : public QWidget {
  Q_OBJECT
 public:
  // `snapshot`: a drawing to open with (a resumed class); none opens an empty board.
  explicit WhiteboardPage(kit::ProviderContainer& container, std::optional<WhiteboardSnapshotData> snapshot = std::nullopt,
                          QWidget* parent = nullptr);

  // The page of "/whiteboard": the navigation's extra opens as a stored drawing when it is a map with
  // text keys; anything else opens an empty board.
  static WhiteboardPage* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  // The drawing an extra holds; none when it is not a map, or a map that cannot be read (logged).
  static std::optional<WhiteboardSnapshotData> snapshotFromExtra(const QVariant& extra);

  DigitalWhiteboard* whiteboard() const { return m_whiteboard; }

 private:
  DigitalWhiteboard* m_whiteboard = nullptr;
};
