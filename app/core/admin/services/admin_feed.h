#pragma once

#include "core/admin/domain/admin_access.h"

#include "cloud/firestore.h"
#include "kit/stream.h"

#include <functional>
#include <memory>
#include <optional>

// A live administration list over `query`, listened to only while the stream has listeners.
// Every snapshot becomes the items `read` gives for its documents (nullopt leaves one out); a
// document that does not read, or the query's own error, becomes the feed's error.
template <class T>
kit::BroadcastStream<AdminFeed<T>> watchAdminFeed(
    cloud::Query query, std::function<std::optional<T>(const cloud::DocumentSnapshot&)> read) {
  kit::BroadcastStream<AdminFeed<T>> stream;
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  auto publish = stream.sink();
  stream.setHooks(
      [query = std::move(query), read = std::move(read), registration, publish] {
        *registration = query.snapshots(
            [read, publish](const cloud::QuerySnapshot& snap) {
              AdminFeed<T> feed;
              try {
                for (const auto& doc : snap.docs()) {
                  if (std::optional<T> item = read(doc)) feed.items << std::move(*item);
                }
              } catch (const std::exception& e) {
                feed = {{}, QString::fromUtf8(e.what())};
              }
              publish(feed);
            },
            [publish](const cloud::CloudException& e) { publish({{}, e.message()}); });
      },
      [registration] { registration->remove(); });
  return stream;
}
