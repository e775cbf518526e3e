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
namespace kit {
class ProviderContainer;
}

// "/project_adoption": the NGO's public projects with their funding progress. A visitor's "Adopt /
// Donate" only leads to the donation page; a super or NGO administrator records the adopter on a stored
// project, and only they store the three samples shown while no public project is stored.
class ProjectAdoptionPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kAdopterName = QStringLiteral("Generous Donor");

  explicit ProjectAdoptionPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  static QList<AdoptionProject> sampleProjects();
  // "₹90000 / ₹150000 (60%)".
  static QString amountsLine(const AdoptionProject& project);

  // A shown project card's texts and bar.
  struct Card {
    QString id;
    QString typeLine;
    QString title;
    double bar = 0;
    QString amounts;
    QString adopter;  // "Adopted by: …", empty without an adopter
  };
  const QList<Card>& cards() const { return m_cards; }
  bool showsSamples() const { return m_samples; }
  // The card's "Adopt / Donate", null when the card shows no buttons.
  CommonPrimaryButton* adoptButton(const QString& projectId) const { return m_adoptButtons.value(projectId); }
  CommonPrimaryButton* saveDemoButton() const { return m_saveDemo; }

 private:
  void _render(const QList<AdoptionProject>& stored);
  QWidget* _card(const AdoptionProject& project);
  void _act(const QString& projectId);
  void _openDonation();
  void _saveDemo();
  static QCoro::Task<> _adopt(QPointer<ProjectAdoptionPage> page, NgoEcosystemService* store, QString projectId);
  static QCoro::Task<> _storeSamples(QPointer<ProjectAdoptionPage> page, NgoEcosystemService* store);

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_list = nullptr;
  CommonPrimaryButton* m_saveDemo = nullptr;
  bool m_admin = false;
  bool m_samples = true;
  QList<Card> m_cards;
  QHash<QString, CommonPrimaryButton*> m_adoptButtons;
  std::optional<kit::BroadcastStream<NgoFeed<AdoptionProject>>> m_stream;
  kit::Subscription m_subscription;
};
