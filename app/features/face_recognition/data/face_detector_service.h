#pragma once

#include "features/face_recognition/data/inference_runtime.h"
#include "features/face_recognition/data/service_model.h"
#include "features/face_recognition/domain/face_box.h"
#include "features/face_recognition/domain/face_detection.h"
#include "kit/alive.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QList>

#include <qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

inline constexpr char kFaceDetectorAsset[] = "assets/models/face_detector.onnx";

// Finds faces in a photo with the on-machine detector model, and cuts the dominant face out. The model
// is opened by the first detect, once for the service's life: a failed load is never retried, and the
// service then gives no faces (callers work on the whole photo). Decoding and inference run on a worker.
class FaceDetectorService {
 public:
  explicit FaceDetectorService(InferenceRuntime& runtime);

  // The faces by score, highest first; empty while the model loads, without a model, for an
  // undecodable photo and on any failure. Never throws.
  QCoro::Task<QList<FaceBox>> detect(QByteArray photo);
  // JPEG (quality 100) of the face with a margin, cut from the photo turned by its orientation as
  // detect sees it; none for an undecodable photo or on failure. Never throws.
  QCoro::Task<std::optional<QByteArray>> cropFace(QByteArray photo, FaceBox box);
  // The crop (as cropFace gives it) of the largest face detect would find (of equal areas the one with
  // the higher score), from one decoding of the photo; none when there is no face or on failure.
  QCoro::Task<std::optional<QByteArray>> cropLargestFace(QByteArray photo);
  // Closes the model; later detect calls give no faces.
  void dispose();

  bool isAvailable() const { return m_interpreter.model() != nullptr; }

 private:
  ServiceModel m_interpreter;
  std::shared_ptr<const std::vector<AnchorCentre>> m_anchors =
      std::make_shared<const std::vector<AnchorCentre>>(generateAnchors());
  kit::Lifetime m_lifetime;
};

extern const kit::Provider<FaceDetectorService> faceDetectorServiceProvider;
