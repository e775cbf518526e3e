#pragma once

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/auth/session/auth_session_notifier.h"

#include "support/app_test_device.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <map>

namespace lumora::test {

// The program over an embedded cloud, signed in through the session as the principal of "s1", with the
// server's import callables answered by the test: each answer scripted (a fixed map, a queue of maps, or
// the server unreachable), each request kept.
class ImportPipelineFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    addAccount("principal@school.in", "secret1", "principal", "s1");
    ASSERT_EQ(await(container->read(authSessionProvider).signIn("principal@school.in", "secret1")), std::nullopt);
    principalUid = container->read(authSessionProvider).state().user->uid;
  }

  // Every call of `name` answers `answer`.
  void answer(const QString& name, cloud::Map answer) { script(name, {std::move(answer)}); }
  // The calls of `name` answer these in turn, the last one from then on.
  void script(const QString& name, std::deque<cloud::Map> answers) {
    auto queue = std::make_shared<std::deque<cloud::Map>>(std::move(answers));
    cloudApp->functions().registerHandler(
        name, [this, name, queue](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          requests[name] << data.toMap();
          const cloud::Map next = queue->front();
          if (queue->size() > 1) queue->pop_front();
          co_return next;
        });
  }
  // Every call of `name` fails as an unreachable server does.
  void unreachable(const QString& name) {
    cloudApp->functions().registerHandler(
        name, [this, name](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          requests[name] << data.toMap();
          throw cloud::CloudException("unavailable", "offline");
          co_return cloud::Map{};
        });
  }
  // Logins answered as made, one per entry of the request's `listKey`.
  void provisionEveryEntry(const QString& name, const QString& listKey) {
    cloudApp->functions().registerHandler(
        name, [this, name, listKey](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          requests[name] << data.toMap();
          co_return cloud::Map{{"provisioned", qint64(data.toMap().value(listKey).toArray().size())}};
        });
  }
  int calls(const QString& name) const {
    const auto it = requests.find(name);
    return it == requests.end() ? 0 : static_cast<int>(it->second.size());
  }
  // The entries of the last request of `name` under `key`.
  cloud::Array lastList(const QString& name, const QString& key) const {
    const auto it = requests.find(name);
    return it == requests.end() || it->second.isEmpty() ? cloud::Array{}
                                                        : it->second.last().value(key).toArray();
  }

  // Refuses every write of a document below `collection` whose new data has `field` among `values`.
  void refuseWrites(const QString& collection, const QString& field, const QStringList& values) {
    cloudApp->setDocumentWriteRules([collection, field, values](const cloud::WriteCaller&,
                                                                const cloud::DocumentChange& change,
                                                                const std::vector<cloud::DocumentChange>&)
                                        -> std::optional<QString> {
      if (change.path.contains("/" + collection + "/") && change.after &&
          values.contains(change.after->value(field).toString()))
        return QStringLiteral("refused by the test");
      return std::nullopt;
    });
  }

  void signOut() { await(container->read(authSessionProvider).signOut()); }

  cloud::Firestore& db() { return cloudApp->serverFirestore(); }
  std::vector<cloud::DocumentSnapshot> documents(const QString& path) {
    return await(db().collection(path).get()).docs();
  }
  int documentsIn(const QString& path) { return static_cast<int>(documents(path).size()); }
  // The audit entries of an action.
  QList<cloud::Map> audits(const QString& action) {
    QList<cloud::Map> out;
    for (const cloud::DocumentSnapshot& doc : documents("audit_logs")) {
      if (doc.data().value("action").toString() == action) out << doc.data();
    }
    return out;
  }

  QString principalUid;
  std::map<QString, QList<cloud::Map>> requests;
};

}  // namespace lumora::test
