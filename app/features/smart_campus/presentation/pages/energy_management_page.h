#pragma once

#include "features/smart_campus/data/energy_ai_service.h"
#include "features/smart_campus/data/smart_campus_firestore_service.h"
#include "kit/stream.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppDialog;
class AppText;
class ProgressLine;
class QVBoxLayout;

// "/energy": the school's devices with their daily and monthly use, summed per school, classroom and
// device; devices are added, edited and deleted here, and the analysis gives a summary, tips and the
// devices of unusually high use.
class EnergyManagementPage : public QWidget {
  Q_OBJECT
 public:
  explicit EnergyManagementPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QList<EnergyDevice>& shown() const { return m_devices; }
  const std::optional<EnergyInsight>& insight() const { return m_insight; }
  bool busy() const { return m_busy; }
  // The app bar's action.
  void analyze();
  // The device dialog for a new device (none) or for the shown device `id`.
  AppDialog* openDeviceDialog(const std::optional<QString>& id = std::nullopt);
  void deleteDevice(const QString& id);
  // A typed number: the trimmed text as a decimal, 0 when it is none.
  static double typedKwh(const QString& text);

 private:
  void _render();
  void _setInsight(std::optional<EnergyInsight> insight, bool busy, std::optional<QString> error = std::nullopt);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  QList<EnergyDevice> m_devices;
  std::optional<EnergyInsight> m_insight;
  std::optional<QString> m_error;
  bool m_busy = false;
  int m_runs = 0;
  QVBoxLayout* m_rows = nullptr;
  kit::BroadcastStream<SmartCampusFeed<EnergyDevice>> m_stream;
  kit::Subscription m_subscription;
};
