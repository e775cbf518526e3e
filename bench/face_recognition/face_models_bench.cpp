// The on-machine face work on one 1920 x 1080 JPEG (a classroom camera's photo). Budgets (one core for
// our part; OpenCV's inference may use more):
//   PerceptualHash.compute                              < 30 ms
//   detect with a scripted model (decode, resize, decode outputs)  < 50 ms
//   with the real models: detect, cut the dominant face, embed it   < 100 ms
// The photo is the astronaut of the test photos (scripts/install-deps.sh places them) drawn over a
// 1920 x 1080 frame, or a drawn scene without them; the real-model case is skipped without the models.
#include "features/face_recognition/data/face_detector_service.h"
#include "features/face_recognition/data/face_embedder.h"
#include "features/face_recognition/data/onnx_inference_runtime.h"
#include "features/face_recognition/domain/perceptual_hash.h"

#include "bench_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

const QByteArray& photo1080p() {
  static const QByteArray jpeg = [] {
    QImage canvas(1920, 1080, QImage::Format_RGB32);
    canvas.fill(QColor(118, 124, 130));
    QPainter painter(&canvas);
    QFile sample(QDir(QStringLiteral(LUMORA_BENCH_SOURCE_DIR))
                     .filePath(QStringLiteral(".cache/face-models/samples/astronaut.png")));
    if (sample.open(QIODevice::ReadOnly)) {
      // Stretched over the whole frame: detection squeezes every photo to a square, so a face drawn at its
      // own proportions in a wide frame comes out too narrow for the detector to know it.
      painter.drawImage(canvas.rect(), QImage::fromData(sample.readAll()));
    } else {
      for (int i = 0; i < 40; ++i)
        painter.fillRect(QRect(i * 48, (i * 97) % 900, 60, 180), QColor::fromHsv(i * 9, 120, 200));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(90);
    writer.write(canvas);
    return bytes;
  }();
  return jpeg;
}

void BM_PerceptualHashOf1080pJpeg(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PerceptualHash::compute(photo1080p()));
}
BENCHMARK(BM_PerceptualHashOf1080pJpeg)->Unit(benchmark::kMillisecond);

// A detector model that finds nothing: what is left of detect is its own work around the inference.
class NoFaceModel : public InferenceModel {
 public:
  std::vector<TensorShape> inputShapes() const override { return {{1, 128, 128, 3}}; }
  std::vector<TensorShape> outputShapes() const override { return {{1, 896, 16}, {1, 896, 1}}; }
  std::vector<InferenceTensor> run(const std::vector<InferenceTensor>&) override {
    return {InferenceTensor::zeros({1, 896, 16}), {{1, 896, 1}, std::vector<float>(896, -20.0f)}};
  }
};

class NoFaceRuntime : public InferenceRuntime {
 public:
  OpenedModel open(const QString&) override { return {.model = std::make_shared<NoFaceModel>()}; }
};

void BM_DetectPreprocessingOf1080pJpeg(benchmark::State& state) {
  bench::application();
  NoFaceRuntime runtime;
  FaceDetectorService detector(runtime);
  bench::run(detector.detect(photo1080p()));
  for (auto _ : state) benchmark::DoNotOptimize(bench::run(detector.detect(photo1080p())));
}
BENCHMARK(BM_DetectPreprocessingOf1080pJpeg)->Unit(benchmark::kMillisecond);

void BM_RealDetectCropEmbedOf1080pJpeg(benchmark::State& state) {
  bench::application();
  OnnxInferenceRuntime runtime;
  FaceDetectorService detector(runtime);
  FaceEmbedder embedder(runtime);
  bench::run(detector.detect(photo1080p()));
  bench::run(embedder.embed(photo1080p()));
  if (!detector.isAvailable() || !embedder.isAvailable()) {
    state.SkipWithError("no face models in the data folder (scripts/install-deps.sh places them)");
    return;
  }
  int faces = 0;
  for (auto _ : state) {
    const QList<FaceBox> found = bench::run(detector.detect(photo1080p()));
    faces = static_cast<int>(found.size());
    if (found.isEmpty()) continue;
    const std::optional<QByteArray> face = bench::run(detector.cropFace(photo1080p(), found.front()));
    if (face) benchmark::DoNotOptimize(bench::run(embedder.embed(*face)));
  }
  state.counters["faces"] = faces;
}
BENCHMARK(BM_RealDetectCropEmbedOf1080pJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
