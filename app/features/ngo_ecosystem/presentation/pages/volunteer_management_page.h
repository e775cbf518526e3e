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
class IconButton;
class NgoVolunteerIdService;
class QVBoxLayout;
class TextField;
namespace kit {
class ProviderContainer;
}

// "/volunteers": anyone registers as a volunteer and receives the ID card of that registration. The list
// of registered volunteers (with their mobiles) and its card buttons are there for super and NGO
// administrators only.
class VolunteerManagementPage : public QWidget {
  Q_OBJECT
 public:
  explicit VolunteerManagementPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  TextField* nameField() const { return m_name; }
  TextField* mobileField() const { return m_mobile; }
  TextField* emailField() const { return m_email; }
  TextField* skillsField() const { return m_skills; }
  TextField* availabilityField() const { return m_availability; }
  TextField* interestsField() const { return m_interests; }
  CommonPrimaryButton* registerButton() const { return m_register; }
  // Whether the list of registered volunteers is on the page.
  bool showsList() const { return m_list != nullptr; }
  // Each listed volunteer as title and subtitle; empty while "Be the first volunteer!" shows.
  const QList<QStringList>& rows() const { return m_rows; }
  // The card button of a listed volunteer, by id.
  IconButton* cardButton(const QString& volunteerId) const { return m_cardButtons.value(volunteerId); }

  // The pieces of a comma-separated text, trimmed, the empty ones dropped.
  static QStringList listOf(const QString& text);

 private:
  void _render(const QList<VolunteerProfile>& volunteers);
  void _register();
  static QCoro::Task<> _save(QPointer<VolunteerManagementPage> page, kit::ProviderContainer* container,
                             VolunteerProfile volunteer);
  static QCoro::Task<> _reissue(QPointer<VolunteerManagementPage> page, NgoVolunteerIdService* cards,
                                VolunteerProfile volunteer);

  kit::ProviderContainer& m_container;
  TextField* m_name = nullptr;
  TextField* m_mobile = nullptr;
  TextField* m_email = nullptr;
  TextField* m_skills = nullptr;
  TextField* m_availability = nullptr;
  TextField* m_interests = nullptr;
  CommonPrimaryButton* m_register = nullptr;
  QVBoxLayout* m_list = nullptr;
  QList<QStringList> m_rows;
  QHash<QString, IconButton*> m_cardButtons;
  std::optional<kit::BroadcastStream<NgoFeed<VolunteerProfile>>> m_stream;
  kit::Subscription m_subscription;
};
