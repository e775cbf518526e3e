/*
 * Makes service calls wait or fail on demand; beforeCall and check read the state that the setters
 * leave behind.
 */
#include "cloud/fault_injector.h"

#include "cloud/cloud_exception.h"
#include "kit/async.h"

namespace cloud {

void FaultInjector::setOffline(bool offline) {
  if (m_offline == offline) return;
  m_offline = offline;
  // Walks a copy, so a listener added during the round is first told of the next change. The flag
  // is already set when they run.
  auto listeners = m_offlineChanged;
  for (auto& [id, fn] : listeners) fn(offline);
}

void FaultInjector::failNext(const QString& code, int count, const QString& message) {
  m_failCode = code;
  m_failCount = count;
  m_failMessage = message.isEmpty() ? QStringLiteral("Injected failure") : message;
}

QString FaultInjector::offlineCode(Service service) {
  return service == Service::Identity ? QStringLiteral("network-request-failed")
                                      : QStringLiteral("unavailable");
}

void FaultInjector::check(Service service) {
  // Offline comes first and leaves the count alone: after failNext with count 2, both failures
  // still wait once back online.
  if (m_offline) {
    throw CloudException(offlineCode(service), QStringLiteral("The service cannot be reached (offline)"));
  }
  if (m_failCount > 0) {
    --m_failCount;
    throw CloudException(m_failCode, m_failMessage);
  }
}

QCoro::Task<> FaultInjector::beforeCall(Service service) {
  // The state is checked after the wait, so going offline during the delay fails this call.
  if (m_delay.count() > 0) co_await kit::delay(m_delay);
  check(service);
}

}  // namespace cloud
