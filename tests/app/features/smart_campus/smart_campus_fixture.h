#pragma once

// The smart-campus store and services on the app test device: the principal of school "s1" signed in to
// the cloud (the rules see that caller), the model's loopback server and the stored documents.
#include "app/core/storage/storage_fixture.h"

#include "core/security/secure_settings_service.h"
#include "features/smart_campus/data/ai_security_assistant_service.h"
#include "features/smart_campus/data/energy_ai_service.h"
#include "features/smart_campus/data/iot_hub_service.h"
#include "features/smart_campus/data/smart_campus_firestore_service.h"

#include "support/http_test_server.h"
#include "support/model_api_replies.h"
#include "support/test_util.h"

#include <functional>

namespace smart_campus_test {

using namespace lumora::test;

class SmartCampusTest : public StorageFixture {
 protected:
  // The endpoint and hosts are filled in before the base SetUp, so whatever it builds from
  // deployment already sees them. The server is a member and is constructed by then, so its base
  // URL is known. The short host "h" turns up in the device addresses the page tests check.
  void SetUp() override {
    deployment.generativeAiEndpoint = model.baseUrl();
    deployment.iotHubHost = "h";
    deployment.iotApiHost = "api.h";
    StorageFixture::SetUp();
  }

  void useKey(const QString& key = "k-secret-123") {
    await(read(secureSettingsServiceProvider).saveGeminiApiKey(key));
  }

  cloud::Firestore& db() { return cloudApp->serverFirestore(); }
  // With no id the store picks one and put returns it; with an id the document is written at that
  // path and the same id comes back.
  QString put(const QString& collection, const cloud::Map& fields, const QString& id = {}) {
    const QString path = "schools/s1/" + collection;
    if (id.isEmpty()) return await(db().collection(path).add(fields)).id();
    await(db().doc(path + "/" + id).set(fields));
    return id;
  }
  std::vector<cloud::DocumentSnapshot> docs(const QString& collection) {
    return await(db().collection("schools/s1/" + collection).get()).docs();
  }

  // The first delivery of a live list.
  template <class T>
  static SmartCampusFeed<T> first(kit::BroadcastStream<SmartCampusFeed<T>> stream) {
    std::optional<SmartCampusFeed<T>> got;
    // Only the first delivery is kept; later ones are ignored. The subscription is a local, so
    // listening ends when the function returns.
    kit::Subscription s = stream.listen([&got](const SmartCampusFeed<T>& feed) {
      if (!got) got = feed;
    });
    spinUntil([&got] { return got.has_value(); });
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. A list that never delivers yields an empty feed and a recorded failure.
    EXPECT_TRUE(got.has_value());
    return got.value_or(SmartCampusFeed<T>{});
  }

  SmartCampusFirestoreService& store() { return read(smartCampusFirestoreServiceProvider); }
  EnergyAiService& energy() { return read(energyAiServiceProvider); }
  AiSecurityAssistantService& security() { return read(aiSecurityAssistantProvider); }
  IotHubService& hub() { return read(iotHubServiceProvider); }

  // A test may assign a new function at any time, since the server's handler looks up answer on
  // each request. It is declared before model, so it is built earlier and destroyed later than the
  // server that calls it.
  std::function<HttpReply(const HttpRequestRecord&)> answer = [](const HttpRequestRecord&) {
    return modelAnswer("fine");
  };
  HttpTestServer model{[this](const HttpRequestRecord& r) { return answer(r); }};
};

}  // namespace smart_campus_test
