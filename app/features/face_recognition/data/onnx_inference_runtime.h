#pragma once

#include "features/face_recognition/data/inference_runtime.h"

#include <QString>

// The inference runtime over the ONNX files of the program's data folder, run by the face inference
// module (OpenCV's DNN module), which is opened with the first model. Models open only by the asset
// names it knows; a missing module or model file is reported as the reason, never thrown.
class OnnxInferenceRuntime : public InferenceRuntime {
 public:
  // `dataFolder` holds the "assets" folder: by default the folder of the application library, the
  // program's data folder (tests give an empty one).
  explicit OnnxInferenceRuntime(QString dataFolder = applicationDataFolder());

  OpenedModel open(const QString& assetName) override;

  static QString applicationDataFolder();
  // Why the inference module cannot be used; nothing once it is open (the first call opens it).
  static QString moduleError();

 private:
  QString m_dataFolder;
};
