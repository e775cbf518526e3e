#pragma once

#include "features/face_recognition/data/inference_runtime.h"

#include <QFuture>
#include <QString>

#include <qcorotask.h>

#include <functional>
#include <memory>

// The model of one face service: opened on a worker by the first ensureLoaded, once for the service's
// life. A failed load is never retried, and a call that comes while the load runs does not wait for it.
// The outcome is one console line: `loadedLine`, or `unavailableLine` with the reason for %1.
class ServiceModel {
 public:
  // The reason the opened model cannot serve, or an empty text. Runs on the load's worker.
  using Check = std::function<QString(const InferenceModel&)>;

  ServiceModel(InferenceRuntime& runtime, QString asset, Check check, QString loadedLine,
               QString unavailableLine);
  ~ServiceModel();
  ServiceModel(const ServiceModel&) = delete;
  ServiceModel& operator=(const ServiceModel&) = delete;

  QCoro::Task<> ensureLoaded();
  // The model once loaded; none before, without one, and after dispose.
  const std::shared_ptr<InferenceModel>& model() const { return m_model; }
  // Forgets the model; waits for a load in progress (its worker uses the runtime).
  void dispose();

 private:
  InferenceRuntime& m_runtime;
  QString m_asset;
  Check m_check;
  QString m_loadedLine;
  QString m_unavailableLine;
  std::shared_ptr<InferenceModel> m_model;
  bool m_loadAttempted = false;
  bool m_disposed = false;
  QFuture<void> m_loading;
  // Ends first: a load that finishes after the service is gone touches nothing.
  std::shared_ptr<char> m_alive = std::make_shared<char>();
};
