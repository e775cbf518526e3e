#pragma once

// Face profiles and matching over the app test device: an embedded cloud with school "s1", scripted face
// models (none unless a test gives them) and a loopback model service that records every request.
#include "features/face_recognition/data/face_detector_service.h"
#include "features/face_recognition/data/face_embedder.h"
#include "features/face_recognition/data/face_enrollment_service.h"
#include "features/face_recognition/data/face_match_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/document_reader.h"
#include "core/security/secure_settings_service.h"

#include "support/app_test_device.h"
#include "support/http_test_server.h"
#include "support/model_api_replies.h"

#include "face_photos.h"
#include "scripted_inference_runtime.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace face_match_test {

using namespace lumora::test;

// An embedder model that hands back its rows one per run, in order (the last one again when they run
// out); a row of none makes that run fail, so that embed gives none.
class RowsModel : public InferenceModel {
 public:
  explicit RowsModel(std::vector<std::optional<std::vector<float>>> rows) : m_rows(std::move(rows)) {}
  std::vector<TensorShape> inputShapes() const override { return {{1, 112, 112, 3}}; }
  std::vector<TensorShape> outputShapes() const override { return {{1, 256}}; }
  std::vector<InferenceTensor> run(const std::vector<InferenceTensor>& inputs) override {
    const std::lock_guard lock(m_mutex);
    received.push_back(inputs.at(0));
    const std::optional<std::vector<float>>& row = m_rows.at(std::min(m_next++, m_rows.size() - 1));
    if (!row) throw std::runtime_error("scripted failure");
    return {{{1, 256}, *row}};
  }
  std::vector<InferenceTensor> received;

 private:
  std::mutex m_mutex;
  std::vector<std::optional<std::vector<float>>> m_rows;
  std::size_t m_next = 0;
};

// Opens the models it holds by asset name; any other is missing.
class ModelsRuntime : public InferenceRuntime {
 public:
  OpenedModel open(const QString& assetName) override {
    const std::lock_guard lock(m_mutex);
    const auto found = models.find(assetName);
    if (found == models.end()) return {.error = QStringLiteral("no model %1").arg(assetName)};
    return {.model = found->second};
  }
  void give(const char* assetName, std::shared_ptr<InferenceModel> model) {
    const std::lock_guard lock(m_mutex);
    models[QString::fromLatin1(assetName)] = std::move(model);
  }

 private:
  std::mutex m_mutex;
  std::map<QString, std::shared_ptr<InferenceModel>> models;
};

// 256 values: `first` and `second` at the front, zeros after.
inline std::vector<float> row(float first, float second = 0) {
  std::vector<float> out(256, 0.0f);
  out[0] = first;
  out[1] = second;
  return out;
}

// Detector outputs (the four BlazeFace tensors as two) with faces at given anchors.
struct ScriptedFaces {
  InferenceTensor boxes = InferenceTensor::zeros({1, 896, 16});
  InferenceTensor scores = {{1, 896, 1}, std::vector<float>(896, -50.0f)};
  // A face at anchor `i` with raw score `raw`, `size` input pixels (of 128) wide and high.
  ScriptedFaces& face(int i, float raw, float size) {
    scores.values[i] = raw;
    boxes.values[16 * i + 2] = size;
    boxes.values[16 * i + 3] = size;
    return *this;
  }
};

// A photo with a pattern, so that its perceptual hash is not empty.
inline QByteArray patternPhoto(int seed = 0) {
  return encodedPhoto(paintedImage(128, 128,
                                   [seed](int x, int y) {
                                     return ((x / 16 + y / 16 + seed) % 2) ? qRgb(230, 200, 180)
                                                                           : qRgb(30, 40, 60);
                                   }),
                      "jpg");
}

class FaceMatchDevice : public AppTestDevice {
 protected:
  void SetUp() override {
    deployment.generativeAiEndpoint = model.baseUrl();
    AppTestDevice::SetUp();
    actAs("teacher", "s1", "office.s1@school.in");  // the face data is the school's attendance staff's
  }

  std::vector<kit::Override> extraOverrides() override {
    return {inferenceRuntimeProvider.overrideWithValue(runtime)};
  }

  // The embedder's model, handing back these rows run by run.
  std::shared_ptr<RowsModel> giveEmbedder(std::vector<std::optional<std::vector<float>>> rows) {
    auto embedderModel = std::make_shared<RowsModel>(std::move(rows));
    runtime->give(kFaceEmbedderAsset, embedderModel);
    return embedderModel;
  }
  void giveDetector(const ScriptedFaces& outputs) {
    runtime->give(kFaceDetectorAsset, std::make_shared<ScriptedModel>(
                                          TensorShape{1, 128, 128, 3},
                                          std::vector<InferenceTensor>{outputs.boxes, outputs.scores}));
  }

  FaceEnrollmentService& enrollment() { return read(faceEnrollmentServiceProvider); }
  FaceMatchService& matching() { return read(faceMatchServiceProvider); }
  cloud::Firestore& db() { return cloudApp->serverFirestore(); }

  void addStudent(const QString& id, const QString& name) {
    await(db().doc("schools/s1/students/" + id).set(cloud::Map{{"name", name}, {"className", "Class_8"}}));
  }
  void storeProfile(const QString& id, cloud::Map fields) {
    await(db().doc("schools/s1/face_profiles/" + id).set(fields));
  }
  cloud::DocumentSnapshot profileDoc(const QString& id) {
    return await(db().doc("schools/s1/face_profiles/" + id).get());
  }
  void useKey(const QString& key = "k-secret-123") {
    await(read(secureSettingsServiceProvider).saveGeminiApiKey(key));
  }
  void optIn() { settings().put(QStringLiteral("face_online_matching_s1"), true); }

  HttpTestServer model{
      [](const HttpRequestRecord&) { return modelAnswer(QStringLiteral("{\"studentId\":null}")); }};
  std::shared_ptr<ModelsRuntime> runtime = std::make_shared<ModelsRuntime>();
};

}  // namespace face_match_test
