#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <map>

namespace cloud {

// Test control over the service side: offline (every server call fails the way a lost network
// fails), a delay before every server call, and a chosen failure for the next N calls.
class FaultInjector {
 public:
  enum class Service { Database, Identity, Storage, Functions };

  void setOffline(bool offline);
  bool offline() const { return m_offline; }
  void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
  // The next `count` server calls fail with `code` (any service).
  void failNext(const QString& code, int count = 1, const QString& message = {});

  // Called before each server call; throws the injected failure.
  QCoro::Task<> beforeCall(Service service);
  // Throws when offline or a failure is queued, without waiting (for synchronous paths).
  void check(Service service);

  // Told whenever offline changes (listeners refresh their source).
  void onOfflineChanged(std::function<void(bool)> fn) { m_offlineChanged.emplace(m_nextId++, std::move(fn)); }

  static QString offlineCode(Service service);

 private:
  bool m_offline = false;
  std::chrono::milliseconds m_delay{0};
  QString m_failCode;
  QString m_failMessage;
  int m_failCount = 0;
  int m_nextId = 1;
  std::map<int, std::function<void(bool)>> m_offlineChanged;
};

}  // namespace cloud
