/*
 * Checks how a photo becomes face boxes and face crops, mostly with a scripted model in place of a
 * real network. A test fills DetectorOutputs with raw scores and boxes, detectorGiving() puts them
 * behind a new service on the fixture's runtime, and detect() is judged by its boxes, its log
 * lines and the number of times a model was opened. The steps around the model, such as anchors,
 * joined outputs, overlap and the crop rectangle, are also called directly as plain functions.
 */
#include "features/face_recognition/data/face_detector_service.h"

#include "features/face_recognition/data/face_embedder.h"
#include "features/face_recognition/data/onnx_inference_runtime.h"
#include "features/face_recognition/data/onnx_tensor_layout.h"
#include "features/face_recognition/domain/face_detection.h"
#include "features/face_recognition/domain/face_embedding.h"
#include "features/face_recognition/domain/perceptual_hash.h"

#include "core/logging/app_logger.h"
#include "support/dirty_vector_state.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include "face_photos.h"
#include "scripted_inference_runtime.h"

#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>

namespace {

using namespace lumora::test;

// One row per anchor: 16 x 16 cells with two anchors are 512, and 8 x 8 cells with six are 384,
// together 896.
constexpr int kAnchors = 896;

// Detector outputs with no face: every raw score far below the threshold, every box empty.
struct DetectorOutputs {
  InferenceTensor boxes = InferenceTensor::zeros({1, kAnchors, 16});
  // Through the sigmoid, a raw score of -50 is practically zero, so only anchors set by face() can
  // give a result.
  InferenceTensor scores = {{1, kAnchors, 1}, std::vector<float>(kAnchors, -50.0f)};

  // A face at anchor `i`: raw score, centre offset and size in input pixels (128 across).
  DetectorOutputs& face(int i, float raw, float dx, float dy, float width, float height) {
    scores.values[i] = raw;
    // Each anchor owns 16 values in a row, so anchor 100 starts at 1600. Only the first four
    // describe the box; the others stay zero.
    float* r = boxes.values.data() + 16 * i;
    r[0] = dx;
    r[1] = dy;
    r[2] = width;
    r[3] = height;
    // Returning the object lets a test chain several faces on a temporary, which lives until the
    // whole expression, the awaited detection included, is done.
    return *this;
  }
};

// A plain 64 x 48 picture. The scripted model answers the same for whatever it is shown, so the
// photo only has to decode.
QByteArray grey640x480() {
  return encodedPhoto(paintedImage(64, 48, [](int, int) { return qRgb(120, 120, 120); }));
}

// Compares only the start of a message, because the reason that follows in it varies.
int linesStartingWith(const LogCapture& log, const QString& prefix) {
  return static_cast<int>(std::count_if(log.entries.begin(), log.entries.end(), [&](const kit::LogEntry& e) {
    return e.message.startsWith(prefix);
  }));
}

class FaceDetectorServiceTest : public ::testing::Test {
 protected:
  // A detector whose model hands back `outputs` (in that order).
  FaceDetectorService& detectorGiving(std::vector<InferenceTensor> outputs) {
    model = std::make_shared<ScriptedModel>(TensorShape{1, 128, 128, 3}, std::move(outputs));
    runtime.models[QString::fromLatin1(kFaceDetectorAsset)] = model;
    // Replaces the service of an earlier call, so a reference returned before is dead from here
    // on. The runtime stays, and its count of opened models therefore runs on across calls.
    service = std::make_unique<FaceDetectorService>(runtime);
    return *service;
  }
  QList<FaceBox> detectWith(const DetectorOutputs& outputs) {
    return await(detectorGiving({outputs.boxes, outputs.scores}).detect(grey640x480()));
  }

  // Declared before the service, which refers to it, and so destroyed after it.
  ScriptedInferenceRuntime runtime;
  std::shared_ptr<ScriptedModel> model;
  std::unique_ptr<FaceDetectorService> service;
};

}  // namespace

TEST(FaceModelRuntime, WithoutModelFilesNothingIsFoundAndEachServiceSaysSoOnce) {
  QTemporaryDir emptyData;
  // The real runtime over an empty folder, so both model files are missing.
  OnnxInferenceRuntime runtime(emptyData.path());
  LogCapture log(AppLogger::instance());
  FaceDetectorService detector(runtime);
  FaceEmbedder embedder(runtime);
  // Three calls but a single log line from each service: the failed load is remembered and not
  // reported with every photo.
  for (int call = 0; call < 3; ++call) {
    EXPECT_TRUE(await(detector.detect(grey640x480())).isEmpty());
    EXPECT_FALSE(await(embedder.embed(grey640x480())).has_value());
  }
  EXPECT_EQ(linesStartingWith(log, QStringLiteral("FaceDetector: unavailable, callers fall back (")), 1);
  EXPECT_EQ(linesStartingWith(log, QStringLiteral("FaceEmbedder: model/runtime unavailable, falling back (")),
            1);
  EXPECT_TRUE(log.contains(QStringLiteral("face_detector.onnx is missing")));
  EXPECT_TRUE(log.contains(QStringLiteral("mobilefacenet.onnx is missing")));
  EXPECT_FALSE(detector.isAvailable());
  EXPECT_EQ(embedder.embeddingLength(), 0);
  // An asset the application does not know is never looked for.
  EXPECT_FALSE(runtime.open(QStringLiteral("../../etc/model.onnx")).model);
}

TEST(FaceModelRuntime, TheFourDetectorOutputsJoinInAnyOrderIntoTheAnchorRows) {
  // BlazeFace gives a score and a box output per anchor group: 512 rows (stride 8) and 384 (stride 16).
  auto filled = [](TensorShape shape, float base) {
    InferenceTensor t = InferenceTensor::zeros(std::move(shape));
    for (std::size_t i = 0; i < t.values.size(); ++i) t.values[i] = base + static_cast<float>(i);
    return t;
  };
  // The bases keep the value ranges apart: 0 to 511, 10000 to 10383, 20000 to 28191 and 60000 to
  // 66143. Any value therefore tells which output and which place it came from.
  const std::vector<InferenceTensor> parts = {filled({1, 512, 1}, 0), filled({1, 384, 1}, 10000),
                                              filled({1, 512, 16}, 20000), filled({1, 384, 16}, 60000)};
  // Starts sorted, so next_permutation goes through all 24 orders before it returns false.
  std::vector<int> order = {0, 1, 2, 3};
  std::vector<InferenceTensor> joinedScores, joinedBoxes;
  do {
    std::vector<InferenceTensor> given;
    for (int i : order) given.push_back(parts[i]);
    EXPECT_EQ(joinAnchorOutputShapes({given[0].shape, given[1].shape, given[2].shape, given[3].shape}).size(),
              2u);
    std::vector<InferenceTensor> joined = joinAnchorOutputs(given);
    ASSERT_EQ(joined.size(), 2u);
    // The joined pair may come in either order, so the scores, with one value per row, are moved
    // to the front before comparing.
    if (joined[0].shape.back() != 1) std::swap(joined[0], joined[1]);
    EXPECT_EQ(joined[0].shape, (TensorShape{1, kAnchors, 1}));
    EXPECT_EQ(joined[1].shape, (TensorShape{1, kAnchors, 16}));
    // The 512 rows first.
    EXPECT_EQ(joined[0].values[511], 511.0f);
    EXPECT_EQ(joined[0].values[512], 10000.0f);
    // The 512 rows of 16 values fill the places up to 8191, so 8192 is the first value of the
    // second group.
    EXPECT_EQ(joined[1].values[512 * 16], 60000.0f);
    // The first order's result is the one that the other orders must equal.
    if (joinedScores.empty()) {
      joinedScores = {joined[0]};
      joinedBoxes = {joined[1]};
    }
    EXPECT_EQ(joined[0], joinedScores[0]);
    EXPECT_EQ(joined[1], joinedBoxes[0]);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(FaceModelRuntime, TheEmbedderFileIsHandedPixelsChannelFirst) {
  // Two pixels, (200, 10, 255) and (0, 1, 128), as the embedder input holds them. Undoing the
  // scale gives 72.5 / 128 * 128 + 127.5 = 200. The file then wants the red values first, 200 and
  // 0, then green, 10 and 1, then blue, 255 and 128.
  const InferenceTensor nhwc = {{1, 1, 2, 3},
                                {(200 - 127.5f) / 128, (10 - 127.5f) / 128, (255 - 127.5f) / 128,
                                 (0 - 127.5f) / 128, (1 - 127.5f) / 128, (128 - 127.5f) / 128}};
  const InferenceTensor file = toFileInput(nhwc, /*channelsFirst=*/true, 128.0f, 127.5f);
  EXPECT_EQ(file.shape, (TensorShape{1, 3, 1, 2}));
  EXPECT_EQ(file.values, (std::vector<float>{200.0f, 0.0f, 10.0f, 1.0f, 255.0f, 128.0f}));
}

// Photo arithmetic runs with the vector registers' upper halves clean whatever ran before it on the
// thread (a qHash leaves them dirty under Qt 6.4): dirty, every non-VEX instruction pays a penalty.
TEST(FacePhotoArithmetic, StartsWithTheVectorRegistersClean) {
  QImage photo(64, 48, QImage::Format_RGB32);
  photo.fill(QColor(120, 90, 60));
  const std::vector<std::pair<const char*, std::function<void()>>> steps{
      {"detector input", [&photo] { (void)detectorInput(photo); }},
      {"embedder input", [&photo] { (void)embedderInput(photo); }},
      {"photo hash", [&photo] { (void)PerceptualHash::compute(encodedPhoto(photo)); }},
  };
  for (const auto& [name, step] : steps) {
    // Made dirty again before each step, because the step before it should have left the state
    // clean and would hide a step that does not clean up itself.
    if (!lumora::test::dirtyUpperVectorState()) GTEST_SKIP() << "this processor cannot tell the state";
    step();
    EXPECT_FALSE(kit::upperVectorStateDirty()) << name;
  }
}

TEST_F(FaceDetectorServiceTest, AnchorsAreTheStrideEightGridThenTheStrideSixteenGroup) {
  const std::vector<AnchorCentre> anchors = generateAnchors();
  ASSERT_EQ(anchors.size(), 896u);
  // Stride 8: 16 x 16 cells, two anchors each, row by row.
  EXPECT_DOUBLE_EQ(anchors[0].x, 0.5 / 16);
  EXPECT_DOUBLE_EQ(anchors[1].x, 0.5 / 16);
  // Two anchors share each centre, so index 2 is the next column, and a row of 16 cells takes 32
  // indices.
  EXPECT_DOUBLE_EQ(anchors[2].x, 1.5 / 16);
  EXPECT_DOUBLE_EQ(anchors[32].y, 1.5 / 16);
  EXPECT_DOUBLE_EQ(anchors[511].x, 15.5 / 16);
  // Stride 16: 8 x 8 cells, six anchors each.
  for (int k = 512; k < 518; ++k) {
    EXPECT_DOUBLE_EQ(anchors[k].x, 0.5 / 8);
    EXPECT_DOUBLE_EQ(anchors[k].y, 0.5 / 8);
  }
  // Six anchors to a cell: 512 to 517 belong to the first cell, and 518 begins the second.
  EXPECT_DOUBLE_EQ(anchors[518].x, 1.5 / 8);
  EXPECT_DOUBLE_EQ(anchors[895].y, 7.5 / 8);
}

TEST_F(FaceDetectorServiceTest, ScoresAndBoxesInEitherOrderGiveTheSameFaces) {
  DetectorOutputs outputs;
  // Anchor 100 lies near the left edge and anchor 700 near the right one, so the boxes do not
  // overlap and both survive.
  outputs.face(100, 3.0f, 2, -3, 20, 24).face(700, 1.0f, 0, 0, 30, 30);
  const QList<FaceBox> boxesFirst =
      await(detectorGiving({outputs.boxes, outputs.scores}).detect(grey640x480()));
  const QList<FaceBox> scoresFirst =
      await(detectorGiving({outputs.scores, outputs.boxes}).detect(grey640x480()));
  ASSERT_EQ(boxesFirst.size(), 2);
  EXPECT_EQ(boxesFirst, scoresFirst);
  // Highest score first; the box is the regression around its anchor, in fractions of the photo.
  const FaceBox& best = boxesFirst[0];
  // The score is the sigmoid of the raw value: 3 gives about 0.953.
  EXPECT_NEAR(best.score, 1 / (1 + std::exp(-3.0)), 1e-9);
  const AnchorCentre anchor = generateAnchors()[100];
  EXPECT_DOUBLE_EQ(best.width, 20 / 128.0);
  EXPECT_DOUBLE_EQ(best.height, 24 / 128.0);
  // Anchor 100 is centred at 2.5 / 16 = 0.15625. Adding 2 / 128 and taking off half the width, 10
  // / 128, gives a left edge of 0.09375.
  EXPECT_DOUBLE_EQ(best.left, anchor.x + 2 / 128.0 - 10 / 128.0);
  EXPECT_DOUBLE_EQ(best.top, anchor.y - 3 / 128.0 - 12 / 128.0);
}

TEST_F(FaceDetectorServiceTest, TheInputIsTheWholePhotoResizedToMinusOneToOne) {
  // Four times as wide as high, red on the left half. Squeezed to 128 x 128 without keeping its
  // shape, the colour changes between columns 63 and 64, and the last row still shows the photo
  // and no padding.
  const QImage photo =
      paintedImage(256, 64, [](int x, int) { return x < 128 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); });
  await(detectorGiving({DetectorOutputs{}.boxes, DetectorOutputs{}.scores}).detect(encodedPhoto(photo)));
  ASSERT_EQ(model->received().size(), 1u);
  const InferenceTensor input = model->received()[0][0];
  ASSERT_EQ(input.shape, (TensorShape{1, 128, 128, 3}));
  // Pixels lie row by row with three channels each; 255 becomes 1 and 0 becomes -1.
  auto at = [&](int y, int x, int c) { return input.values[(y * 128 + x) * 3 + c]; };
  EXPECT_EQ(at(0, 0, 0), 1.0f);
  EXPECT_EQ(at(0, 0, 1), -1.0f);
  EXPECT_EQ(at(127, 63, 0), 1.0f);
  EXPECT_EQ(at(127, 64, 2), 1.0f);
  EXPECT_EQ(at(127, 64, 0), -1.0f);
}

TEST_F(FaceDetectorServiceTest, AFaceNeedsARawScoreAboveFourTenths) {
  const struct {
    float raw;
    // The limit itself is not enough: 0.40 is dropped and 0.41 kept. Its sigmoid is about 0.601,
    // which is why a kept face has at least 0.6 below. The extremes -100 and 500 must not break
    // the arithmetic.
    bool kept;
  } cases[] = {{0.40f, false}, {0.41f, true}, {-100.0f, false}, {500.0f, true}};
  for (const auto& c : cases) {
    const QList<FaceBox> faces = detectWith(DetectorOutputs{}.face(300, c.raw, 0, 0, 16, 16));
    EXPECT_EQ(faces.size(), c.kept ? 1 : 0) << "raw score " << c.raw;
    if (!faces.isEmpty()) {
      EXPECT_GE(faces[0].score, 0.6);
      EXPECT_LE(faces[0].score, 1.0);
    }
  }
}

TEST_F(FaceDetectorServiceTest, AnOverlapAboveThreeTenthsKeepsOnlyTheBetterFace) {
  // Both at the anchor of the middle cell (4, 4) of the stride-16 grid: an 80 x 80 face and one as wide,
  // inside it, of a given height, so that the intersection over union is height / 80 (0.3 exactly at 24
  // pixels).
  const struct {
    float height;
    int kept;
  } cases[] = {{24.0f, 2}, {24.8f, 1}};
  for (const auto& c : cases) {
    const QList<FaceBox> faces =
        detectWith(DetectorOutputs{}.face(728, 2.0f, 0, 0, 80, 80).face(729, 1.0f, 0, 0, 80, c.height));
    ASSERT_EQ(faces.size(), c.kept) << "inner height " << c.height;
    // The 80 pixel face has the higher raw score, 2 against 1, so it comes first and is the one
    // that survives.
    EXPECT_DOUBLE_EQ(faces[0].height, 80 / 128.0);
  }
  // The same boxes as fractions, 80 / 128 = 0.625 and 24 / 128 = 0.1875: the overlap is the
  // smaller box, and 0.1875 / 0.625 = 0.3.
  EXPECT_DOUBLE_EQ(intersectionOverUnion({0, 0, 0.625, 0.625, 1}, {0, 0, 0.625, 0.1875, 1}), 0.3);
  // Two empty boxes have no area to divide by; the result must be 0 and not NaN.
  EXPECT_EQ(intersectionOverUnion({0, 0, 0, 0, 1}, {0, 0, 0, 0, 1}), 0.0);
}

TEST_F(FaceDetectorServiceTest, BoxesAreClippedToThePhotoAndEmptyOnesDropped) {
  // Anchor 511 is the last column of the stride-8 grid (x = 31/32): a box centred 4 px further right sits
  // on the photo's right edge.
  const QList<FaceBox> edge = detectWith(DetectorOutputs{}.face(511, 2.0f, 4, 0, 32, 32));
  ASSERT_EQ(edge.size(), 1);
  EXPECT_DOUBLE_EQ(edge[0].left, 1 - 16 / 128.0);
  EXPECT_LE(edge[0].left + edge[0].width, 1.0);
  EXPECT_DOUBLE_EQ(edge[0].width, 16 / 128.0);
  // The centre is at about 1.28 and the left edge at about 1.16, so cutting at the photo's edge
  // leaves nothing.
  EXPECT_TRUE(detectWith(DetectorOutputs{}.face(511, 2.0f, 40, 0, 32, 32)).isEmpty())
      << "wholly right of the photo";
  EXPECT_TRUE(detectWith(DetectorOutputs{}.face(300, 2.0f, 0, 0, 0, 32)).isEmpty()) << "zero width";
}

TEST_F(FaceDetectorServiceTest, FailuresGiveNoFacesAndSayWhy) {
  LogCapture log(AppLogger::instance());
  FaceDetectorService& detector = detectorGiving({DetectorOutputs{}.face(5, 2.0f, 0, 0, 16, 16).boxes,
                                                  DetectorOutputs{}.face(5, 2.0f, 0, 0, 16, 16).scores});
  EXPECT_TRUE(await(detector.detect(QByteArray("no photo"))).isEmpty());
  EXPECT_TRUE(log.has(kit::LogLevel::Info, QStringLiteral("FaceDetector.detect failed: ")));
  model->failure = "the interpreter broke";
  EXPECT_TRUE(await(detector.detect(grey640x480())).isEmpty());
  EXPECT_TRUE(log.contains(QStringLiteral("FaceDetector.detect failed: the interpreter broke")));
  // A failed run does not spoil the service: the same model finds the face again once it works.
  model->failure.clear();
  EXPECT_EQ(await(detector.detect(grey640x480())).size(), 1);
  // Outputs that are not per anchor are a failure, not a crash.
  FaceDetectorService& odd = detectorGiving({InferenceTensor::zeros({4}), InferenceTensor::zeros({4})});
  EXPECT_TRUE(await(odd.detect(grey640x480())).isEmpty());
  EXPECT_TRUE(log.contains(QStringLiteral("FaceDetector.detect failed: an output is not per anchor")));
  // The first service was asked several times and the second once, yet each opened its model a
  // single time.
  EXPECT_EQ(runtime.opens(), 2) << "one load per service";
}

TEST_F(FaceDetectorServiceTest, ACallDuringTheFirstLoadFindsNoModelAndDisposeClosesIt) {
  std::promise<void> release;
  // Opening the model waits on this future, which keeps the first load running until
  // release.set_value().
  runtime.gate = release.get_future().share();
  FaceDetectorService& detector = detectorGiving({DetectorOutputs{}.face(5, 2.0f, 0, 0, 16, 16).boxes,
                                                  DetectorOutputs{}.face(5, 2.0f, 0, 0, 16, 16).scores});
  // Left without await on purpose: a QCoro task starts when called, so the load is under way while
  // the second call is made.
  QCoro::Task<QList<FaceBox>> first = detector.detect(grey640x480());
  EXPECT_TRUE(await(detector.detect(grey640x480())).isEmpty()) << "the load is still running";
  release.set_value();
  EXPECT_EQ(await(std::move(first)).size(), 1);
  EXPECT_TRUE(detector.isAvailable());
  detector.dispose();
  // After dispose() a call finds nothing and does not load the model again, so the count below
  // stays at one.
  EXPECT_TRUE(await(detector.detect(grey640x480())).isEmpty());
  EXPECT_EQ(runtime.opens(), 1);
}

// For the first rectangle the margin is 0.2 * 0.2 = 0.04 on each side: the top is (0.25 - 0.04) *
// 800 = 168 and the height 0.28 * 800 = 224. In the second one the top is row 704, and of the 112
// rows wanted only 96 are left.
TEST_F(FaceDetectorServiceTest, TheCropHasAMarginOfAFifthOnEachSide) {
  // A 20 % face at left 0.05 of a 1000 x 800 photo: from column 10 (0.05 - 0.04, which is a hair off 0.01
  // and rounds, not truncates, to 10), 280 wide.
  EXPECT_EQ(faceCropRect({0.05, 0.25, 0.2, 0.2, 0.9}, 1000, 800), QRect(10, 168, 280, 224));
  // Margins beyond the photo are cut at its edges; at least one pixel stays.
  EXPECT_EQ(faceCropRect({0.0, 0.9, 0.5, 0.1, 0.9}, 1000, 800), QRect(0, 704, 700, 96));
  // An empty box in the far corner is pulled back to the last pixel, so the crop never has zero
  // size.
  EXPECT_EQ(faceCropRect({1.0, 1.0, 0.0, 0.0, 0.9}, 1000, 800), QRect(999, 799, 1, 1));

  // Cropping uses only the photo and the box, so the model needs no outputs.
  FaceDetectorService& detector = detectorGiving({});
  const QImage photo =
      paintedImage(1000, 800, [](int x, int) { return x < 150 ? qRgb(250, 250, 250) : qRgb(5, 5, 5); });
  const std::optional<QByteArray> jpeg =
      await(detector.cropFace(encodedPhoto(photo, "jpg"), {0.05, 0.25, 0.2, 0.2, 0.9}));
  ASSERT_TRUE(jpeg.has_value());
  const QImage face = QImage::fromData(*jpeg, "JPG");
  EXPECT_EQ(face.size(), QSize(280, 224));
  // The white part ends at column 150 of the photo, which is column 140 of the crop. JPEG shifts
  // colours a little, hence limits and not exact values.
  EXPECT_GT(qRed(face.pixel(5, 100)), 200) << "column 15 of the photo";
  EXPECT_LT(qRed(face.pixel(275, 100)), 50) << "column 285 of the photo";
  EXPECT_FALSE(await(detector.cropFace(QByteArray("no photo"), {0.1, 0.1, 0.2, 0.2, 0.9})).has_value());
}

TEST_F(FaceDetectorServiceTest, TheCropCutsThePhotoAsDetectionSawIt) {
  // Stored 200 x 100, white on the left; tagged to be turned a quarter clockwise, it is seen 100 x 200,
  // white at the top.
  const QImage stored =
      paintedImage(200, 100, [](int x, int) { return x < 100 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); });
  const QByteArray tagged = withExifOrientation(encodedPhoto(stored, "jpg"), 6);
  QBuffer check;
  check.setData(tagged);
  QImageReader reader(&check);
  // Makes sure that Qt reads the tag as a turn, so a failure further down is about the crop and
  // not about the test photo.
  ASSERT_EQ(reader.transformation(), QImageIOHandler::TransformationRotate90);
  const std::optional<QByteArray> top = await(detectorGiving({}).cropFace(tagged, {0.1, 0.1, 0.8, 0.3, 0.9}));
  ASSERT_TRUE(top.has_value());
  const QImage face = QImage::fromData(*top, "JPG");
  // Seen upright, 100 x 200, the top is (0.1 - 0.06) * 200 = 8 and the height 0.42 * 200 = 84,
  // with the width cut to the full 100. Rows 8 to 91 lie within the white upper half; a crop of
  // the stored 200 x 100 picture would have another size.
  EXPECT_EQ(face.size(), QSize(100, 84));
  EXPECT_GT(qRed(face.pixel(48, 40)), 200);
}

TEST_F(FaceDetectorServiceTest, TheProvidersShareOneRuntimeAndOneServiceEach) {
  auto scripted = std::make_shared<ScriptedInferenceRuntime>();
  scripted->models[QString::fromLatin1(kFaceDetectorAsset)] = std::make_shared<ScriptedModel>(
      TensorShape{1, 128, 128, 3},
      std::vector<InferenceTensor>{DetectorOutputs{}.face(5, 2.0f, 0, 0, 16, 16).boxes,
                                   DetectorOutputs{}.face(5, 2.0f, 0, 0, 16, 16).scores});
  kit::ProviderContainer container({inferenceRuntimeProvider.overrideWithValue(scripted)});
  FaceDetectorService& detector = container.read(faceDetectorServiceProvider);
  EXPECT_EQ(&detector, &container.read(faceDetectorServiceProvider));
  EXPECT_EQ(await(detector.detect(grey640x480())).size(), 1);
  // No model is scripted for the embedder, so it opens, finds none and gives no embedding. That
  // attempt is the second open counted below.
  EXPECT_FALSE(await(container.read(faceEmbedderProvider).embed(grey640x480())).has_value());
  EXPECT_EQ(scripted->opens(), 2);
  // Disposing the container drops both services, so the `detector` reference must not be used
  // after this.
  container.dispose();
  EXPECT_FALSE(container.exists(faceDetectorServiceProvider));
  EXPECT_FALSE(container.exists(faceEmbedderProvider));
}
