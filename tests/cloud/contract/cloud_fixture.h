#pragma once

#include "cloud/cloud_app.h"
#include "cloud/cloud_exception.h"
#include "fake_cloud_server.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace lumora::test {

enum class BackendKind { Embedded, Rest };

inline std::string backendName(const ::testing::TestParamInfo<BackendKind>& info) {
  return info.param == BackendKind::Embedded ? "Embedded" : "Rest";
}

// A cloud client over either backend; the REST one talks to a loopback fake of the services.
class CloudTest : public ::testing::TestWithParam<BackendKind> {
 protected:
  void SetUp() override {
    static int counter = 0;
    m_folder = freshDir(QStringLiteral("cloud-%1").arg(++counter));
    if (GetParam() == BackendKind::Rest) m_server = std::make_unique<FakeCloudServer>();
    app = makeApp();
  }

  // Work the client posted to the event loop (a waiter resumed by a finished flush, say) runs before
  // the next test, so nothing is left suspended.
  void TearDown() override {
    app.reset();
    drainEvents();
    m_server.reset();
    drainEvents();
  }

  cloud::CloudOptions options() const {
    cloud::CloudOptions o;
    o.dataFolder = m_folder;
    o.storagePort = 0;
    o.passwordHashIterations = 1000;
    o.printFirstAdminPassword = false;
    o.pollIntervalMs = 0;
    o.pendingWriteRetryMs = 50;
    if (m_server) {
      o.backend = cloud::CloudOptions::Backend::Rest;
      o.apiKey = QStringLiteral("test-key");
      o.projectId = QString::fromLatin1(FakeCloudServer::kProject);
      o.storageBucket = QString::fromLatin1(FakeCloudServer::kBucket);
      o.identityEndpoint = o.tokenEndpoint = o.firestoreEndpoint = o.storageEndpoint = m_server->baseUrl();
      o.functionsEndpoint = m_server->baseUrl() + QStringLiteral("/functions");
      o.connectTimeoutMs = 3000;
      o.receiveTimeoutMs = 3000;
    }
    return o;
  }

  std::unique_ptr<cloud::CloudApp> makeApp() const { return std::make_unique<cloud::CloudApp>(options()); }

  bool isRest() const { return GetParam() == BackendKind::Rest; }
  cloud::Firestore& db() { return app->firestore(); }

  std::unique_ptr<FakeCloudServer> m_server;
  std::unique_ptr<cloud::CloudApp> app;
  QString m_folder;
};

// A task started without waiting for it, to look at while it runs.
struct Running {
  bool done = false;
  std::exception_ptr error;
  QString errorCode() const {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const cloud::CloudException& e) {
      return e.code();
    } catch (...) {
      return QStringLiteral("?");
    }
    return QString();
  }
};

inline std::shared_ptr<Running> start(QCoro::Task<> task) {
  auto out = std::make_shared<Running>();
  auto runner = [](QCoro::Task<> t, std::shared_ptr<Running> r) -> QCoro::Task<> {
    try {
      co_await std::move(t);
    } catch (...) {
      r->error = std::current_exception();
    }
    r->done = true;
  };
  auto keep = runner(std::move(task), out);
  (void)keep;  // runs on by itself
  return out;
}

// The code of the CloudException that `fn` (or the task it returns) fails with; "" on success.
template <class F>
QString failureOf(F&& fn) {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      fn();
    } else {
      auto r = fn();
      if constexpr (requires { await(std::move(r)); }) await(std::move(r));
    }
  } catch (const cloud::CloudException& e) {
    return e.code();
  }
  return QString();
}

}  // namespace lumora::test
