/*
 * Turns photo bytes into face boxes or JPEG crops, with decoding, inference and encoding on
 * QtConcurrent workers. The detecting coroutines wait for the model, hand the worker shared
 * pointers to the model and the anchors, and wait again for its result. The worker functions are
 * free functions that turn standard exceptions into an error text or an empty optional, and they
 * touch no member of the service. Since the service may be destroyed during a wait, a lifetime
 * token is tested before members are read again.
 */
#include "features/face_recognition/data/face_detector_service.h"

#include "core/logging/app_logger.h"
#include "features/face_recognition/domain/face_photo.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <exception>

namespace {

// An empty error means the run succeeded, even with no faces; detect logs when it is set.
struct Detection {
  QList<FaceBox> faces;
  QString error;
};

// Suppression follows decoding because several anchors can report the same face, and the
// overlapping boxes have to be reduced.
QList<FaceBox> facesIn(InferenceModel& model, const std::vector<AnchorCentre>& anchors, const QImage& image) {
  const std::vector<InferenceTensor> outputs = model.run({detectorInput(image)});
  return nonMaxSuppression(decodeDetections(outputs, anchors));
}

Detection detectOnWorker(std::shared_ptr<InferenceModel> model,
                         std::shared_ptr<const std::vector<AnchorCentre>> anchors, QByteArray photo) {
  // Caught on the worker, so a failure reaches detect as text to log and not as an exception out
  // of the future.
  try {
    const QImage image = decodeFacePhoto(photo, /*applyOrientation=*/true);
    if (image.isNull()) return {.error = QStringLiteral("the photo cannot be decoded")};
    return {.faces = facesIn(*model, *anchors, image)};
  } catch (const std::exception& e) {
    return {.error = QString::fromUtf8(e.what())};
  }
}

// The box must have been found in an image decoded the same way as this one, since the crop
// rectangle is worked out from this image's width and height.
std::optional<QByteArray> cropOf(const QImage& image, const FaceBox& box) {
  const QImage face = image.copy(faceCropRect(box, image.width(), image.height()));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&buffer, "jpg");
  writer.setQuality(100);
  if (!writer.write(face)) return std::nullopt;
  return jpeg;
}

std::optional<QByteArray> cropOnWorker(QByteArray photo, FaceBox box) {
  try {
    // Orientation is applied as in detectOnWorker; otherwise the box of a rotated photo would mark
    // a different place.
    const QImage image = decodeFacePhoto(photo, /*applyOrientation=*/true);
    if (image.isNull()) return std::nullopt;
    return cropOf(image, box);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The largest face's crop, found and cut from one decoding of the photo.
struct LargestFace {
  // Missing with an empty error when no face was found or the JPEG could not be written; the
  // caller then gives none without logging.
  std::optional<QByteArray> crop;
  QString error;
};

LargestFace largestFaceOnWorker(std::shared_ptr<InferenceModel> model,
                                std::shared_ptr<const std::vector<AnchorCentre>> anchors, QByteArray photo) {
  try {
    const QImage image = decodeFacePhoto(photo, /*applyOrientation=*/true);
    if (image.isNull()) return {.crop = std::nullopt, .error = QStringLiteral("the photo cannot be decoded")};
    QList<FaceBox> faces = facesIn(*model, *anchors, image);
    if (faces.isEmpty()) return {};
    // Stable: of equal areas the face detected first (the higher score) stays first.
    std::stable_sort(faces.begin(), faces.end(), [](const FaceBox& a, const FaceBox& b) {
      // Larger area first: a box of 10 by 12 (120) comes before one of 11 by 10 (110).
      return a.width * a.height > b.width * b.height;
    });
    return {.crop = cropOf(image, faces.first()), .error = {}};
  } catch (const std::exception& e) {
    return {.crop = std::nullopt, .error = QString::fromUtf8(e.what())};
  }
}

}  // namespace

FaceDetectorService::FaceDetectorService(InferenceRuntime& runtime)
    : m_interpreter(
          runtime, QString::fromLatin1(kFaceDetectorAsset),
          [](const InferenceModel& model) {
            // A model with one output gets this text as the reason; two or more outputs give an
            // empty string.
            return model.outputShapes().size() < 2
                       ? QStringLiteral("the detector model has no score and box outputs")
                       : QString();
          },
          QStringLiteral("FaceDetector: model loaded — offline detection ON"),
          QStringLiteral("FaceDetector: unavailable, callers fall back (%1)")) {}

QCoro::Task<QList<FaceBox>> FaceDetectorService::detect(QByteArray photo) {
  // Taken before the first wait and held as a local, so it can still be asked once the service is
  // gone, when m_lifetime could not be read.
  const kit::Alive alive = m_lifetime.alive();
  co_await m_interpreter.ensureLoaded();
  if (!alive) co_return QList<FaceBox>{};
  // This share keeps the model object in existence for the worker even if the service goes away
  // meanwhile.
  const std::shared_ptr<InferenceModel> model = m_interpreter.model();
  if (!model) co_return QList<FaceBox>{};
  QFuture<Detection> running = QtConcurrent::run(detectOnWorker, model, m_anchors, std::move(photo));
  // After this wait just locals and the logger are used, so no second test of `alive` is needed.
  Detection detection = co_await running;
  if (!detection.error.isEmpty()) {
    AppLogger::instance().info(QStringLiteral("FaceDetector.detect failed: ") + detection.error);
    co_return QList<FaceBox>{};
  }
  co_return detection.faces;
}

// Uses no member and no model, so it also works when the detector could not be loaded.
QCoro::Task<std::optional<QByteArray>> FaceDetectorService::cropFace(QByteArray photo, FaceBox box) {
  QFuture<std::optional<QByteArray>> cropping = QtConcurrent::run(cropOnWorker, std::move(photo), box);
  co_return co_await cropping;
}

QCoro::Task<std::optional<QByteArray>> FaceDetectorService::cropLargestFace(QByteArray photo) {
  const kit::Alive alive = m_lifetime.alive();
  co_await m_interpreter.ensureLoaded();
  if (!alive) co_return std::nullopt;
  const std::shared_ptr<InferenceModel> model = m_interpreter.model();
  if (!model) co_return std::nullopt;
  QFuture<LargestFace> running = QtConcurrent::run(largestFaceOnWorker, model, m_anchors, std::move(photo));
  LargestFace largest = co_await running;
  if (!largest.error.isEmpty()) {
    AppLogger::instance().info(QStringLiteral("FaceDetector.detect failed: ") + largest.error);
    co_return std::nullopt;
  }
  // A member of a local is not moved implicitly on return, hence the explicit move.
  co_return std::move(largest.crop);
}

void FaceDetectorService::dispose() {
  m_interpreter.dispose();
}

const kit::Provider<FaceDetectorService> faceDetectorServiceProvider{
    "faceDetectorServiceProvider", [](kit::Ref& ref) {
      auto service = std::make_shared<FaceDetectorService>(ref.read(inferenceRuntimeProvider));
      // The closure holds a share of the service, so it still exists when the disposal callback
      // runs.
      ref.onDispose([service] { service->dispose(); });
      return service;
    }};
