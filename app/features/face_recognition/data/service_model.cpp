/*
 * Loads one model on a worker thread and publishes it only after the awaiting coroutine has
 * resumed. The worker fills a shared result and touches no member of the service, so the service
 * may be disposed of meanwhile.
 */
#include "features/face_recognition/data/service_model.h"

#include "core/logging/app_logger.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrent>

namespace {

struct Loaded {
  std::shared_ptr<InferenceModel> model;
  QString error;
};

}  // namespace

ServiceModel::ServiceModel(InferenceRuntime& runtime, QString asset, Check check, QString loadedLine,
                           QString unavailableLine)
    : m_runtime(runtime),
      m_asset(std::move(asset)),
      m_check(std::move(check)),
      m_loadedLine(std::move(loadedLine)),
      m_unavailableLine(std::move(unavailableLine)) {}

ServiceModel::~ServiceModel() {
  dispose();
  m_alive.reset();
}

QCoro::Task<> ServiceModel::ensureLoaded() {
  if (m_loadAttempted) co_return;
  m_loadAttempted = true;
  const std::weak_ptr<char> alive = m_alive;
  auto loaded = std::make_shared<Loaded>();
  // The asset and the check are copied into the worker; the runtime is only pointed to and must
  // outlive the load.
  m_loading = QtConcurrent::run([runtime = &m_runtime, asset = m_asset, check = m_check, loaded] {
    OpenedModel opened = runtime->open(asset);
    loaded->error = opened.model ? check(*opened.model) : opened.error;
    if (loaded->error.isEmpty()) loaded->model = std::move(opened.model);
  });
  QFuture<void> loading = m_loading;
  co_await loading;
  // The weak pointer is tested first, because reading m_disposed is valid only while the object
  // exists.
  if (alive.expired() || m_disposed) co_return;
  if (!loaded->model) {
    AppLogger::instance().info(m_unavailableLine.arg(loaded->error));
    co_return;
  }
  m_model = std::move(loaded->model);
  AppLogger::instance().info(m_loadedLine);
}

void ServiceModel::dispose() {
  // Set before the wait, so that a load finishing now is dropped when ensureLoaded resumes.
  m_disposed = true;
  m_model.reset();
  m_loading.waitForFinished();
}
