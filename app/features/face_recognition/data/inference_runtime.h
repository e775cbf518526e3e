#pragma once

#include "features/face_recognition/domain/inference_tensor.h"
#include "kit/provider.h"

#include <QString>

#include <memory>
#include <vector>

// One opened model. Its tensors are the face services' own: images NHWC (batch, row, column, channel
// R G B), whatever layout the file underneath uses. Safe to call from one worker at a time.
class InferenceModel {
 public:
  virtual ~InferenceModel() = default;
  virtual std::vector<TensorShape> inputShapes() const = 0;
  virtual std::vector<TensorShape> outputShapes() const = 0;
  // One inference: the outputs in the shapes outputShapes() reports. Throws std::runtime_error.
  virtual std::vector<InferenceTensor> run(const std::vector<InferenceTensor>& inputs) = 0;
};

// A model, or why there is none (no inference backend, a model file absent or unreadable, a bad model).
struct OpenedModel {
  std::shared_ptr<InferenceModel> model;
  QString error;
};

// Opens the application's models by asset name ("assets/models/face_detector.onnx"), only from the
// program's own data folder. May be called on a worker; never throws.
class InferenceRuntime {
 public:
  virtual ~InferenceRuntime() = default;
  virtual OpenedModel open(const QString& assetName) = 0;
};

// The program's runtime: OpenCV's DNN module over the ONNX files beside the application, opened on
// first use (tests replace it with a scripted one).
extern const kit::Provider<InferenceRuntime> inferenceRuntimeProvider;
