// The whiteboard page on its route: the drawing an extra opens with, what an unreadable one opens, and
// pictures of the page with a stroke of each tool in both languages and display modes.
#include "features/whiteboard/presentation/whiteboard_page.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_router.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "kit/json.h"
#include "kit/router.h"

#include "support/app_test_device.h"
#include "support/log_capture.h"

#include <QtTest/QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using lumora::test::drainEvents;
using lumora::test::savePicture;

// Opens the whiteboard through the app's real routes, signed in as a teacher, in a window of its
// own. A test calls startRouter() once and then open() or the router itself.
class WhiteboardPageTest : public lumora::test::AppTestDevice {
 protected:
  // The window showing the router's view goes first, then the router. Pending events run before
  // the base class tears down, because the routes were built from its container.
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  // Signs in before the routes are built. With animations off, a page change is finished after a
  // few rounds of events instead of after a running time.
  void startRouter(int width = 1280, int height = 720) {
    signInAs("teacher", "teacher@school.in");
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = lumora::test::showInWindow(router->view(), width, height);
    drainEvents();
  }
  // The router's current page may be the whiteboard page itself or a widget wrapped around it, so
  // both are tried. Returns null when neither is found.
  WhiteboardPage* page() const {
    QWidget* current = router->currentPage();
    if (!current) return nullptr;
    if (auto* own = qobject_cast<WhiteboardPage*>(current)) return own;
    return current->findChild<WhiteboardPage*>();
  }
  // Returns null if the page did not come up. The controller belongs to the board, so the pointer
  // must not be used once the page is popped.
  WhiteboardController* open(const QVariant& extra) {
    router->push("/whiteboard", extra);
    drainEvents(10);
    return page() ? page()->whiteboard()->controller() : nullptr;
  }

  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

// A stored drawing as the classroom resume page hands it over: the record's JSON as a map.
QVariant storedDrawingExtra() {
  // The second stroke has five values on purpose: the last has no partner and must be lost on the
  // way through the route too.
  const WhiteboardSnapshotData drawing{
      .strokes = {StrokeSnapshot{.points = {10, 10, 200, 60}, .tool = "pen", .color = 0xFF2196F3, .width = 4},
                  StrokeSnapshot{.points = {10, 80, 200, 120, 7}, .tool = "pencil", .color = 0xFF000000,
                                 .width = 1.7999999523162842}},
      .tool = "highlighter",
      .color = 0xFF4CAF50,
      .width = 14};
  return kit::fromOrderedJson(drawing.toJson());
}

TEST_F(WhiteboardPageTest, theRouteOpensTheDrawingItsExtraHolds) {
  startRouter();
  WhiteboardController* controller = open(storedDrawingExtra());
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(router->currentState().path, "/whiteboard");
  // No language is chosen in this test, so it relies on Hindi being set when it starts.
  EXPECT_EQ(AppPageScaffold::of(page()->whiteboard())->title(), QStringLiteral("डिजिटल व्हाइटबोर्ड"));
  drainEvents(10);  // past the frames of a warm-up, which a restored board does not run
  ASSERT_EQ(controller->strokeCount(), 2);
  EXPECT_EQ(controller->strokes()[1].points.size(), 2);
  EXPECT_EQ(controller->strokes()[1].paint().width, 1.8F);
  EXPECT_EQ(controller->tool(), WhiteboardTool::highlighter);
  EXPECT_EQ(controller->width(), 14.0);
  // The route passes in only data, so the board makes its own controller and is responsible for
  // it.
  EXPECT_TRUE(page()->whiteboard()->ownsController());
  EXPECT_NE(page()->whiteboard()->toolbar(), nullptr);
  EXPECT_TRUE(page()->whiteboard()->isInteractive());
  EXPECT_EQ(page()->whiteboard()->backgroundColor(), 0xFFFFFFFFU);
}

// Two kinds of bad extra are told apart. One that is not a map counts as no drawing and is passed
// over silently, even a text holding valid JSON. A map whose contents cannot be read is logged.
// Both open an empty board with the pen.
TEST_F(WhiteboardPageTest, anExtraThatIsNoDrawingOpensAnEmptyBoard) {
  struct Case {
    const char* why;
    QVariant extra;
    bool logged;
  };
  // One text among three numbers is enough: the stroke is not restored from the values that can be
  // read.
  QVariantMap textAmongPoints{
      {"strokes", QVariantList{QVariantMap{{"points", QVariantList{1.0, "two", 3.0, 4.0}}, {"tool", "pen"}}}}};
  QVariantMap strokeNotAMap{{"strokes", QVariantList{QStringLiteral("pen")}}};
  const Case cases[] = {
      {"no extra", QVariant(), false},
      {"a text", QVariant(QStringLiteral("{\"strokes\":[]}")), false},
      {"a list", QVariant(QVariantList{1, 2}), false},
      {"a text among the points", QVariant(textAmongPoints), true},
      {"a stroke that is no map", QVariant(strokeNotAMap), true},
  };
  startRouter();
  for (const Case& c : cases) {
    // A new capture for each case, so a message logged by an earlier case cannot satisfy a later
    // one.
    lumora::test::LogCapture log(AppLogger::instance());
    WhiteboardController* controller = open(c.extra);
    ASSERT_NE(controller, nullptr) << c.why;
    drainEvents(10);
    EXPECT_EQ(controller->strokeCount(), 0) << c.why;
    EXPECT_EQ(controller->tool(), WhiteboardTool::pen) << c.why;
    EXPECT_EQ(log.contains("The whiteboard to open cannot be read"), c.logged) << c.why;
    // Takes the page away before the next push, so the pages do not pile up. The controller
    // pointer is not used after this.
    router->pop();
    drainEvents();
  }
}

// Draws a stroke of each tool by pointer on the page's surface, choosing the tool on the toolbar.
void drawEachTool(QWidget& window, DigitalWhiteboard& board) {
  QWindow* handle = window.windowHandle();
  // The mouse events go to the native window, so every point on the surface has to be shifted by
  // the surface's place in that window.
  const QPoint origin = board.surface()->mapTo(&window, QPoint(0, 0));
  WhiteboardController& c = *board.controller();
  // Presses at the first point, moves through the rest and releases at the last. The list must not
  // be empty.
  const auto drag = [&](std::initializer_list<QPoint> points) {
    auto it = points.begin();
    QTest::mousePress(handle, Qt::LeftButton, {}, origin + *it);
    for (++it; it != points.end(); ++it) QTest::mouseMove(handle, origin + *it);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, origin + *(points.end() - 1));
  };
  c.setColor(0xFF000000);
  c.setWidth(8);
  drag({{60, 80}, {160, 140}, {260, 100}, {360, 180}, {460, 120}});
  // The width stays at 8 from the pen; only the tool and the colour change.
  c.setTool(WhiteboardTool::pencil);
  c.setColor(0xFF2196F3);
  drag({{60, 240}, {200, 260}, {340, 230}, {480, 280}});
  c.setTool(WhiteboardTool::highlighter);
  c.setColor(0xFFFF9800);
  c.setWidth(24);
  drag({{40, 170}, {520, 170}});
  // Chosen last and without a colour after it, since setColor would put the pen back.
  c.setTool(WhiteboardTool::eraser);
  c.setWidth(8);
  // Runs down x = 300 through all three strokes: the pen at about y = 132, the highlighter at 170
  // and the pencil at about 239. The picture shows each of them cut.
  drag({{300, 40}, {300, 300}});
}

TEST_F(WhiteboardPageTest, SavesPicturesOfThePageWithAStrokeOfEachTool) {
  struct Mode {
    const char* name;
    int width;
    int height;
  };
  const Mode modes[] = {{"standard", 1280, 720}, {"smartBoard", 1920, 1080}};
  startRouter();
  for (const Mode& mode : modes) {
    settings().put("ui_display_mode", QString::fromLatin1(mode.name));
    window->resize(mode.width, mode.height);
    for (bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      const QString suffix = QStringLiteral("%1_%2").arg(mode.name, hindi ? "hi" : "en");
      // The visit value differs for every picture. The count of four below holds only if each
      // address opens a new, empty board, not the one already drawn on.
      router->go("/whiteboard?visit=" + suffix);
      drainEvents(10);
      ASSERT_NE(page(), nullptr);
      DigitalWhiteboard& board = *page()->whiteboard();
      drawEachTool(*window, board);
      drainEvents(5);
      // The eraser's drag counts as a stroke, so four drags make four.
      ASSERT_EQ(board.controller()->strokeCount(), 4) << suffix.toStdString();
      EXPECT_FALSE(savePicture(*window, "whiteboard/page_" + suffix).isEmpty());
    }
  }
  // The language outlives the test, so it is put back to the Hindi that the title check in this
  // file expects.
  AppLocale::setHindi(true);
}

}  // namespace
