#pragma once

#include "features/smart_campus/data/iot_hub_service.h"
#include "features/smart_campus/data/smart_campus_firestore_service.h"
#include "kit/stream.h"

#include <QList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class QVBoxLayout;

// "/iot": the hub's three entry points and the school's registered devices with their addresses and a
// simulated connection test.
class IotIntegrationPage : public QWidget {
  Q_OBJECT
 public:
  explicit IotIntegrationPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QList<IotDevice>& shown() const { return m_shown; }
  // The test of the shown device `id`, as its button starts it.
  void testDevice(const QString& id);
  // "Connected (42 ms)", "Device offline (0 ms)".
  static QString resultText(const IotConnectionResult& result);

 private:
  void _render(const QList<IotDevice>& devices);

  IotHubService& m_hub;
  QVBoxLayout* m_rows = nullptr;
  QList<IotDevice> m_shown;
  kit::BroadcastStream<SmartCampusFeed<IotDevice>> m_stream;
  kit::Subscription m_subscription;
};
