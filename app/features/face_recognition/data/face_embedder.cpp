/*
 * Turns one photo into a normalised embedding in two stages: a coroutine that waits for the model,
 * and a worker function that decodes, infers and normalises. The worker hands failures back as
 * text; embed logs that text and gives its caller none. One shape test serves three places:
 * judging a model at load, reporting the embedding length and accepting each inference result.
 */
#include "features/face_recognition/data/face_embedder.h"

#include "core/logging/app_logger.h"
#include "features/face_recognition/domain/face_photo.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrent>

#include <exception>

namespace {

struct Embedding {
  std::optional<FaceEmbedding> embedding;
  QString error;
};

// The model's output [1,n]: n, or 0 when it is no single row.
int rowLengthOf(const TensorShape& shape) {
  // [1,256] gives 256, while [256], [2,256] and [1,-1] give 0, so callers can read 0 as "no usable
  // length".
  if (shape.size() != 2 || shape[0] != 1 || shape[1] < 1) return 0;
  return shape[1];
}

int lengthOf(const InferenceModel& model) {
  const std::vector<TensorShape> outputs = model.outputShapes();
  return outputs.empty() ? 0 : rowLengthOf(outputs.front());
}

Embedding embedOnWorker(std::shared_ptr<InferenceModel> model, int length, QByteArray photo) {
  try {
    const QImage image = decodeFacePhoto(photo, /*applyOrientation=*/false);
    if (image.isNull()) return {.error = QStringLiteral("the photo cannot be decoded")};
    const std::vector<InferenceTensor> outputs = model->run({embedderInput(image)});
    // Checked before the iterator range below is formed: for length 256 the shape must be [1,256]
    // and at least 256 values must be there, otherwise row.begin() + length could run past the
    // end.
    if (outputs.empty() || rowLengthOf(outputs.front().shape) != length ||
        outputs.front().values.size() < static_cast<std::size_t>(length)) {
      return {.error = QStringLiteral("the model gave no embedding of %1 values").arg(length)};
    }
    const std::vector<float>& row = outputs.front().values;
    return {.embedding = l2Normalize(FaceEmbedding(row.begin(), row.begin() + length))};
  } catch (const std::exception& e) {
    return {.error = QString::fromUtf8(e.what())};
  }
}

}  // namespace

FaceEmbedder::FaceEmbedder(InferenceRuntime& runtime)
    : m_interpreter(
          runtime, QString::fromLatin1(kFaceEmbedderAsset),
          [](const InferenceModel& model) {
            return lengthOf(model) == 0
                       ? QStringLiteral("the embedding model does not give one row of values")
                       : QString();
          },
          QStringLiteral("FaceEmbedder: model loaded — offline recognition ON"),
          QStringLiteral("FaceEmbedder: model/runtime unavailable, falling back (%1)")) {}

int FaceEmbedder::embeddingLength() const {
  const std::shared_ptr<InferenceModel>& model = m_interpreter.model();
  return model ? lengthOf(*model) : 0;
}

QCoro::Task<std::optional<FaceEmbedding>> FaceEmbedder::embed(QByteArray photo) {
  // Taken before the first suspension, because the embedder may be destroyed while the model
  // loads; members are touched again only after this has been tested.
  const kit::Alive alive = m_lifetime.alive();
  co_await m_interpreter.ensureLoaded();
  if (!alive) co_return std::nullopt;
  // A copy of the pointer, so the model object outlives the worker's run even if the embedder lets
  // go of its own meanwhile.
  const std::shared_ptr<InferenceModel> model = m_interpreter.model();
  if (!model) co_return std::nullopt;
  QFuture<Embedding> running = QtConcurrent::run(embedOnWorker, model, lengthOf(*model), std::move(photo));
  Embedding result = co_await running;
  if (!result.embedding) {
    AppLogger::instance().info(QStringLiteral("FaceEmbedder.embed failed: ") + result.error);
    co_return std::nullopt;
  }
  co_return result.embedding;
}

void FaceEmbedder::dispose() {
  m_interpreter.dispose();
}

const kit::Provider<FaceEmbedder> faceEmbedderProvider{
    "faceEmbedderProvider", [](kit::Ref& ref) {
      auto embedder = std::make_shared<FaceEmbedder>(ref.read(inferenceRuntimeProvider));
      // The hook holds a shared pointer, so the embedder still exists when it is disposed.
      ref.onDispose([embedder] { embedder->dispose(); });
      return embedder;
    }};
