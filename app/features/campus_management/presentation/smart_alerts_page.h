#pragma once

#include "core/theme/app_icon.h"
#include "features/campus_management/data/campus_firestore_service.h"
#include "features/campus_management/domain/campus_models.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CampusBoard;
class CommonPrimaryButton;

// The school's campus alert board ("/smart_alerts"): the newest alerts, open ones in red, each open one with
// a button that marks it resolved, and a button that raises a test alert. Channels are only recorded.
class SmartAlertsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SmartAlertsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~SmartAlertsPage() override;

  static AppIcon iconOf(CampusAlertType type);
  // The message, a line break, "Channels: " and the channels' names joined by ", ".
  static QString detailText(const CampusAlert& alert);

  const QString& schoolId() const { return m_schoolId; }
  CommonPrimaryButton* testButton() const { return m_test; }
  const QList<CampusAlert>& shownAlerts() const { return m_shown; }
  QString messageText() const;

  void raiseTestAlert();
  // Marks the shown alert at `index` resolved; false when there is no open one there.
  bool resolve(int index);

 private:
  QWidget* _card(const CampusAlert& alert, int index);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  CommonPrimaryButton* m_test = nullptr;
  std::unique_ptr<CampusBoard> m_board;
  std::optional<kit::BroadcastStream<CampusFeed<CampusAlert>>> m_feed;
  QList<CampusAlert> m_shown;
};
