// The face inference module: ONNX models run by OpenCV's DNN module. The application opens it with the
// first face model (features/face_recognition/data/onnx_inference_runtime.cpp), so OpenCV is no part of
// the program's start.
#include "features/face_recognition/data/face_dnn_module.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <exception>
#include <memory>

namespace {

InferenceTensor tensorOf(const cv::Mat& mat) {
  InferenceTensor out;
  for (int d = 0; d < mat.dims; ++d) out.shape.push_back(mat.size[d]);
  const cv::Mat dense = mat.isContinuous() ? mat : mat.clone();
  const auto* begin = dense.ptr<float>();
  out.values.assign(begin, begin + dense.total());
  return out;
}

class OpenCvDnnNetwork : public DnnNetwork {
 public:
  OpenCvDnnNetwork(cv::dnn::Net net, TensorShape inputShape)
      : m_net(std::move(net)),
        m_inputShape(std::move(inputShape)),
        m_outputNames(m_net.getUnconnectedOutLayersNames()) {}

  std::vector<TensorShape> outputShapes() const override { return m_outputShapes; }

  std::string run(const InferenceTensor& input, std::vector<InferenceTensor>& outputs) override {
    try {
      if (input.shape != m_inputShape || input.values.size() != InferenceTensor::elementCount(input.shape)) {
        return "the input does not have the model's shape";
      }
      // The blob points at the caller's values, which outlive the inference.
      cv::Mat blob(static_cast<int>(input.shape.size()), input.shape.data(), CV_32F,
                   const_cast<float*>(input.values.data()));
      m_net.setInput(blob);
      std::vector<cv::Mat> mats;
      m_net.forward(mats, m_outputNames);
      outputs.clear();
      for (const cv::Mat& mat : mats) {
        if (mat.type() != CV_32F) return "an output is not a float tensor";
        outputs.push_back(tensorOf(mat));
      }
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  // The first inference, of zeros, checks the model and tells the output shapes.
  std::string probe() {
    std::vector<InferenceTensor> outputs;
    std::string error = run(InferenceTensor::zeros(m_inputShape), outputs);
    if (!error.empty()) return error;
    if (outputs.empty()) return "the model has no outputs";
    for (const InferenceTensor& out : outputs) m_outputShapes.push_back(out.shape);
    return {};
  }

 private:
  cv::dnn::Net m_net;
  TensorShape m_inputShape;
  std::vector<cv::String> m_outputNames;
  std::vector<TensorShape> m_outputShapes;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) DnnNetwork* lumora_face_dnn_open(
    const char* bytes, std::size_t size, const TensorShape& inputShape, std::string& error) {
  try {
    cv::dnn::Net net = cv::dnn::readNetFromONNX(bytes, size);
    if (net.empty()) {
      error = "the model file holds no network";
      return nullptr;
    }
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    auto network = std::make_unique<OpenCvDnnNetwork>(std::move(net), inputShape);
    error = network->probe();
    if (!error.empty()) return nullptr;
    return network.release();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

// The export keeps the type the application resolves it as.
[[maybe_unused]] static constexpr DnnNetworkOpen kOpenHasItsType = &lumora_face_dnn_open;
