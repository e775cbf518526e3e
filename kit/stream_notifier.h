#pragma once

#include "kit/async.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <exception>
#include <functional>
#include <memory>

namespace kit {

// A provider's notifier fed by a live stream for as long as the provided value lives: `open` starts the
// stream (a throw becomes the error state), `toValue` turns each event into the notifier's state.
//   return kit::asyncNotifierOfStream<Schools, SchoolListFeed>(ref, [&] { return service.watch(); },
//   toValue);
template <class T, class Event>
std::shared_ptr<AsyncNotifier<T>> asyncNotifierOfStream(Ref& ref,
                                                        const std::function<BroadcastStream<Event>()>& open,
                                                        std::function<AsyncValue<T>(const Event&)> toValue) {
  auto notifier = std::make_shared<AsyncNotifier<T>>();
  std::weak_ptr<AsyncNotifier<T>> weak = notifier;
  try {
    BroadcastStream<Event> source = open();
    auto subscription = std::make_shared<Subscription>(source.listen([weak, toValue](const Event& event) {
      if (auto n = weak.lock()) n->setState(toValue(event));
    }));
    // The stream lives while it is listened to: the provider keeps it until disposed.
    ref.onDispose([subscription, source]() mutable { subscription->cancel(); });
  } catch (...) {
    notifier->setState(
        AsyncValue<T>::error(describeException(std::current_exception()), std::current_exception()));
  }
  return notifier;
}

}  // namespace kit
