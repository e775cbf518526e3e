// A stroke drawn over a full board: 2,000 completed strokes on a 1280 x 720 surface, and a live stroke
// extended one pointer move per frame. Budget: a frame of the live stroke under 4 ms, with the completed
// layer never drawn again while the stroke is in progress (the "completedRepaints" counter stays 0).
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "features/whiteboard/presentation/whiteboard_layers.h"
#include "kit/provider.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <memory>

namespace {

constexpr QSize kBoard{1280, 720};
constexpr int kCompletedStrokes = 2000;

QApplication* widgetApplication() {
  static int argc = 1;
  static char name[] = "bench_whiteboard";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

// Strokes of 12 to 40 points wandering over the board, in every tool, about a tenth of them erasing.
QList<DrawStroke> fullBoard() {
  QRandomGenerator random(7);
  QList<DrawStroke> strokes;
  strokes.reserve(kCompletedStrokes);
  for (int s = 0; s < kCompletedStrokes; ++s) {
    const int points = 12 + static_cast<int>(random.bounded(29));
    QPointF at(random.bounded(kBoard.width()), random.bounded(kBoard.height()));
    QList<QPointF> line;
    for (int i = 0; i < points; ++i) {
      line.append(at);
      at += QPointF(random.bounded(16.0) - 8, random.bounded(16.0) - 8);
    }
    const bool erasing = s % 10 == 9;
    const StrokePaint paint{.color = erasing ? qRgba(0, 0, 0, 0) : qRgba(static_cast<int>(random.bounded(256)), 40, 90, 255),
                            .width = erasing ? 24.0F : 3.0F + static_cast<float>(random.bounded(10)),
                            .blend = erasing ? StrokePaint::Blend::clear : StrokePaint::Blend::normal};
    strokes.append(DrawStroke::fromPositions(line, paint, erasing ? WhiteboardTool::eraser : WhiteboardTool::pen));
  }
  return strokes;
}

// The next pointer position of a live stroke circling the middle of the board.
QPointF livePoint(int step) {
  const double angle = step * 0.05;
  return QPointF(640 + 250 * std::cos(angle) + step % 7, 360 + 200 * std::sin(angle));
}

// The whiteboard as the page shows it; each frame is one pointer move and the repaint it asks for. The
// argument is the tool: 0 the pen, 3 the eraser.
void BM_LiveStrokeFrameOnTheWidget(benchmark::State& state) {
  widgetApplication();
  WhiteboardController controller;
  controller.restoreStrokes(fullBoard());
  controller.setTool(static_cast<WhiteboardTool>(state.range(0)));
  // The board hands its drawing to the container's classroom state; a bare container holds it here.
  kit::ProviderContainer container;
  DigitalWhiteboard board(container, {.showToolbar = false, .controller = &controller});
  board.resize(kBoard);
  board.show();
  QCoreApplication::processEvents();
  controller.startStroke(livePoint(0));
  QCoreApplication::processEvents();
  const WhiteboardLayers::Stats& stats = board.layers().stats();
  const int repaintsBefore = stats.completedRepaints;
  const int framesBefore = stats.liveFrames;
  const int erasingBefore = stats.erasingFrames;
  int untimedRepaints = 0;
  int step = 1;
  for (auto _ : state) {
    controller.extendStroke(livePoint(step++));
    QCoreApplication::processEvents();
    // A stroke grows without end in a benchmark; start over before it is longer than a hand draws.
    if (step % 400 == 0) {
      state.PauseTiming();
      const int before = stats.completedRepaints;
      controller.endStroke();
      controller.undo();
      QCoreApplication::processEvents();
      controller.startStroke(livePoint(step));
      QCoreApplication::processEvents();
      untimedRepaints += stats.completedRepaints - before;
      state.ResumeTiming();
    }
  }
  controller.endStroke();
  state.counters["completedStrokes"] = kCompletedStrokes;
  state.counters["frames"] = stats.liveFrames - framesBefore + stats.erasingFrames - erasingBefore;
  state.counters["completedRepaints"] = stats.completedRepaints - repaintsBefore - untimedRepaints;
}
BENCHMARK(BM_LiveStrokeFrameOnTheWidget)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2000);

// Moves of a stroke in progress, each painting the whole frame: the cached layer and the live stroke, or
// the erasure applied to the layer. The stroke starts over every 400 moves, outside the timing, the
// erasure undone so that every frame erases ink.
void paintWholeFrames(benchmark::State& state, WhiteboardController& controller, WhiteboardLayers& layers) {
  QImage frame(kBoard, QImage::Format_ARGB32_Premultiplied);
  const auto paintFrame = [&] {
    QPainter painter(&frame);
    layers.paint(painter, controller, kBoard, 1.0, 0xFFFFFFFF);
  };
  paintFrame();
  controller.startStroke(livePoint(0));
  const int repaintsBefore = layers.stats().completedRepaints;
  int untimedRepaints = 0;
  int step = 1;
  for (auto _ : state) {
    controller.extendStroke(livePoint(step++));
    paintFrame();
    if (step % 400 == 0) {
      state.PauseTiming();
      const int before = layers.stats().completedRepaints;
      controller.endStroke();
      if (controller.tool() == WhiteboardTool::eraser) controller.undo();
      paintFrame();
      controller.startStroke(livePoint(step));
      untimedRepaints += layers.stats().completedRepaints - before;
      state.ResumeTiming();
    }
  }
  controller.endStroke();
  state.counters["completedRepaints"] = layers.stats().completedRepaints - repaintsBefore - untimedRepaints;
}

// The live stroke's frame painted in full, no region to spare.
void BM_LiveStrokeFullFrame(benchmark::State& state) {
  widgetApplication();
  WhiteboardController controller;
  controller.restoreStrokes(fullBoard());
  WhiteboardLayers layers;
  paintWholeFrames(state, controller, layers);
}
BENCHMARK(BM_LiveStrokeFullFrame)->Unit(benchmark::kMillisecond)->Iterations(1000);

// For comparison: what one frame would cost if the completed strokes were drawn again every frame.
void BM_CompletedLayerFromScratch(benchmark::State& state) {
  widgetApplication();
  WhiteboardController controller;
  controller.restoreStrokes(fullBoard());
  QImage frame(kBoard, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    WhiteboardLayers layers;
    QPainter painter(&frame);
    layers.paint(painter, controller, kBoard, 1.0, 0xFFFFFFFF);
  }
}
BENCHMARK(BM_CompletedLayerFromScratch)->Unit(benchmark::kMillisecond)->Iterations(20);

// An erasure in progress over the full board, painted in full each frame.
void BM_ErasingFrame(benchmark::State& state) {
  widgetApplication();
  WhiteboardController controller;
  controller.restoreStrokes(fullBoard());
  controller.setTool(WhiteboardTool::eraser);
  WhiteboardLayers layers;
  paintWholeFrames(state, controller, layers);
}
BENCHMARK(BM_ErasingFrame)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
