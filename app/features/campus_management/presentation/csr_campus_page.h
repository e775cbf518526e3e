#pragma once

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
class ProgressLine;
class TextField;

// The companies' CSR allocations to the NGO's school programme ("/csr_campus"): a form that records one and
// a card per project with how much of it has been used.
class CsrCampusPage : public QWidget {
  Q_OBJECT
 public:
  explicit CsrCampusPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~CsrCampusPage() override;

  // "₹120000 / ₹500000 utilized": both amounts cut to whole rupees.
  static QString utilizationText(const CsrProject& project);

  TextField* companyField() const { return m_company; }
  TextField* contactField() const { return m_contact; }
  TextField* projectField() const { return m_project; }
  TextField* amountField() const { return m_amount; }
  CommonPrimaryButton* addButton() const { return m_add; }
  const QList<CsrProject>& shownProjects() const { return m_shown; }
  ProgressLine* bar(int index) const;
  QString messageText() const;

  // Saves the form as a new project of the NGO (nothing without a company name).
  void save();

 private:
  QWidget* _card(const CsrProject& project, int index);

  static QCoro::Task<> _save(QPointer<CsrCampusPage> page, CsrProject project);

  kit::ProviderContainer& m_container;
  TextField* m_company = nullptr;
  TextField* m_contact = nullptr;
  TextField* m_project = nullptr;
  TextField* m_amount = nullptr;
  CommonPrimaryButton* m_add = nullptr;
  std::unique_ptr<CampusBoard> m_board;
  QList<ProgressLine*> m_bars;
  std::optional<kit::BroadcastStream<CampusFeed<CsrProject>>> m_feed;
  QList<CsrProject> m_shown;
};
