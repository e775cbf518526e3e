// The real models on the test photos; without them these tests skip and say why.
#include "features/face_recognition/data/face_detector_service.h"
#include "features/face_recognition/data/face_embedder.h"
#include "features/face_recognition/data/onnx_inference_runtime.h"

#include "support/test_util.h"

#include "face_photos.h"
#include "real_face_models.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace lumora::test;

class FaceModelsRealTest : public ::testing::Test {
 protected:
  // A skip raised here also keeps the test body from running, so the tests can rely on both photos
  // being loaded.
  void SetUp() override {
    const QString missing = missingFaceModels();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    astronaut = samplePhoto(QStringLiteral("astronaut.png"));
    camera = samplePhoto(QStringLiteral("camera.png"));
    if (astronaut.isEmpty() || camera.isEmpty()) {
      GTEST_SKIP() << "no astronaut.png and camera.png in .cache/face-models/samples "
                      "(scripts/install-deps.sh unpacks them)";
    }
  }

  // The embedding of the photo's best face, cut out as enrolment cuts it (the whole photo without a face).
  FaceEmbedding faceEmbedding(const QByteArray& photo) {
    // The whole photo stays in use when no face is found or when the crop fails.
    QByteArray face = photo;
    const QList<FaceBox> faces = await(detector.detect(photo));
    if (!faces.isEmpty()) face = await(detector.cropFace(photo, faces.front())).value_or(photo);
    // A failed embedding comes back empty, which the length check on the original photo's
    // embedding would catch.
    return await(embedder.embed(face)).value_or(FaceEmbedding{});
  }

  // Declared before the two services built on it: members are initialised in this order and
  // destroyed in reverse.
  OnnxInferenceRuntime runtime;
  FaceDetectorService detector{runtime};
  FaceEmbedder embedder{runtime};
  QByteArray astronaut;
  QByteArray camera;
};

// The sum runs over the length of `a`, so `b` must be at least as long. Starting from 0.0 keeps
// the sum in double.
double dot(const FaceEmbedding& a, const FaceEmbedding& b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

}  // namespace

TEST_F(FaceModelsRealTest, TheAstronautHasOneConfidentFace) {
  const QList<FaceBox> faces = await(detector.detect(astronaut));
  ASSERT_EQ(faces.size(), 1);
  RecordProperty("score", std::to_string(faces[0].score));
  EXPECT_GT(faces[0].score, 0.9);
  // Her face is in the upper middle of the photo.
  EXPECT_GT(faces[0].left, 0.3);
  // Box values are fractions of the photo, so left plus width is the right edge.
  EXPECT_LT(faces[0].left + faces[0].width, 0.7);
  EXPECT_LT(faces[0].top, 0.3);
}

TEST_F(FaceModelsRealTest, TheSameFaceEmbedsCloserThanAnotherPhoto) {
  // The astronaut mirrored and moved 24 pixels right.
  QImage copy(512, 512, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and the shifted drawing leaves a strip of 24 columns
  // uncovered at the left.
  copy.fill(Qt::black);
  {
    // The inner scope ends the painter before the image is encoded.
    QPainter painter(&copy);
    painter.drawImage(24, 0, QImage::fromData(astronaut).mirrored(true, false));
  }
  const FaceEmbedding original = faceEmbedding(astronaut);
  const FaceEmbedding moved = faceEmbedding(encodedPhoto(copy));
  const FaceEmbedding other = faceEmbedding(camera);
  ASSERT_EQ(original.size(), 256u);
  ASSERT_EQ(embedder.embeddingLength(), 256);
  // An embedding has unit length, so the dot products below are cosine similarities.
  EXPECT_NEAR(dot(original, original), 1.0, 1e-5);
  RecordProperty("same", std::to_string(dot(original, moved)));
  RecordProperty("other", std::to_string(dot(original, other)));
  // The same 0.62 bounds both comparisons: the altered copy must land above it and the other photo
  // below.
  EXPECT_GT(dot(original, moved), 0.62);
  EXPECT_LT(dot(original, other), 0.62);
}
