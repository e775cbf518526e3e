#pragma once

#include "features/face_recognition/domain/inference_tensor.h"

#include <cstddef>
#include <string>
#include <vector>

// What the application and the face inference module (app/modules/face_dnn, built as
// libapp_face_dnn.so beside the application library) share. The module holds OpenCV and its DNN
// module, so they load with the first face model opened instead of with every start. Inline only:
// the module does not link the application library.

// A network read from an ONNX file, with one input in the file's own layout.
class DnnNetwork {
 public:
  virtual ~DnnNetwork() = default;
  virtual std::vector<TensorShape> outputShapes() const = 0;
  // One inference; the outputs in the network's order. An empty text on success, else the error.
  virtual std::string run(const InferenceTensor& input, std::vector<InferenceTensor>& outputs) = 0;
};

// The module's one export: the network of the ONNX file held in `bytes`, checked by one inference of
// zeros in `inputShape`; none with `error` set when that fails.
using DnnNetworkOpen = DnnNetwork* (*)(const char* bytes, std::size_t size, const TensorShape& inputShape,
                                       std::string& error);
inline constexpr char kDnnNetworkOpenName[] = "lumora_face_dnn_open";
inline constexpr char kFaceDnnModuleFileName[] = "libapp_face_dnn.so";
