#pragma once

#include "features/smart_campus/data/smart_campus_firestore_service.h"
#include "kit/stream.h"

#include <QList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class QVBoxLayout;

// "/device_health": the last reported health of the school's smart devices, with counters of online,
// warning and offline devices. It only reads (and fills an empty collection with its sample rows).
class DeviceHealthPage : public QWidget {
  Q_OBJECT
 public:
  struct Counts {
    int online = 0;  // everything that is neither warning nor offline, critical included
    int warning = 0;
    int offline = 0;
    bool operator==(const Counts&) const = default;
  };
  static Counts countsOf(const QList<SmartDeviceHealth>& devices);
  // "9:05", "14:30".
  static QString lastSeenText(const kit::LocalDateTime& at);

  explicit DeviceHealthPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QList<SmartDeviceHealth>& shown() const { return m_shown; }

 private:
  void _render(const QList<SmartDeviceHealth>& devices);

  QWidget* m_content = nullptr;
  QVBoxLayout* m_rows = nullptr;
  QList<SmartDeviceHealth> m_shown;
  kit::BroadcastStream<SmartCampusFeed<SmartDeviceHealth>> m_stream;
  kit::Subscription m_subscription;
};
