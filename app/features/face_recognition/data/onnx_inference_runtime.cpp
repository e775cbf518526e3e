#include "features/face_recognition/data/onnx_inference_runtime.h"

#include "core/platform/app_module.h"
#include "features/face_recognition/data/face_dnn_module.h"
#include "features/face_recognition/data/onnx_tensor_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

namespace {

// How each model file is fed. The detector (MediaPipe's BlazeFace front model) takes the services'
// tensor as it is and gives one score and one regression output per anchor layer; the embedder
// (MobileFace, converted by scripts/convert_mobileface.mjs) takes NCHW pixels 0 to 255, which it
// scales itself to (p - 127.5) / 128, so a service value v is handed over as 128 v + 127.5.
struct OnnxModelLayout {
  const char* asset;
  TensorShape input;
  bool channelsFirst;
  float scale;
  float offset;
};

const OnnxModelLayout kLayouts[] = {
    {"assets/models/face_detector.onnx", {1, 128, 128, 3}, false, 1.0f, 0.0f},
    {"assets/models/mobilefacenet.onnx", {1, 112, 112, 3}, true, 128.0f, 127.5f},
};

TensorShape fileInputShape(const OnnxModelLayout& layout) {
  const TensorShape& s = layout.input;
  return layout.channelsFirst ? TensorShape{s[0], s[3], s[1], s[2]} : s;
}

struct FaceDnnModule {
  DnnNetworkOpen open = nullptr;
  QString error;
};

FaceDnnModule openFaceDnnModule() {
  const QString path = QDir(OnnxInferenceRuntime::applicationDataFolder())
                           .filePath(QString::fromLatin1(kFaceDnnModuleFileName));
  if (!QFileInfo::exists(path))
    return {.error = QStringLiteral("the inference module %1 is not built in").arg(path)};
  // Stays loaded: the networks it made run its code until the process ends.
  const AppModuleSymbol entry =
      resolveInAppModule(QStringLiteral("the inference module"), QString::fromLatin1(kFaceDnnModuleFileName),
                         kDnnNetworkOpenName);
  if (!entry.address) return {.error = entry.error};
  return {.open = reinterpret_cast<DnnNetworkOpen>(entry.address), .error = {}};
}

const FaceDnnModule& faceDnnModule() {
  static const FaceDnnModule module = openFaceDnnModule();
  return module;
}

class OnnxModel : public InferenceModel {
 public:
  OnnxModel(std::unique_ptr<DnnNetwork> network, const OnnxModelLayout& layout)
      : m_network(std::move(network)),
        m_layout(layout),
        m_outputShapes(joinAnchorOutputShapes(m_network->outputShapes())) {}

  std::vector<TensorShape> inputShapes() const override { return {m_layout.input}; }
  std::vector<TensorShape> outputShapes() const override { return m_outputShapes; }

  std::vector<InferenceTensor> run(const std::vector<InferenceTensor>& inputs) override {
    if (inputs.size() != 1 || inputs.front().shape != m_layout.input) {
      throw std::runtime_error("the input does not have the model's shape");
    }
    const InferenceTensor input =
        toFileInput(inputs.front(), m_layout.channelsFirst, m_layout.scale, m_layout.offset);
    std::vector<InferenceTensor> outputs;
    std::string error;
    {
      // One network serves one inference at a time.
      const std::lock_guard lock(m_mutex);
      error = m_network->run(input, outputs);
    }
    if (!error.empty()) throw std::runtime_error(error);
    return joinAnchorOutputs(std::move(outputs));
  }

 private:
  std::unique_ptr<DnnNetwork> m_network;
  OnnxModelLayout m_layout;
  std::vector<TensorShape> m_outputShapes;
  std::mutex m_mutex;
};

}  // namespace

OnnxInferenceRuntime::OnnxInferenceRuntime(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

QString OnnxInferenceRuntime::applicationDataFolder() {
  // The folder of the application library (the program's data folder, or the tests' build), found through
  // the address of this code.
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&openFaceDnnModule), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString OnnxInferenceRuntime::moduleError() {
  return faceDnnModule().error;
}

OpenedModel OnnxInferenceRuntime::open(const QString& assetName) {
  const OnnxModelLayout* layout = nullptr;
  for (const OnnxModelLayout& known : kLayouts)
    if (assetName == QLatin1String(known.asset)) layout = &known;
  if (!layout) return {.error = QStringLiteral("%1 is not a model of the application").arg(assetName)};
  if (m_dataFolder.isEmpty()) return {.error = QStringLiteral("the application's data folder is unknown")};
  const QString path = QDir(m_dataFolder).filePath(assetName);
  QFile file(path);
  if (!file.exists()) return {.error = QStringLiteral("the model file %1 is missing").arg(path)};
  if (!file.open(QIODevice::ReadOnly)) {
    return {.error = QStringLiteral("the model file %1 cannot be read: %2").arg(path, file.errorString())};
  }
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return {.error = QStringLiteral("the model file %1 is empty").arg(path)};
  const FaceDnnModule& module = faceDnnModule();
  if (!module.open) return {.error = module.error};
  std::string error;
  std::unique_ptr<DnnNetwork> network(
      module.open(bytes.constData(), static_cast<std::size_t>(bytes.size()), fileInputShape(*layout), error));
  if (!network)
    return {.error =
                QStringLiteral("the model %1 cannot be used: %2").arg(path, QString::fromStdString(error))};
  return {.model = std::make_shared<OnnxModel>(std::move(network), *layout)};
}

const kit::Provider<InferenceRuntime> inferenceRuntimeProvider{
    "inferenceRuntimeProvider", [](kit::Ref&) { return std::make_shared<OnnxInferenceRuntime>(); }};
