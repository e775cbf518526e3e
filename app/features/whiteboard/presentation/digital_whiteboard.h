#pragma once

#include "core/classroom_snapshot/models/whiteboard_snapshot_data.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "features/whiteboard/presentation/whiteboard_look.h"
#include "kit/clock.h"

#include <QPointer>
#include <QRgb>
#include <QWidget>

#include <optional>

class WhiteboardLayers;
namespace kit {
class ProviderContainer;
}

// How a whiteboard is made; every field has the value the whiteboard page uses. Written with designated
// initialisers, a pen layer over other content for instance:
//   {.backgroundColor = WhiteboardInk::overlay, .showToolbar = false, .controller = myController}
struct DigitalWhiteboardOptions {
  // White for the page; fully transparent for a pen layer, through which the content below shows.
  QRgb backgroundColor = WhiteboardInk::boardWhite;
  bool showToolbar = true;
  // False: the surface takes no pointer input, which goes to what lies below it.
  bool interactive = true;
  // The owner's controller, which outlives the whiteboard and keeps its strokes; the whiteboard never
  // clears it. Null: the whiteboard makes its own (and draws its warm-up stroke on it).
  WhiteboardController* controller = nullptr;
  // A drawing restored onto the controller before the first paint.
  std::optional<WhiteboardSnapshotData> snapshot{};
};

// The freehand drawing surface, with its toolbar when shown. It hands its drawing to the classroom state
// (the live widget registry) 350 ms after the last change, and at once when it is removed with a
// hand-off still pending.
class DigitalWhiteboard : public QWidget {
  Q_OBJECT
 public:
  using Options = DigitalWhiteboardOptions;

  // The drawing is handed to the container's classroom state.
  explicit DigitalWhiteboard(kit::ProviderContainer& container, Options options = {}, QWidget* parent = nullptr);
  ~DigitalWhiteboard() override;

  // The controller drawn on: the owner's, or the whiteboard's own. Null only once an owner's controller
  // was destroyed before the whiteboard.
  WhiteboardController* controller() const { return m_controller; }
  bool ownsController() const { return m_ownsController; }
  QRgb backgroundColor() const { return m_backgroundColor; }
  bool isInteractive() const { return m_interactive; }

  // The drawing surface (pointer input goes there) and the toolbar (null when not shown).
  QWidget* surface() const;
  QWidget* toolbar() const { return m_toolbar; }
  // What the surface has painted so far.
  const WhiteboardLayers& layers() const;
  // Whether a hand-off of the drawing to the classroom state is waiting for quiet.
  bool liveSnapshotPending() const { return m_liveSnapshotTimer.active(); }

 private:
  class Surface;

  void _warmUp();
  void _onControllerChanged();
  void _handLiveSnapshotOn();

  kit::ProviderContainer& m_container;
  QRgb m_backgroundColor;
  bool m_interactive;
  bool m_ownsController;
  QPointer<WhiteboardController> m_controller;
  Surface* m_surface = nullptr;
  QWidget* m_toolbar = nullptr;
  kit::TimerHandle m_liveSnapshotTimer;
};
