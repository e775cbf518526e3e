#pragma once

#include "cloud/firestore.h"
#include "kit/async.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// A live query as a stream of whole lists, listened to only while the stream has listeners. `Feed` is a
// list and an optional error, in that order, so that `Feed{{}, message}` is a failed delivery.
//
// `makeQuery` is called once, now; when it throws (an id that is no path segment), every listen is
// answered with that error and nothing is watched. At every snapshot `fill` puts the list into a fresh
// feed; when it throws (a document of the wrong shape), that delivery is the error with an empty list,
// and so is the listener's own error.
template <class Feed>
kit::BroadcastStream<Feed> watchLiveList(const std::function<cloud::Query()>& makeQuery,
                                         std::function<void(const cloud::QuerySnapshot&, Feed&)> fill) {
  kit::BroadcastStream<Feed> stream;
  auto publish = stream.sink();
  std::optional<cloud::Query> query;
  try {
    query = makeQuery();
  } catch (const std::exception& e) {
    stream.setHooks([publish, message = QString::fromUtf8(e.what())] { publish(Feed{{}, message}); }, {});
    return stream;
  }
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  stream.setHooks(
      [query = std::move(*query), registration, publish, fill = std::move(fill)] {
        *registration = query.snapshots(
            [publish, fill](const cloud::QuerySnapshot& snap) {
              Feed feed;
              try {
                fill(snap, feed);
              } catch (const std::exception& e) {
                feed = Feed{{}, QString::fromUtf8(e.what())};
              }
              publish(feed);
            },
            [publish](const cloud::CloudException& e) { publish(Feed{{}, e.message()}); });
      },
      [registration] { registration->remove(); });
  return stream;
}

// A live list's first delivery, as it stands now; the listener is gone once it has arrived.
template <class T>
QCoro::Task<T> firstDelivery(kit::BroadcastStream<T> stream) {
  kit::Future<T> first;
  kit::Subscription subscription = stream.listen([first](const T& value) mutable { first.complete(value); });
  T value = co_await first;
  subscription.cancel();
  co_return value;
}
