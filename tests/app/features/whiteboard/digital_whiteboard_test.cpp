// The whiteboard widget: what its layers paint (dots, erasing over white and over what lies below),
// pointer input, the toolbar, the warm-up on its own controller only, and the drawing it hands to the
// classroom state on the clock.
#include "core/classroom_snapshot/registries/live_widget_registry_notifier.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "features/whiteboard/presentation/whiteboard_layers.h"
#include "features/whiteboard/presentation/whiteboard_toolbar.h"
#include "kit/clock.h"
#include "kit/provider.h"
#include "shared/widgets/color_swatch.h"
#include "shared/widgets/icon_button.h"

#include "support/test_util.h"
#include "support/window_util.h"

#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace lumora::test;

namespace {

// The surface painted through its layers at `dpr` device pixels per logical pixel.
QImage paintLayers(const WhiteboardController& controller, QSize size, qreal dpr, QRgb background,
                   WhiteboardLayers* layers = nullptr) {
  // The image is measured in device pixels, while the ratio set below lets the painter work in
  // logical ones. At a ratio of 10, a 20 by 20 surface gives 200 by 200 pixels, and logical y 10
  // is row 100.
  QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  // A new QImage holds undefined pixels, so it is cleared before anything is blended onto it.
  image.fill(Qt::transparent);
  // Used when the caller passes no layers, so nothing cached from an earlier picture can take
  // part.
  WhiteboardLayers own;
  QPainter painter(&image);
  (layers ? *layers : own).paint(painter, controller, size, dpr, background);
  return image;
}

// The longest run of pixels in row `y` for which `counts` holds.
int longestRun(const QImage& image, int y, const std::function<bool(QRgb)>& counts) {
  int best = 0;
  int run = 0;
  for (int x = 0; x < image.width(); ++x) {
    // One pixel that does not count ends the run, so separate marks in a row are not added
    // together.
    run = counts(image.pixel(x, y)) ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

// Draws a stroke of two points. They have to lie at least 2 px apart, or the second is dropped and
// the result is a dot.
void drawLine(WhiteboardController& c, QPointF from, QPointF to) {
  c.startStroke(from);
  c.extendStroke(to);
  c.endStroke();
}

// The width is measured through the dot's centre. At 10 device pixels per logical one, the pencil
// at 3 gives 18, which is 0.6 of its width, and the pen gives 30. The pen at 0 must be as wide as
// at 3 instead of vanishing, and the highlighter at 8 gives 80.
TEST(WhiteboardLayersPaint, aStrokeThatNeverMovesIsADotAsWideAsItsPaint) {
  struct Case {
    const char* name;
    WhiteboardTool tool;
    double width;
    int expectedDevicePixels;  // at 10 device pixels per logical one
  };
  constexpr qreal kDpr = 10;
  for (const Case c : {Case{"pencil at 3", WhiteboardTool::pencil, 3, 18},
                       Case{"pen at 3", WhiteboardTool::pen, 3, 30},
                       Case{"pen at 0", WhiteboardTool::pen, 0, 30},
                       Case{"highlighter at 8", WhiteboardTool::highlighter, 8, 80}}) {
    WhiteboardController controller;
    controller.setColor(0xFF000000);
    controller.setTool(c.tool);
    controller.setWidth(c.width);
    controller.startStroke(QPointF(10, 10));
    controller.extendStroke(QPointF(11, 11));  // under 2 px: the stroke stays one point
    controller.endStroke();
    const QImage image = paintLayers(controller, QSize(20, 20), kDpr, WhiteboardInk::boardWhite);
    // Anything slightly darker than white counts, so that a pale highlighter is measured as well
    // as solid ink. Row 100 runs through the dot's centre at logical y 10.
    const int across = longestRun(image, 100, [](QRgb p) { return qRed(p) < 250; });
    // Two device pixels of tolerance allow for the soft edge of the dot.
    EXPECT_NEAR(across, c.expectedDevicePixels, 2) << c.name;
  }
}

// An eraser of width 3 must clear 9 logical pixels, which is 90 in the image. The ink is 20 high
// on a surface 20 high, so the measured white can come from nothing but the eraser.
TEST(WhiteboardLayersPaint, anEraserDotClearsARoundSpotThreeTimesTheWidth) {
  constexpr qreal kDpr = 10;
  WhiteboardController controller;
  controller.setColor(0xFF000000);
  controller.setWidth(20);
  drawLine(controller, QPointF(0, 10), QPointF(20, 10));  // ink 20 high across the surface
  controller.setWidth(3);
  controller.setTool(WhiteboardTool::eraser);
  controller.startStroke(QPointF(10, 10));
  controller.endStroke();
  const QImage image = paintLayers(controller, QSize(20, 20), kDpr, WhiteboardInk::boardWhite);
  // The spot shows the white background, 9 across in both directions.
  const auto white = [](QRgb p) { return qRed(p) > 128; };
  EXPECT_NEAR(longestRun(image, 100, white), 90, 2);
  // Turning the image by a quarter makes the column through the centre a row, so the same function
  // measures the height of the spot.
  EXPECT_NEAR(longestRun(image.transformed(QTransform().rotate(90)), 100, white), 90, 2);
  EXPECT_EQ(qRed(image.pixel(100, 100)), 255);
  // Pixel 30 is logical x 3. The spot reaches from about 5.5 to 14.5, so the ink here must be
  // untouched.
  EXPECT_EQ(qRed(image.pixel(30, 100)), 0);
}

// Red differs from both the black ink and the white board, so a pixel tells whether the backdrop
// shows through. A plain child widget paints its palette colour only with autoFillBackground set.
QWidget* redBackdrop(QWidget* parent = nullptr) {
  auto* red = new QWidget(parent);
  QPalette p = red->palette();
  p.setColor(QPalette::Window, Qt::red);
  red->setPalette(p);
  red->setAutoFillBackground(true);
  return red;
}

TEST(DigitalWhiteboardPaint, erasingOnATransparentLayerShowsWhatLiesBelow) {
  kit::ProviderContainer container;
  WhiteboardController controller;
  controller.setColor(0xFF000000);
  controller.setWidth(10);
  // Declared after the controller and the container, so the backdrop and the board it owns are
  // destroyed before the objects the board uses.
  std::unique_ptr<QWidget> red(redBackdrop());
  red->resize(200, 100);
  auto* board = new DigitalWhiteboard(
      container, {.backgroundColor = WhiteboardInk::overlay, .showToolbar = false, .controller = &controller}, red.get());
  board->setGeometry(red->rect());

  // The line is 10 thick along y 50. The eraser crosses it at x 100 and clears three times its
  // width, about x 85 to 115, so x 40 keeps its ink.
  drawLine(controller, QPointF(20, 50), QPointF(180, 50));
  controller.setTool(WhiteboardTool::eraser);
  controller.startStroke(QPointF(100, 20));
  controller.extendStroke(QPointF(100, 80));  // still in progress: the erasure shows as it is drawn
  // The first pass looks at the eraser stroke while it is being drawn and then ends it; the second
  // looks at the finished stroke. The endStroke() after the second pass finds nothing in progress
  // and must add no stroke, or the undo below would take away the wrong one.
  for (bool inProgress : {true, false}) {
    const QImage shot = red->grab().toImage();
    EXPECT_EQ(shot.pixel(100, 50), qRgb(255, 0, 0)) << "erased, in progress: " << inProgress;
    EXPECT_EQ(shot.pixel(40, 50), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(40, 20), qRgb(255, 0, 0));
    controller.endStroke();
  }
  EXPECT_GE(board->layers().stats().erasingFrames, 1);

  // Undo brings the erased ink back.
  controller.undo();
  EXPECT_EQ(red->grab().toImage().pixel(100, 50), qRgb(0, 0, 0));
}

// The ink covers y 35 to 65 and the eraser, three times 30 wide, clears x 55 to 145. So (100, 50)
// is erased, (150, 50) lies just past the edge and is still black, and (150, 10) was never inked.
TEST(DigitalWhiteboardPaint, erasingOnTheWhiteBoardShowsWhiteAndTheSurfaceHasRoundCorners) {
  kit::ProviderContainer container;
  WhiteboardController controller;
  controller.setColor(0xFF000000);
  controller.setWidth(30);
  std::unique_ptr<QWidget> red(redBackdrop());
  red->resize(200, 100);
  auto* board = new DigitalWhiteboard(container, {.showToolbar = false, .controller = &controller}, red.get());
  board->setGeometry(red->rect());
  drawLine(controller, QPointF(0, 50), QPointF(200, 50));
  controller.setTool(WhiteboardTool::eraser);
  drawLine(controller, QPointF(100, 0), QPointF(100, 100));
  const QImage shot = red->grab().toImage();
  EXPECT_EQ(shot.pixel(100, 50), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(150, 50), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(150, 10), qRgb(255, 255, 255));
  // The red backdrop shows here, so the board leaves its corner unpainted instead of filling its
  // whole rectangle with white.
  EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 0, 0));  // outside the rounded corner
}

// Finished strokes are kept in a cached layer, so a long drawing does not slow down the stroke in
// progress. The counters in stats() show whether the cache was used, which the picture alone could
// not.
TEST(DigitalWhiteboardPaint, whileDrawingOnlyTheLiveLayerRepaints) {
  kit::ProviderContainer container;
  WhiteboardController controller;
  QList<DrawStroke> many;
  for (int i = 0; i < 50; ++i) {
    many.append(DrawStroke::fromPositions({QPointF(i, 0), QPointF(i, 100)}, StrokePaint{.width = 2}));
  }
  controller.restoreStrokes(many);
  DigitalWhiteboard board(container, {.showToolbar = false, .controller = &controller});
  board.resize(300, 200);
  // The first picture has to build the cached layer from the 50 restored strokes, which is the one
  // repaint counted next.
  const QImage first = board.grab().toImage();
  EXPECT_EQ(board.layers().stats().completedRepaints, 1);

  controller.startStroke(QPointF(100, 100));
  // Each step is 5 px, enough to add a point, and grab() renders at once. Ordinary update requests
  // could be merged into fewer frames than the ten expected below.
  for (int i = 1; i <= 10; ++i) {
    controller.extendStroke(QPointF(100 + 5 * i, 100));
    (void)board.grab();
  }
  EXPECT_EQ(board.layers().stats().completedRepaints, 1);
  EXPECT_GE(board.layers().stats().liveFrames, 10);
  controller.endStroke();
  (void)board.grab();
  // The finished stroke is painted onto the cached layer, not the layer drawn again.
  EXPECT_EQ(board.layers().stats().completedRepaints, 1);
  // Ending the stroke adds just that stroke to the cached picture, so the cost does not grow with
  // the number already there.
  EXPECT_EQ(board.layers().stats().completedAdditions, 1);

  // Taking strokes away or replacing them with as many others draws the layer again.
  controller.undo();
  (void)board.grab();
  // A stroke cannot be taken out of a painted picture, so undo has to build the layer anew.
  EXPECT_EQ(board.layers().stats().completedRepaints, 2);
  QList<DrawStroke> others = controller.strokes();
  // The list still holds 50 strokes and only the last one differs, so a cache that compared counts
  // alone would keep showing the old picture.
  others.last() = DrawStroke::fromPositions({QPointF(200, 0), QPointF(200, 200)}, StrokePaint{.width = 4});
  controller.restoreStrokes(others);
  const QImage replaced = board.grab().toImage();
  EXPECT_EQ(board.layers().stats().completedRepaints, 3);
  // The replacement line reaches down to y 200, while the first 50 end at y 100, so ink at y 150
  // must come from the new stroke.
  EXPECT_EQ(replaced.pixel(200, 150), qRgb(0, 0, 0));
  EXPECT_EQ(replaced.pixel(49, 150), qRgb(255, 255, 255));
}

// Counts how often a drawing reaches the classroom state by watching the registry's change signal.
// Time passes only when a test advances the fake clock, so the 350 ms delay can be checked to the
// millisecond.
class DigitalWhiteboardLive : public testing::Test {
 protected:
  void SetUp() override {
    registry = &container.read(liveWidgetRegistryProvider);
    handedOn = std::make_unique<QSignalSpy>(registry, &kit::NotifierBase::changed);
  }

  // Declared first, so the fake clock is in place before the container is built and is still there
  // when the container is destroyed.
  kit::ScopedFakeClock fake;
  kit::ProviderContainer container;
  // Points to the notifier that the container provides, so it must not be used after the container
  // is gone.
  LiveWidgetRegistryNotifier* registry = nullptr;
  std::unique_ptr<QSignalSpy> handedOn;
};

// A change starts a delay of 350 ms, and what is handed on is cut to the first 500 strokes. The
// 600 restored strokes arrive in one call and make one hand-off: none after 349 ms, one after 350.
TEST_F(DigitalWhiteboardLive, handsTheOldestFiveHundredStrokesOn350MsAfterTheLastChangeOncePerDrag) {
  WhiteboardController controller;
  auto board = std::make_unique<DigitalWhiteboard>(container, DigitalWhiteboard::Options{.controller = &controller});
  QList<DrawStroke> strokes;
  for (int i = 0; i < 600; ++i) strokes.append(DrawStroke::fromPositions({QPointF(i, 0)}, StrokePaint{}));
  controller.restoreStrokes(strokes);
  fake.clock.advance(std::chrono::milliseconds(349));
  EXPECT_EQ(handedOn->count(), 0);
  fake.clock.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(handedOn->count(), 1);
  ASSERT_TRUE(registry->state().whiteboard.has_value());
  EXPECT_EQ(registry->state().whiteboard->strokes.size(), 500);
  // Points are stored as a flat list of x and y. Stroke i starts at x = i, so 499 at the end shows
  // that strokes 0 to 499 were kept and the newer ones left out.
  EXPECT_EQ(registry->state().whiteboard->strokes.last().points, (QList<double>{499, 0}));

  controller.startStroke(QPointF(10, 10));
  // The drag lasts 8 times 300 ms, 2400 in all, with each gap shorter than the delay. A delay
  // counted from the first change would have run out in the middle of the drag.
  for (int i = 1; i <= 8; ++i) {
    fake.clock.advance(std::chrono::milliseconds(300));
    controller.extendStroke(QPointF(10 + 10 * i, 10));
  }
  controller.endStroke();
  fake.clock.advance(std::chrono::milliseconds(349));
  EXPECT_EQ(handedOn->count(), 1);
  fake.clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(handedOn->count(), 2);
  // The stroke is the 601st: the record still carries the oldest 500, and the board shows all.
  EXPECT_EQ(registry->state().whiteboard->strokes.size(), 500);
  EXPECT_EQ(controller.strokeCount(), 601);
  // Five more quiet seconds show that the hand-off does not repeat by itself.
  fake.clock.advance(std::chrono::milliseconds(5000));
  EXPECT_EQ(handedOn->count(), 2);
}

// The board is destroyed 100 ms into the 350 ms delay. Waiting longer is impossible for it, so it
// hands the drawing on while it goes, or the last strokes would be lost to the classroom state.
TEST_F(DigitalWhiteboardLive, aWhiteboardRemovedWithAHandOffPendingHandsItOnAtOnce) {
  WhiteboardController controller;
  auto board = std::make_unique<DigitalWhiteboard>(container, DigitalWhiteboard::Options{.controller = &controller});
  drawLine(controller, QPointF(0, 0), QPointF(30, 30));
  fake.clock.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(board->liveSnapshotPending());
  board.reset();
  ASSERT_EQ(handedOn->count(), 1);
  EXPECT_EQ(registry->state().whiteboard->strokes.size(), 1);
  // Long after the delay would have run out there is still one hand-off, so the pending one was
  // used up and not sent twice.
  fake.clock.advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(handedOn->count(), 1);

  // Nothing pending, nothing handed on when it goes.
  auto quiet = std::make_unique<DigitalWhiteboard>(container, DigitalWhiteboard::Options{.controller = &controller});
  quiet.reset();
  EXPECT_EQ(handedOn->count(), 1);
}

// One board restores into its own controller and the other into one passed in. Neither may report
// the stored drawing as a new change, as it came from a snapshot in the first place.
TEST_F(DigitalWhiteboardLive, aRestoreAloneHandsNothingOn) {
  const WhiteboardSnapshotData stored{
      .strokes = {StrokeSnapshot{.points = {1, 1, 50, 50}, .tool = QStringLiteral("pen")}}};
  // Lives outside the inner block, so it outlasts the board that uses it.
  WhiteboardController owners;
  {
    DigitalWhiteboard mine(container, {.snapshot = stored});
    DigitalWhiteboard theirs(container, {.controller = &owners, .snapshot = stored});
    // Runs work the boards have queued, so that a warm-up would have had its chance to clear the
    // restored stroke.
    drainEvents();
    fake.clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(handedOn->count(), 0);
    EXPECT_EQ(mine.controller()->strokeCount(), 1);  // no warm-up clears a restored drawing
    EXPECT_EQ(owners.strokeCount(), 1);
  }
  // Both boards are gone by now. As a pending drawing is handed on at destruction, a count of 0
  // also shows that nothing was pending.
  EXPECT_EQ(handedOn->count(), 0);
}

// Undo followed by redo leaves three strokes and a used history on the shared controller. A
// warm-up there would disturb the owner's drawing, so just the board that made its own controller
// may run one.
TEST_F(DigitalWhiteboardLive, theWarmUpRunsOnTheWhiteboardsOwnControllerOnly) {
  WhiteboardController owners;
  for (int i = 0; i < 3; ++i) drawLine(owners, QPointF(10 * i, 0), QPointF(10 * i, 40));
  owners.undo();
  owners.redo();
  // Created after the strokes are drawn, so it counts only what the boards themselves cause.
  QSignalSpy ownersChanges(&owners, &kit::NotifierBase::changed);
  std::unique_ptr<QWidget> window = showInWindow(
      widgetRow({new DigitalWhiteboard(container, {.controller = &owners}), new DigitalWhiteboard(container)}), 800, 400);
  drainEvents(10);
  EXPECT_EQ(owners.strokeCount(), 3);
  EXPECT_EQ(ownersChanges.count(), 0);

  auto boards = window->findChildren<DigitalWhiteboard*>();
  ASSERT_EQ(boards.size(), 2);
  // Which of the two comes first in the list is not relied on; the board is picked by who owns its
  // controller.
  DigitalWhiteboard* own = boards[0]->ownsController() ? boards[0] : boards[1];
  ASSERT_TRUE(own->ownsController());
  EXPECT_EQ(own->controller()->strokeCount(), 0);
  // The warm-up must clean up after itself, leaving neither a stroke nor a redo step that a user
  // could bring back.
  EXPECT_EQ(own->controller()->redoCount(), 0);
  // The warm-up is a change like any other: an empty drawing is handed on.
  fake.clock.advance(std::chrono::milliseconds(350));
  ASSERT_EQ(handedOn->count(), 1);
  EXPECT_TRUE(registry->state().whiteboard->strokes.isEmpty());
}

// The events go to the native window, so Qt itself has to find the widget under the pointer. The
// origin is added because the surface may not start at the window's corner, while stroke points
// count from the surface's own corner.
TEST(DigitalWhiteboardInput, aDragOnTheSurfaceDrawsAStroke) {
  kit::ProviderContainer container;
  WhiteboardController controller;
  std::unique_ptr<QWidget> window =
      showInWindow(new DigitalWhiteboard(container, {.controller = &controller}), 600, 400);
  auto* board = window->findChild<DigitalWhiteboard*>();
  QWindow* handle = window->windowHandle();
  const QPoint origin = board->surface()->mapTo(window.get(), QPoint(0, 0));
  QTest::mousePress(handle, Qt::LeftButton, {}, origin + QPoint(50, 50));
  QTest::mouseMove(handle, origin + QPoint(51, 50));  // under 2 px: dropped
  QTest::mouseMove(handle, origin + QPoint(80, 60));
  QTest::mouseMove(handle, origin + QPoint(120, 90));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, origin + QPoint(120, 90));
  ASSERT_EQ(controller.strokeCount(), 1);
  EXPECT_FALSE(controller.isDrawing());
  const DrawStroke stroke = controller.strokes().first();
  // The three points are the press, (80, 60) and (120, 90). The 1 px move was dropped, and the
  // release at the position of the last move adds none.
  ASSERT_EQ(stroke.points.size(), 3);
  EXPECT_EQ(stroke.points[0].position, QPointF(50, 50));
  EXPECT_EQ(stroke.points[2].position, QPointF(120, 90));
}

// Tests the partial repaints: if the area marked for repainting missed a piece of a fast stroke,
// the finished drawing would be right but the screen would show holes. An opaque and a fully
// transparent board are both tried.
TEST(DigitalWhiteboardInput, aQuickStrokeShowsWholeOnTheScreenOnceThePenIsLifted) {
  for (const QRgb background : {qRgb(255, 255, 255), qRgba(0, 0, 0, 0)}) {
    SCOPED_TRACE(qAlpha(background) == 0 ? "overlay" : "page");
    kit::ProviderContainer container;
    WhiteboardController controller;
    auto* holder = new QWidget;
    holder->setAutoFillBackground(true);
    QPalette palette = holder->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    holder->setPalette(palette);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* board = new DigitalWhiteboard(container, {.backgroundColor = background, .showToolbar = false, .controller = &controller});
    layout->addWidget(board);
    std::unique_ptr<QWidget> window = showInWindow(holder, 600, 400);
    controller.setWidth(6);
    QWindow* handle = window->windowHandle();
    const QPoint origin = board->surface()->mapTo(window.get(), QPoint(0, 0));
    // A flick: the moves arrive faster than the screen repaints, then the pen is lifted.
    QTest::mousePress(handle, Qt::LeftButton, {}, origin + QPoint(40, 100));
    // Gets the press painted first, so the moves that follow have to extend a picture already on
    // the screen.
    drainEvents();
    // Eighteen moves, 20 px apart, are sent without running the event loop between them. Their y
    // switches between 100 and 101, which stays within the 6 px pen around row 100.
    for (int x = 60; x <= 400; x += 20) QTest::mouseMove(handle, origin + QPoint(x, 100 + (x / 20) % 2));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, origin + QPoint(400, 100));
    drainEvents();
    ASSERT_EQ(controller.strokeCount(), 1);
    // What the window shows (its backing store), not a fresh rendering of the widget.
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const QPoint row = origin + QPoint(0, 100);
    int gaps = 0;
    // Stops 5 px short of each end of the stroke, which runs from 40 to 400, so its rounded ends
    // do not matter.
    for (int x = 45; x <= 395; ++x) {
      const QColor c = shown.pixelColor(origin.x() + x, row.y());
      // The ink is the controller's starting red, 0xFFF44336, with red 244 and green 67. White
      // paper has green 255 and is therefore counted as a gap.
      if (c.red() < 200 || c.green() > 120) ++gaps;
    }
    EXPECT_EQ(gaps, 0) << "the stroke shows broken on the screen";
    savePicture(QPixmap::fromImage(shown), QString("whiteboard_quick_stroke_") + (qAlpha(background) ? "page" : "overlay"));
  }
}

// The layer lies on top of a button of the same size. A click needs both the press and the release
// to reach the button, so one swallowed event would leave the count at 0. The release, 40 px to
// the right, is still inside the button.
TEST(DigitalWhiteboardInput, aLayerThatIsNotInteractiveLetsEveryPointerEventThrough) {
  kit::ProviderContainer container;
  WhiteboardController controller;
  auto* stack = new QWidget;
  stack->setFixedSize(400, 300);
  auto* below = new QPushButton(QStringLiteral("below"), stack);
  below->setGeometry(0, 0, 400, 300);
  auto* layer = new DigitalWhiteboard(
      container, {.backgroundColor = WhiteboardInk::overlay, .showToolbar = false, .interactive = false,
       .controller = &controller},
      stack);
  layer->setGeometry(0, 0, 400, 300);
  // Puts the layer above the button, without which the click would prove nothing.
  layer->raise();
  std::unique_ptr<QWidget> window = showInWindow(stack, 400, 300);
  QSignalSpy clicks(below, &QPushButton::clicked);
  const QPoint centre = stack->mapTo(window.get(), QPoint(200, 150));
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, centre);
  QTest::mouseMove(window->windowHandle(), centre + QPoint(40, 0));
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, centre + QPoint(40, 0));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(controller.strokeCount(), 0);
}

// Checks both directions: a press on the strip changes the controller, and a change in the
// controller shows on the strip. The board is never put in a window, since click() and trigger()
// work without one.
TEST(DigitalWhiteboardToolbar, pressesReachTheControllerAndTheStripShowsItsState) {
  kit::ProviderContainer container;
  WhiteboardController controller;
  DigitalWhiteboard board(container, {.controller = &controller});
  auto* bar = qobject_cast<WhiteboardToolbar*>(board.toolbar());
  ASSERT_NE(bar, nullptr);
  QStringList tips;
  for (IconButton* b : bar->toolButtons()) tips << b->toolTip();
  // The order is fixed here because the steps below address the buttons by index: 0 is the pen and
  // 3 the eraser.
  EXPECT_EQ(tips, (QStringList{"Pen", "Pencil", "Highlight", "Eraser"}));
  EXPECT_TRUE(bar->toolButtons()[0]->isSelected());
  EXPECT_EQ(bar->toolButtons()[0]->iconColor(), 0xFF2196F3U);
  // Tools that are not selected are black at about 54 percent, as 0x8A is 138 of 255.
  EXPECT_EQ(bar->toolButtons()[1]->iconColor(), 0x8A000000U);

  bar->toolButtons()[3]->click();
  EXPECT_EQ(controller.tool(), WhiteboardTool::eraser);
  EXPECT_TRUE(bar->toolButtons()[3]->isSelected());
  EXPECT_FALSE(bar->toolButtons()[0]->isSelected());

  QList<QRgb> inks;
  for (ColorSwatch* s : bar->swatches()) inks << s->color();
  EXPECT_EQ(inks, (QList<QRgb>{0xFF000000, 0xFFF44336, 0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0,
                               0xFFFFFFFF}));
  EXPECT_TRUE(bar->swatches()[1]->isSelected());  // red, the starting colour
  // Pressed while the eraser is active, so it has to change the colour and go back to the pen as
  // well, and the strip must then mark the pen again.
  bar->swatches()[2]->click();
  EXPECT_EQ(controller.color(), 0xFF2196F3U);
  EXPECT_EQ(controller.tool(), WhiteboardTool::pen);  // a colour leaves the eraser
  EXPECT_TRUE(bar->swatches()[2]->isSelected());
  EXPECT_EQ(bar->swatches()[2]->borderWidth(), 2);
  EXPECT_EQ(bar->swatches()[1]->borderColor(), 0xFF9E9E9EU);
  EXPECT_TRUE(bar->toolButtons()[0]->isSelected());

  QStringList widths;
  for (QAction* a : bar->widthMenu()->actions()) widths << a->text();
  EXPECT_EQ(widths, (QStringList{"2px", "4px", "8px", "14px", "24px", "40px"}));
  // Index 3 is the "14px" entry, so the width becomes 14.0.
  bar->widthMenu()->actions()[3]->trigger();
  EXPECT_EQ(controller.width(), 14.0);

  QStringList history;
  for (IconButton* b : bar->historyButtons()) history << b->toolTip();
  EXPECT_EQ(history, (QStringList{"Undo", "Redo", "Clear"}));
  // These strokes go straight into the controller, so the history buttons are shown to work on the
  // shared drawing: undo leaves one, redo brings back two and clear leaves none.
  drawLine(controller, QPointF(0, 0), QPointF(20, 20));
  drawLine(controller, QPointF(0, 20), QPointF(20, 40));
  bar->historyButtons()[0]->click();
  EXPECT_EQ(controller.strokeCount(), 1);
  bar->historyButtons()[1]->click();
  EXPECT_EQ(controller.strokeCount(), 2);
  bar->historyButtons()[2]->click();
  EXPECT_EQ(controller.strokeCount(), 0);

  // Without a toolbar the accessor returns null, so callers have to check it before use.
  DigitalWhiteboard bare(container, {.showToolbar = false, .controller = &controller});
  EXPECT_EQ(bare.toolbar(), nullptr);
}

}  // namespace
