#pragma once

#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class CommonPrimaryButton;
class QVBoxLayout;
class SelectBox;
class TextField;
namespace kit {
class ProviderContainer;
}

// "/scholarship": a sponsor records a scholarship pledge for a named student (no payment is taken here).
// The history of all sponsorships, with the sponsors' names, is there for super and NGO administrators.
class ScholarshipSponsorshipPage : public QWidget {
  Q_OBJECT
 public:
  explicit ScholarshipSponsorshipPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  SelectBox* typeBox() const { return m_type; }
  TextField* studentField() const { return m_student; }
  TextField* sponsorField() const { return m_sponsor; }
  TextField* contactField() const { return m_contact; }
  TextField* amountField() const { return m_amount; }
  CommonPrimaryButton* sponsorButton() const { return m_sponsorButton; }
  bool showsHistory() const { return m_list != nullptr; }
  // Each listed sponsorship as title, subtitle and amount; empty while "No sponsorships yet" shows.
  const QList<QStringList>& rows() const { return m_rows; }

  // The typed amount in rupees, or none for a text that is not a number.
  static std::optional<double> amountOf(const QString& text);

 private:
  void _render(const QList<ScholarshipSponsorship>& all);
  void _sponsor();
  static QCoro::Task<> _save(QPointer<ScholarshipSponsorshipPage> page, NgoEcosystemService* store,
                             ScholarshipSponsorship scholarship);

  kit::ProviderContainer& m_container;
  SelectBox* m_type = nullptr;
  TextField* m_student = nullptr;
  TextField* m_sponsor = nullptr;
  TextField* m_contact = nullptr;
  TextField* m_amount = nullptr;
  CommonPrimaryButton* m_sponsorButton = nullptr;
  QVBoxLayout* m_list = nullptr;
  QList<QStringList> m_rows;
  std::optional<kit::BroadcastStream<NgoFeed<ScholarshipSponsorship>>> m_stream;
  kit::Subscription m_subscription;
};
