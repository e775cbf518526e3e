#pragma once

#include "core/auth/domain/app_user.h"
#include "core/donations/donation_record.h"
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class ProgressLine;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// "/donor_dashboard": a signed-in donor's own donations to the NGO, with their total, the causes they
// support and each donation's receipt and certificate to download again. The donations come from the
// server, which matches them to the account; they are read afresh each time the page is shown.
class DonorDashboardPage : public QWidget {
  Q_OBJECT
 public:
  explicit DonorDashboardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // None until the first answer; the last answer's summary after.
  const std::optional<donation_screens::DonorSummary>& summary() const { return m_summary; }
  bool loading() const { return m_loading; }
  bool downloading() const { return m_downloading; }
  // Makes and shares the receipt and then the certificate of the listed donation; false when it is not
  // listed or a download runs.
  bool download(const QString& donationId);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _render();
  void _push(const QString& route);
  static QCoro::Task<> _load(QPointer<DonorDashboardPage> page);
  static QCoro::Task<> _runDownload(QPointer<DonorDashboardPage> page, DonationRecord donation);

  kit::ProviderContainer& m_container;
  AppUser m_user;
  std::optional<donation_screens::DonorSummary> m_summary;
  bool m_loading = false;
  bool m_downloading = false;
  ProgressLine* m_progress = nullptr;
  QWidget* m_content = nullptr;
  QVBoxLayout* m_contentColumn = nullptr;
};
