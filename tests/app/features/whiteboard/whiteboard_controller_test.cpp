// The stroke model: the paint of each tool, the 2-pixel rule, undo, redo and clear, the colour leaving the
// eraser, restoring a stored drawing and the record handed on while drawing.
#include "features/whiteboard/domain/whiteboard_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One row of the paint table: the tool, colour and width chosen on the board, then the paint a
// stroke must get from them. The chosen width and the painted width are separate fields because
// they differ for some tools.
struct ToolPaintCase {
  WhiteboardTool tool;
  QRgb color;
  double width;
  QRgb expectedColor;
  float expectedWidth;
  StrokePaint::Blend expectedBlend;
};

class ToolPaintTest : public testing::TestWithParam<ToolPaintCase> {};

// Builds one stroke of three points, each 10 pixels from the last, so the 2-pixel rule drops none
// of them. The stroke is never ended: its paint and points can be read while it is still being
// drawn.
TEST_P(ToolPaintTest, aNewStrokeTakesThePaintOfTheTool) {
  const ToolPaintCase& c = GetParam();
  WhiteboardController controller;
  controller.setTool(c.tool);
  controller.setWidth(c.width);
  // setColor leaves the eraser, so the eraser is chosen after the colour.
  if (c.tool == WhiteboardTool::eraser) {
    // The eraser was already chosen above, but this call switches the board to the pen, so the
    // eraser has to be chosen a second time.
    controller.setColor(c.color);
    controller.setTool(WhiteboardTool::eraser);
  } else {
    controller.setColor(c.color);
  }
  controller.startStroke(QPointF(5, 5));
  controller.extendStroke(QPointF(15, 5));
  controller.extendStroke(QPointF(25, 5));
  // A stroke counts from startStroke on, not from endStroke.
  ASSERT_EQ(controller.strokeCount(), 1);
  const DrawStroke stroke = controller.strokes().first();
  EXPECT_EQ(stroke.tool, c.tool);
  EXPECT_EQ(stroke.paint().color, c.expectedColor);
  EXPECT_EQ(stroke.paint().width, c.expectedWidth);
  EXPECT_EQ(stroke.paint().blend, c.expectedBlend);
  // Every point refers to the one paint made when the stroke started.
  ASSERT_EQ(stroke.points.size(), 3);
  // Compares addresses, not values: points holding equal but separate paints would fail here.
  for (const DrawPoint& p : stroke.points) EXPECT_EQ(p.paint.get(), stroke.points.first().paint.get());
}

// The pen row starts from alpha 0x40 and expects 0xFF, so a new pen stroke is made opaque. The
// highlighter goes the other way, from 0xFF to 0x78. A chosen width of 3 is painted 1.8 wide by
// the pencil and 9 wide by the eraser, while pen and highlighter keep the width as chosen. Only
// the eraser uses the clear blend, with a fully transparent colour.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolPaintTest,
    testing::Values(
        ToolPaintCase{WhiteboardTool::pen, 0x40112233, 3.0, 0xFF112233, 3.0F, StrokePaint::Blend::normal},
        ToolPaintCase{WhiteboardTool::pencil, 0xFFF44336, 3.0, 0xFFF44336, 1.8F, StrokePaint::Blend::normal},
        ToolPaintCase{WhiteboardTool::highlighter, 0xFF2196F3, 14.0, 0x782196F3, 14.0F,
                      StrokePaint::Blend::normal},
        ToolPaintCase{WhiteboardTool::eraser, 0xFF000000, 3.0, 0x00000000, 9.0F, StrokePaint::Blend::clear}));

// Other tests lean on these defaults: the strokes of the five-hundred test are expected as pen,
// 0xFFF44336 and width 3 without setting any of them.
TEST(WhiteboardController, startsWithTheRedPenAtWidthThreeAndNothingDrawn) {
  WhiteboardController controller;
  EXPECT_EQ(controller.tool(), WhiteboardTool::pen);
  EXPECT_EQ(controller.color(), 0xFFF44336U);
  EXPECT_EQ(controller.width(), 3.0);
  EXPECT_EQ(controller.strokeCount(), 0);
  EXPECT_EQ(controller.redoCount(), 0);
  EXPECT_FALSE(controller.currentStroke().has_value());
}

// The squared distance to the last kept point must reach 4. From (0, 0), the point (1.9, 0.5)
// gives 3.61 + 0.25 = 3.86 and is dropped, while (2, 0) gives exactly 4 and is kept.
TEST(WhiteboardController, dropsPointsCloserThanTwoPixelsWithoutTellingListeners) {
  WhiteboardController controller;
  QSignalSpy changes(&controller, &kit::NotifierBase::changed);
  // Extending without a stroke is ignored rather than starting one, so a stray move before the
  // press leaves no mark.
  controller.extendStroke(QPointF(50, 50));  // no stroke yet
  EXPECT_EQ(changes.count(), 0);

  controller.startStroke(QPointF(0, 0));
  EXPECT_EQ(changes.count(), 1);
  controller.extendStroke(QPointF(1, 1));      // 2 squared: dropped
  controller.extendStroke(QPointF(1.9, 0.5));  // still under 2 px from (0, 0)
  EXPECT_EQ(changes.count(), 1);
  controller.extendStroke(QPointF(2, 0));  // exactly 2 px: kept
  EXPECT_EQ(changes.count(), 2);
  // From (2, 0) this is 1 + 1 = 2, so it is dropped. From (0, 0) it would be 9 + 1 = 10 and would
  // be kept, which is how the test tells the two rules apart.
  controller.extendStroke(QPointF(3, 1));  // measured from the kept point, not the first
  EXPECT_EQ(changes.count(), 2);
  ASSERT_TRUE(controller.currentStroke().has_value());
  EXPECT_EQ(controller.currentStroke()->points.size(), 2);

  // Ending only closes the stroke to further points. It stays in strokes(), while currentStroke()
  // becomes empty.
  controller.endStroke();  // no notification
  EXPECT_EQ(changes.count(), 2);
  EXPECT_FALSE(controller.currentStroke().has_value());
  // Far beyond 2 pixels from the last point, so only the ended stroke can be the reason it is
  // ignored.
  controller.extendStroke(QPointF(40, 40));  // after the end: nothing
  EXPECT_EQ(controller.strokes().first().points.size(), 2);
}

// Draws a finished stroke of two points. The ends must lie at least 2 pixels apart or the second
// is dropped. Each call notifies twice, for the start and for the kept point, so tests create
// their spies after calling it.
void strokeAcross(WhiteboardController& c, QPointF from, QPointF to) {
  c.startStroke(from);
  c.extendStroke(to);
  c.endStroke();
}

// The redo list works as a stack. Two undos leave it as eraser, then second line; the redo takes
// the second line from its end and leaves the eraser. An erasure is a stroke like the others, so
// one undo takes it back whole.
TEST(WhiteboardController, undoAndRedoMoveWholeStrokesLastFirst) {
  WhiteboardController controller;
  strokeAcross(controller, {0, 0}, {10, 0});
  strokeAcross(controller, {0, 10}, {10, 10});
  controller.setTool(WhiteboardTool::eraser);
  strokeAcross(controller, {5, 0}, {5, 10});
  QSignalSpy changes(&controller, &kit::NotifierBase::changed);

  controller.undo();  // the erasure first: the ink it cleared is back
  ASSERT_EQ(controller.strokeCount(), 2);
  EXPECT_EQ(controller.redoCount(), 1);
  EXPECT_EQ(controller.redoStrokes().last().tool, WhiteboardTool::eraser);
  controller.undo();
  EXPECT_EQ(controller.strokeCount(), 1);
  EXPECT_EQ(controller.strokes().first().points.first().position, QPointF(0, 0));
  controller.redo();  // the most recent undo comes back first
  EXPECT_EQ(controller.strokes().last().points.first().position, QPointF(0, 10));
  EXPECT_EQ(controller.redoCount(), 1);
  EXPECT_EQ(changes.count(), 3);
}

TEST(WhiteboardController, aNewStrokeAfterUndoEmptiesTheRedoList) {
  WhiteboardController controller;
  strokeAcross(controller, {0, 0}, {10, 0});
  strokeAcross(controller, {0, 10}, {10, 10});
  controller.undo();
  // Starting the stroke is what empties the redo list. A single point is enough for the stroke to
  // count, so the board holds the one left by the undo plus this one.
  controller.startStroke(QPointF(30, 30));
  controller.endStroke();
  EXPECT_EQ(controller.redoCount(), 0);
  // Created after the drawing, so it counts only what redo() sends, which is nothing when the redo
  // list is empty.
  QSignalSpy changes(&controller, &kit::NotifierBase::changed);
  controller.redo();
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(controller.strokeCount(), 2);
}

TEST(WhiteboardController, clearCannotBeUndoneAndEmptyHistoryTellsNobody) {
  WhiteboardController controller;
  strokeAcross(controller, {0, 0}, {10, 0});
  strokeAcross(controller, {0, 10}, {10, 10});
  controller.undo();
  // The start also empties the redo list, so clear() meets two strokes, one finished and one still
  // open.
  controller.startStroke(QPointF(40, 40));  // a stroke in progress ends with the clear
  controller.clear();
  EXPECT_EQ(controller.strokeCount(), 0);
  EXPECT_EQ(controller.redoCount(), 0);
  EXPECT_FALSE(controller.isDrawing());

  QSignalSpy changes(&controller, &kit::NotifierBase::changed);
  // Neither list kept anything from before the clear, so both calls return without changing or
  // announcing anything.
  controller.undo();
  controller.redo();
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(controller.strokeCount(), 0);
}

TEST(WhiteboardController, undoingTheStrokeInProgressEndsIt) {
  WhiteboardController controller;
  controller.startStroke(QPointF(0, 0));
  // The open stroke goes to the redo list with its single point. If it stayed current, the next
  // extendStroke, well over 2 pixels away, would still add a point to a stroke that is no longer
  // on the board.
  controller.undo();
  controller.extendStroke(QPointF(20, 20));
  EXPECT_FALSE(controller.isDrawing());
  ASSERT_EQ(controller.redoCount(), 1);
  EXPECT_EQ(controller.redoStrokes().first().points.size(), 1);
}

TEST(WhiteboardController, choosingAColourLeavesTheEraserForThePen) {
  struct Case {
    WhiteboardTool before;
    WhiteboardTool after;
  };
  for (const Case c : {Case{WhiteboardTool::eraser, WhiteboardTool::pen},
                       Case{WhiteboardTool::highlighter, WhiteboardTool::highlighter},
                       Case{WhiteboardTool::pencil, WhiteboardTool::pencil}}) {
    WhiteboardController controller;
    controller.setTool(c.before);
    // Created after setTool, so the single change expected below is that of setColor alone, even
    // in the eraser case, where tool and colour change together.
    QSignalSpy changes(&controller, &kit::NotifierBase::changed);
    controller.setColor(0xFF4CAF50);
    EXPECT_EQ(controller.tool(), c.after) << whiteboardToolName(c.before).toStdString();
    EXPECT_EQ(controller.color(), 0xFF4CAF50U);
    EXPECT_EQ(changes.count(), 1);
  }
}

// A cache that has drawn the strokes so far may just add the new ones while the revision stands
// still. It must start over when the revision moves, since something it has drawn may be gone.
TEST(WhiteboardController, removingOrReplacingStrokesMovesTheRevisionAddingDoesNot) {
  WhiteboardController controller;
  const quint64 start = controller.strokeListRevision();
  strokeAcross(controller, {0, 0}, {10, 0});
  controller.undo();
  const quint64 afterUndo = controller.strokeListRevision();
  EXPECT_NE(afterUndo, start);
  // A redo counts as adding: it puts a stroke at the end and leaves those before it alone, so the
  // revision keeps the value it had after the undo.
  controller.redo();
  strokeAcross(controller, {0, 10}, {10, 10});
  EXPECT_EQ(controller.strokeListRevision(), afterUndo);
  controller.restoreStrokes(controller.strokes());  // the same count, other strokes for all a cache knows
  EXPECT_NE(controller.strokeListRevision(), afterUndo);
}

// Points are a flat list of x and y in turn. The colour is 64 bits wide because an opaque ARGB
// value such as 0xFF2196F3, 4280391411, does not fit a signed 32-bit number. The tool is free
// text, so tests can store names that match no tool.
StrokeSnapshot storedStroke(QList<double> points, QString tool, qint64 color, double width) {
  return StrokeSnapshot{.points = std::move(points), .tool = std::move(tool), .color = color, .width = width};
}

TEST(WhiteboardController, restoresAStoredDrawing) {
  WhiteboardController controller;
  strokeAcross(controller, {0, 0}, {10, 0});
  controller.undo();
  // Leaves a stroke open, which the restore has to end; otherwise later points would go to a
  // stroke that has been replaced.
  controller.startStroke(QPointF(1, 1));
  // Each stroke tests one thing: an odd number of values, an eraser, an unknown tool name and an
  // empty point list. The board's own tool, colour and width differ from the defaults, so the
  // checks below cannot pass by accident.
  const WhiteboardSnapshotData stored{
      .strokes = {storedStroke({1, 2, 3, 4, 5}, QStringLiteral("pencil"), 0xFF2196F3, 1.7999999523162842),
                  storedStroke({10, 10, 20, 20}, QStringLiteral("eraser"), 0, 9.0),
                  storedStroke({7, 8}, QStringLiteral("marker"), 0x7800FF00, 14.0),
                  storedStroke({}, QStringLiteral("pen"), 0xFF9C27B0, 4.0)},
      .tool = QStringLiteral("highlighter"),
      .color = 0xFF4CAF50,
      .width = 24.0,
      .undoStackDepth = 3};
  QSignalSpy changes(&controller, &kit::NotifierBase::changed);
  controller.restoreFromSnapshot(stored);

  EXPECT_EQ(changes.count(), 4);  // the strokes, the tool, the colour, the width
  // The stored depth of 3 brings back no redo strokes, because the record holds only their number.
  EXPECT_EQ(controller.redoCount(), 0);
  EXPECT_FALSE(controller.isDrawing());
  const QList<DrawStroke> strokes = controller.strokes();
  ASSERT_EQ(strokes.size(), 4);

  // An odd-length list loses its last value; the stored width is the paint width, not scaled again.
  EXPECT_EQ(strokes[0].tool, WhiteboardTool::pencil);
  ASSERT_EQ(strokes[0].points.size(), 2);
  EXPECT_EQ(strokes[0].points[1].position, QPointF(3, 4));
  // The stored 1.7999999523162842 is the float 1.8 written as a double, so narrowing gives back
  // exactly 1.8F. Applying the pencil's scaling again would make the stroke thinner at each save
  // and restore.
  EXPECT_EQ(strokes[0].paint().width, 1.8F);
  EXPECT_EQ(strokes[0].paint().color, 0xFF2196F3U);
  EXPECT_EQ(strokes[0].paint().blend, StrokePaint::Blend::normal);

  EXPECT_EQ(strokes[1].tool, WhiteboardTool::eraser);
  // The stored stroke names no blend, so it has to follow from the tool; without it an erasure
  // would come back as ink.
  EXPECT_EQ(strokes[1].paint().blend, StrokePaint::Blend::clear);
  EXPECT_EQ(strokes[1].paint().width, 9.0F);

  // A tool text that names no tool: a pen stroke, its colour kept with its alpha.
  EXPECT_EQ(strokes[2].tool, WhiteboardTool::pen);
  // A newly drawn pen stroke would be opaque. A restored one keeps the stored alpha 0x78, because
  // its paint comes from the record.
  EXPECT_EQ(strokes[2].paint().color, 0x7800FF00U);
  EXPECT_EQ(strokes[2].points.size(), 1);

  // A stroke without points keeps its paint for the next record.
  EXPECT_TRUE(strokes[3].isEmpty());
  EXPECT_EQ(strokes[3].paint().color, 0xFF9C27B0U);

  EXPECT_EQ(controller.tool(), WhiteboardTool::highlighter);
  EXPECT_EQ(controller.color(), 0xFF4CAF50U);
  EXPECT_EQ(controller.width(), 24.0);

  // Back to a record: what was read comes out the same, save the lost odd value.
  const WhiteboardSnapshotData again = controller.toSnapshot();
  ASSERT_EQ(again.strokes.size(), 4);
  EXPECT_EQ(again.strokes[0].points, (QList<double>{1, 2, 3, 4}));
  EXPECT_EQ(again.strokes[0].width, 1.7999999523162842);
  EXPECT_EQ(again.strokes[1], stored.strokes[1]);
  // The unknown name is not carried along: saving after a restore writes the tool the stroke was
  // read as.
  EXPECT_EQ(again.strokes[2].tool, QStringLiteral("pen"));
  EXPECT_EQ(again.strokes[3], stored.strokes[3]);
}

// The board's tool and the tool of a stroke follow different rules. A stored eraser stroke must
// stay an eraser to keep its effect, while the board itself never reopens with the eraser in hand.
// Names are matched with their case, so "Eraser" names no tool.
TEST(WhiteboardController, aStoredToolThatIsNoneOrTheEraserComesBackAsThePen) {
  for (const QString& tool : {QStringLiteral("laser"), QStringLiteral(""), QStringLiteral("Eraser"),
                              QStringLiteral("eraser")}) {
    WhiteboardController controller;
    // Moves the board off its default, so finding the pen afterwards proves that the restore set
    // it.
    controller.setTool(WhiteboardTool::pencil);
    controller.restoreFromSnapshot(
        WhiteboardSnapshotData{.strokes = {storedStroke({1, 1, 9, 9}, tool, 0xFF000000, 3.0)},
                               .tool = tool,
                               .color = 0xFF000000,
                               .width = 8.0});
    EXPECT_EQ(controller.tool(), WhiteboardTool::pen) << tool.toStdString();
    EXPECT_EQ(controller.strokes().first().tool,
              tool == QStringLiteral("eraser") ? WhiteboardTool::eraser : WhiteboardTool::pen);
  }
}

TEST(WhiteboardController, theHandedOnRecordCarriesTheOldestFiveHundredStrokes) {
  WhiteboardController controller;
  // Each stroke is a vertical line whose x is its index, so the first and last points in the
  // record show which strokes were kept.
  for (int i = 0; i < 600; ++i) strokeAcross(controller, QPointF(i, 0), QPointF(i, 10));
  // Tool and colour change only after the drawing. The record's strokes must still say red pen,
  // while its board fields say black pencil.
  controller.setTool(WhiteboardTool::pencil);
  controller.setColor(0xFF000000);
  controller.undo();
  controller.undo();

  const WhiteboardSnapshotData record = controller.toSnapshot();
  EXPECT_EQ(controller.strokeCount(), 598);
  // The two undos remove strokes 599 and 598, leaving 598. The record stops at 500 and keeps
  // indexes 0 to 499, so it is the newest strokes that are left out.
  ASSERT_EQ(record.strokes.size(), 500);
  EXPECT_EQ(record.strokes.first().points, (QList<double>{0, 0, 0, 10}));
  EXPECT_EQ(record.strokes.last().points, (QList<double>{499, 0, 499, 10}));
  EXPECT_EQ(record.strokes.first().tool, QStringLiteral("pen"));
  EXPECT_EQ(record.strokes.first().color, Q_INT64_C(0xFFF44336));
  EXPECT_EQ(record.strokes.first().width, 3.0);
  EXPECT_EQ(record.tool, QStringLiteral("pencil"));
  EXPECT_EQ(record.color, Q_INT64_C(0xFF000000));
  EXPECT_EQ(record.width, 3.0);
  // Counts the strokes that could be redone, here the two just undone.
  EXPECT_EQ(record.undoStackDepth, 2);
}

}  // namespace
