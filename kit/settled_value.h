#pragma once

#include "kit/async.h"
#include "kit/notifier.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <stdexcept>

namespace kit {

// The value of a future provider's notifier once it has settled: at once when it already has one; a
// failure is thrown as std::runtime_error with its message.
template <class T>
QCoro::Task<T> settledValue(AsyncNotifier<T>& notifier) {
  if (notifier.state().isLoading()) {
    Future<Unit> settled;
    const QPointer<NotifierBase> alive(&notifier);
    const QMetaObject::Connection connection = subscribe(&notifier, &notifier, [&notifier, settled]() mutable {
      if (!notifier.state().isLoading()) settled.complete(Unit{});
    });
    co_await settled;
    if (!alive) throw std::runtime_error("the provider was disposed while it loaded");
    QObject::disconnect(connection);
  }
  if (const T* value = notifier.state().value()) co_return *value;
  throw std::runtime_error(notifier.state().errorMessage().toStdString());
}

}  // namespace kit
