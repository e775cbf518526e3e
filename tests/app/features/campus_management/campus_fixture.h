#pragma once

// The campus store on the app test device: school "s1" in the cloud, a caller the rules see (signed into
// the cloud identity) and the role the store checks, both chosen by the test.
#include "features/campus_management/data/campus_document_crypto_service.h"
#include "features/campus_management/data/campus_firestore_service.h"
#include "features/campus_management/data/campus_lost_found_ai_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "kit/stream.h"

#include "support/app_test_device.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <optional>

namespace campus_test {

using namespace lumora::test;

class CampusTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    await(cloudApp->serverFirestore().doc("schools/s1").set({{"name", "Alpha"}, {"active", true}}));
    actAs("principal", "s1");
  }

  cloud::Firestore& db() { return cloudApp->serverFirestore(); }

  // The first delivery of a live list.
  template <class T>
  CampusFeed<T> first(kit::BroadcastStream<CampusFeed<T>> stream) {
    std::optional<CampusFeed<T>> got;
    kit::Subscription sub = stream.listen([&got](const CampusFeed<T>& f) { got = f; });
    EXPECT_TRUE(spinUntil([&got] { return got.has_value(); }));
    return got.value_or(CampusFeed<T>{});
  }

  int countOf(const QString& collection) { return await(db().collection(collection).get()).size(); }
  void put(const QString& path, const cloud::Map& fields) { await(db().doc(path).set(fields)); }

  AppUser caller{.uid = "u1", .role = UserRole::principal, .schoolId = "s1"};
  CampusFirestoreService campus{cloudApp->firestore(), [this] { return caller; }};
};

}  // namespace campus_test
