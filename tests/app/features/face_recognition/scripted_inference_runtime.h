#pragma once

#include "features/face_recognition/data/inference_runtime.h"

#include <QString>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora::test {

// A model that hands back the outputs it is given and records what it is handed.
class ScriptedModel : public InferenceModel {
 public:
  ScriptedModel(TensorShape input, std::vector<InferenceTensor> outputs)
      : m_input(std::move(input)), m_outputs(std::move(outputs)) {}

  std::vector<TensorShape> inputShapes() const override { return {m_input}; }
  std::vector<TensorShape> outputShapes() const override {
    std::vector<TensorShape> shapes;
    for (const InferenceTensor& t : m_outputs) shapes.push_back(t.shape);
    return shapes;
  }
  std::vector<InferenceTensor> run(const std::vector<InferenceTensor>& inputs) override {
    const std::lock_guard lock(m_mutex);
    m_received.push_back(inputs);
    if (!failure.empty()) throw std::runtime_error(failure);
    return m_outputs;
  }

  std::vector<std::vector<InferenceTensor>> received() const {
    const std::lock_guard lock(m_mutex);
    return m_received;
  }

  // When set, run throws it.
  std::string failure;

 private:
  TensorShape m_input;
  std::vector<InferenceTensor> m_outputs;
  mutable std::mutex m_mutex;
  std::vector<std::vector<InferenceTensor>> m_received;
};

// Opens the scripted models by asset name; any other asset is missing. With a gate, open waits for it
// (a load that is still running).
class ScriptedInferenceRuntime : public InferenceRuntime {
 public:
  OpenedModel open(const QString& assetName) override {
    if (gate.valid()) gate.wait();
    const std::lock_guard lock(m_mutex);
    ++m_opens;
    const auto found = models.find(assetName);
    if (found == models.end()) return {.error = QStringLiteral("no model %1").arg(assetName)};
    return {.model = found->second};
  }
  int opens() const {
    const std::lock_guard lock(m_mutex);
    return m_opens;
  }

  std::map<QString, std::shared_ptr<ScriptedModel>> models;
  std::shared_future<void> gate;

 private:
  mutable std::mutex m_mutex;
  int m_opens = 0;
};

}  // namespace lumora::test
