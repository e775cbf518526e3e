#pragma once

// The NGO programme store on the app test device: the NGO "ngo_001", documents put by the server side,
// administrators signed in through the session (the rules see them), and the model's loopback server.
#include "core/auth/session/auth_session_notifier.h"
#include "core/admin/server/embedded_admin_callables.h"
#include "core/security/secure_settings_service.h"
#include "features/ngo_ecosystem/data/services/ngo_ai_analytics_service.h"
#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"

#include "support/app_test_device.h"
#include "support/http_test_server.h"
#include "support/model_api_replies.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"

#include "../timetable/export/printed_pdf.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ngo_ecosystem_test {

using namespace lumora::test;

class NgoEcosystemTest : public AppTestDevice {
 protected:
  void SetUp() override {
    deployment.generativeAiEndpoint = model.baseUrl();
    AppTestDevice::SetUp();
  }

  // An approved administrator of `role` (of NGO `ngoId` when given), signed in through the session.
  void signInNgo(const QString& role = "ngoAdmin", const std::optional<QString>& ngoId = QString("ngo_001"),
                 const QString& email = "nidhi@ngo.in") {
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
    cloud::Map doc{{"name", "Nidhi Sharma"}, {"email", email}, {"role", role}, {"status", "approved"}};
    if (ngoId) doc.insert("ngoId", *ngoId);
    await(db().doc("users/" + uid).set(doc));
    cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(doc));
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }

  void useKey(const QString& key = "k-secret-123") {
    await(read(secureSettingsServiceProvider).saveGeminiApiKey(key));
  }

  cloud::Firestore& db() { return cloudApp->serverFirestore(); }
  QString put(const QString& collection, const cloud::Map& fields, const QString& id = {}) {
    const QString path = "ngos/ngo_001/" + collection;
    if (id.isEmpty()) return await(db().collection(path).add(fields)).id();
    await(db().doc(path + "/" + id).set(fields));
    return id;
  }
  std::vector<cloud::DocumentSnapshot> docs(const QString& path) {
    const cloud::QuerySnapshot snap = await(db().collection(path).get());
    return snap.docs();
  }
  static cloud::Value at(int year, int month, int day) {
    return cloud::Timestamp::fromMicros(kit::LocalDateTime(year, month, day, 12).toUtcMicros());
  }

  // The first delivery of a live list.
  template <class T>
  static NgoFeed<T> first(kit::BroadcastStream<NgoFeed<T>> stream) {
    std::optional<NgoFeed<T>> got;
    kit::Subscription s = stream.listen([&got](const NgoFeed<T>& feed) {
      if (!got) got = feed;
    });
    spinUntil([&got] { return got.has_value(); });
    EXPECT_TRUE(got.has_value());
    return got.value_or(NgoFeed<T>{});
  }

  NgoEcosystemService& store() { return read(ngoEcosystemServiceProvider); }
  NgoAiAnalyticsService& analytics() { return read(ngoAiAnalyticsServiceProvider); }

  std::function<HttpReply(const HttpRequestRecord&)> answer = [](const HttpRequestRecord&) {
    return modelAnswer("fine");
  };
  HttpTestServer model{[this](const HttpRequestRecord& r) { return answer(r); }};
};

// Records the files handed to the share sheet.
struct NgoShares : ReportShareTarget {
  QStringList shared;
  bool share(const QString& path, const QString&) override {
    shared << path;
    return true;
  }
};

// A page of the NGO's screens shown alone in a 1280x720 window, with the print faces and the share sheet.
class NgoPageTest : public NgoEcosystemTest {
 protected:
  void SetUp() override {
    NgoEcosystemTest::SetUp();
    timetable_export_test::loadPrintFonts();
    ErpExportService::setShareTarget(shares);
  }
  void TearDown() override {
    window.reset();
    drainEvents();
    ErpExportService::setShareTarget(nullptr);
    AppLocale::setHindi(true);
    NgoEcosystemTest::TearDown();
  }
  template <class Page>
  Page* open() {
    auto* page = new Page(*container);
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
  }

  std::shared_ptr<NgoShares> shares = std::make_shared<NgoShares>();
  std::unique_ptr<QWidget> window;
};

}  // namespace ngo_ecosystem_test
