/*
 * Checks a callback that waits for a widget's first paint, with a latest time as fallback and the
 * widget's life as the outer limit. The tests hold a hidden frame, start the wait, then show,
 * repaint or destroy the frame while the event loop is spun by hand.
 */
#include "core/startup/presentation/after_first_paint.h"

#include "support/test_util.h"

#include <QEvent>
#include <QStackedWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on, so the frame is still painted.
    return false;
  }
};

// A frame with a screen in it, as the start-up screen sits in the application's root.
struct Screen {
  Screen() : frame(std::make_unique<QStackedWidget>()) {
    frame->resize(320, 200);
    frame->addWidget(new QWidget);
    frame->installEventFilter(&counter);
  }
  // Declared before the frame, so it is destroyed after it and outlives the widget it filters.
  PaintCounter counter;
  std::unique_ptr<QStackedWidget> frame;
};

TEST(RunAfterFirstPaint, RunsOnceAfterTheWidgetWasPaintedAndNotBefore) {
  Screen screen;
  int runs = 0;
  int paintsBeforeRun = 0;
  // A latest time far off: the run below can only come from the paint.
  runAfterFirstPaint(
      screen.frame.get(),
      [&] {
        ++runs;
        paintsBeforeRun = screen.counter.paints;
      },
      60s);
  lumora::test::drainEvents();
  EXPECT_EQ(runs, 0) << "a hidden widget is not painted";

  screen.frame->show();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return runs > 0; }, 10000));
  EXPECT_GE(paintsBeforeRun, 1);
  screen.frame->update();
  screen.frame->repaint();
  // The condition is never true, so this just spins for 100 ms to let a wrong second run show up.
  lumora::test::spinUntil([] { return false; }, 100);
  EXPECT_EQ(runs, 1);
}

TEST(RunAfterFirstPaint, RunsAtTheLatestTimeWhenTheWidgetIsNeverPainted) {
  Screen screen;
  int runs = 0;
  runAfterFirstPaint(
      screen.frame.get(), [&] { ++runs; }, 50ms);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return runs > 0; }, 2000));
  // The paint comes after the fallback has run and must not run the callback again.
  screen.frame->show();
  lumora::test::spinUntil([] { return false; }, 100);
  EXPECT_EQ(runs, 1);
}

TEST(RunAfterFirstPaint, RunsNothingOnceTheWidgetIsGone) {
  Screen screen;
  int runs = 0;
  runAfterFirstPaint(
      screen.frame.get(), [&] { ++runs; }, 30ms);
  screen.frame->show();
  // The frame goes before the event loop has turned; the 150 ms wait then passes the 30 ms latest
  // time.
  screen.frame.reset();
  lumora::test::spinUntil([] { return false; }, 150);
  EXPECT_EQ(runs, 0);
}

}  // namespace
