/*
 * Checks how a photo becomes an embedding: the centre square that is sampled, the pixel values
 * handed to the model, the scaling of the output row to unit length, and the log text left by
 * failures. A scripted model with a fixed output stands in for a real one. It is registered in the
 * runtime under the embedder's asset name before the embedder is built, and a test can read back
 * the input it received. Each embedderGiving call replaces the embedder of the call before.
 */
#include "features/face_recognition/data/face_embedder.h"

#include "features/face_recognition/domain/face_embedding.h"

#include "core/logging/app_logger.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include "face_photos.h"
#include "scripted_inference_runtime.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class FaceEmbedderTest : public ::testing::Test {
 protected:
  // An embedder whose model gives `row` as its one output [1, row size].
  FaceEmbedder& embedderGiving(std::vector<float> row) {
    // The length is read before the row is moved from, as a moved-from vector may be empty.
    const int length = static_cast<int>(row.size());
    model = std::make_shared<ScriptedModel>(TensorShape{1, 112, 112, 3},
                                            std::vector<InferenceTensor>{{{1, length}, std::move(row)}});
    runtime.models[QString::fromLatin1(kFaceEmbedderAsset)] = model;
    embedder = std::make_unique<FaceEmbedder>(runtime);
    return *embedder;
  }

  // Declared first and so destroyed last, because the embedder is built on this runtime.
  ScriptedInferenceRuntime runtime;
  std::shared_ptr<ScriptedModel> model;
  std::unique_ptr<FaceEmbedder> embedder;
};

}  // namespace

TEST_F(FaceEmbedderTest, ThePhotoIsScaledByItsShorterSideAndTheCentreSquareTaken) {
  const struct {
    int width, height;
    EmbedderSampling expected;
  } cases[] = {
      {300, 200, {168, 112, 28, 0}},  // columns 28 to 139 of the scaled photo
      {640, 480, {149, 112, 18, 0}},  // 112 x 640 / 480 = 149.33, truncated
      {480, 640, {112, 149, 0, 18}}, {112, 112, {112, 112, 0, 0}}, {50, 50, {112, 112, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(embedderSampling(c.width, c.height), c.expected) << c.width << "x" << c.height;

  // Every column of a 300 x 200 photo in its own red and green: the input's first column comes from
  // scaled column 28 (photo column 28 x 300 / 168 = 50), its last from 139 (248).
  const QImage photo = paintedImage(300, 200, [](int x, int) { return qRgb(x % 256, x / 256, 0); });
  ASSERT_TRUE(await(embedderGiving(std::vector<float>(256, 0.5f)).embed(encodedPhoto(photo))).has_value());
  const InferenceTensor input = model->received().at(0).at(0);
  ASSERT_EQ(input.shape, (TensorShape{1, 112, 112, 3}));
  // Undoes the input scaling (v - 127.5) / 128 for the red value of column x in the first row, at
  // three values per pixel. Dividing by 128 is exact in floating point, so whole colours compare
  // equal without a tolerance.
  auto red = [&](int x) { return input.values[3 * x] * 128 + 127.5f; };
  EXPECT_EQ(red(0), 50.0f);
  EXPECT_EQ(red(111), 248.0f);
  EXPECT_EQ(input.values[2], (0 - 127.5f) / 128);
}

TEST_F(FaceEmbedderTest, TheOutputRowComesBackOfUnitLengthOrAllZeros) {
  // 3 and 4 give a row of length 5, hence 3 / 5 = 0.6 and 4 / 5 = 0.8 below.
  std::vector<float> threeFourFive(256, 0.0f);
  threeFourFive[0] = 3;
  threeFourFive[1] = 4;
  const std::optional<FaceEmbedding> unit =
      await(embedderGiving(threeFourFive).embed(encodedPhoto(paintedImage(20, 20, [](int, int) {
        return qRgb(9, 9, 9);
      }))));
  ASSERT_TRUE(unit.has_value());
  ASSERT_EQ(unit->size(), 256u);
  EXPECT_FLOAT_EQ((*unit)[0], 0.6f);
  EXPECT_FLOAT_EQ((*unit)[1], 0.8f);
  EXPECT_EQ(embedder->embeddingLength(), 256) << "the model's own length";

  // A zero row has no length to divide by, so it has to come back as zeros and not as NaN.
  const std::optional<FaceEmbedding> zeros =
      await(embedderGiving(std::vector<float>(256, 0.0f)).embed(encodedPhoto(paintedImage(8, 8, [](int, int) {
        return 0u;
      }))));
  ASSERT_TRUE(zeros.has_value());
  EXPECT_EQ(*zeros, FaceEmbedding(256, 0.0f));
}

TEST_F(FaceEmbedderTest, FailuresGiveNoEmbeddingAndSayWhy) {
  LogCapture log(AppLogger::instance());
  FaceEmbedder& embedderOf256 = embedderGiving(std::vector<float>(256, 1.0f));
  EXPECT_FALSE(await(embedderOf256.embed(QByteArray("\x89PNG broken"))).has_value());
  EXPECT_TRUE(log.has(kit::LogLevel::Info, QStringLiteral("FaceEmbedder.embed failed: ")));
  // The test shares this model with the runtime, so setting its failure here changes the next run
  // without a new embedder.
  model->failure = "out of memory";
  EXPECT_FALSE(
      await(embedderOf256.embed(encodedPhoto(paintedImage(8, 8, [](int, int) { return 0u; })))).has_value());
  EXPECT_TRUE(log.contains(QStringLiteral("FaceEmbedder.embed failed: out of memory")));
  embedderOf256.dispose();
  EXPECT_FALSE(embedderOf256.isAvailable());
  EXPECT_EQ(embedderOf256.embeddingLength(), 0);

  // A model without one row of output is no embedder.
  model = std::make_shared<ScriptedModel>(TensorShape{1, 112, 112, 3},
                                          std::vector<InferenceTensor>{InferenceTensor::zeros({1, 4, 4})});
  runtime.models[QString::fromLatin1(kFaceEmbedderAsset)] = model;
  FaceEmbedder odd(runtime);
  EXPECT_FALSE(await(odd.embed(encodedPhoto(paintedImage(8, 8, [](int, int) { return 0u; })))).has_value());
  EXPECT_TRUE(log.contains(
      QStringLiteral("FaceEmbedder: model/runtime unavailable, falling back (the embedding model")));
}
