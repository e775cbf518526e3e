#pragma once

#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CommonPrimaryButton;
class QVBoxLayout;
class RadioRow;
class TextField;
namespace kit {
class ProviderContainer;
}

// "/ngo_events": the NGO's upcoming events, one chosen by its radio mark, and a form to register for it.
// While the NGO stores no event, three samples are shown; only super and NGO administrators may store
// them, and a registration for a sample writes nothing.
class EventRegistrationPage : public QWidget {
  Q_OBJECT
 public:
  explicit EventRegistrationPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The three samples, dated 14, 21 and 30 days after now.
  static QList<NgoEvent> sampleEvents();

  // Each listed event's id with its title and subtitle lines.
  struct Row {
    QString id;
    QString title;
    QString subtitle;
  };
  const QList<Row>& rows() const { return m_rows; }
  bool showsSamples() const { return m_samples; }
  // Chooses the listed event of that id; false when none is listed.
  bool choose(const QString& eventId);
  // The chosen id, or the first listed one while none was chosen.
  QString chosenId() const;
  CommonPrimaryButton* loadDemoButton() const { return m_loadDemo; }
  TextField* nameField() const { return m_name; }
  TextField* mobileField() const { return m_mobile; }
  TextField* emailField() const { return m_email; }
  CommonPrimaryButton* registerButton() const { return m_register; }

 private:
  void _render(const QList<NgoEvent>& stored);
  void _register();
  void _loadDemo();
  static QCoro::Task<> _save(QPointer<EventRegistrationPage> page, NgoEcosystemService* store, QString eventId,
                             EventRegistration registration);
  static QCoro::Task<> _storeSamples(QPointer<EventRegistrationPage> page, NgoEcosystemService* store);

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_list = nullptr;
  CommonPrimaryButton* m_loadDemo = nullptr;
  TextField* m_name = nullptr;
  TextField* m_mobile = nullptr;
  TextField* m_email = nullptr;
  CommonPrimaryButton* m_register = nullptr;
  bool m_samples = true;
  bool m_admin = false;
  std::optional<QString> m_chosen;
  QList<Row> m_rows;
  QHash<QString, RadioRow*> m_marks;
  std::optional<kit::BroadcastStream<NgoFeed<NgoEvent>>> m_stream;
  kit::Subscription m_subscription;
};
