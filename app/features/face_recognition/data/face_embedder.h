#pragma once

#include "features/face_recognition/data/inference_runtime.h"
#include "features/face_recognition/data/service_model.h"
#include "features/face_recognition/domain/face_embedding.h"
#include "kit/alive.h"
#include "kit/provider.h"

#include <QByteArray>

#include <qcorotask.h>

#include <memory>
#include <optional>

inline constexpr char kFaceEmbedderAsset[] = "assets/models/mobilefacenet.onnx";

// Turns a face photo into a face embedding with the on-machine embedding model: photos of one person give
// vectors with a high dot product. The model is opened by the first embed, once for the embedder's life
// (a failed load is never retried); without it embed gives none and callers fall back. Decoding and
// inference run on a worker.
class FaceEmbedder {
 public:
  explicit FaceEmbedder(InferenceRuntime& runtime);

  // A unit vector of embeddingLength() values (or that many zeros when the model gave only zeros); none
  // while the model loads, without a model, for an undecodable photo and on any failure. Never throws.
  QCoro::Task<std::optional<FaceEmbedding>> embed(QByteArray photo);
  // Closes the model; later embed calls give none.
  void dispose();

  bool isAvailable() const { return m_interpreter.model() != nullptr; }
  // The model's embedding length once it is loaded (256 for MobileFace), else 0: stored embeddings are
  // compared only with embeddings of the same length.
  int embeddingLength() const;

 private:
  ServiceModel m_interpreter;
  kit::Lifetime m_lifetime;
};

extern const kit::Provider<FaceEmbedder> faceEmbedderProvider;
