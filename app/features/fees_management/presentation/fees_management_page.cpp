/*
 * Builds the three fee tabs around one pair of values, the school id and the collector's name,
 * which are handed over when a tab is constructed. The constructor fills the frame once. After
 * that a change of user or effective school runs through _refresh, which compares the pair with
 * the stored one and lets _buildTabs swap the tabs inside the same stack, so the frame and its tab
 * bar stay.
 */
#include "features/fees_management/presentation/fees_management_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/navigation/signed_in_home.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/fees_management/presentation/fee_collect_tab.h"
#include "features/fees_management/presentation/fee_reports_tab.h"
#include "features/fees_management/presentation/fee_structure_tab.h"
#include "kit/provider.h"
#include "shared/widgets/admin_tab_frame.h"

#include <QStackedWidget>
#include <QTabBar>

#include <utility>

namespace {

// The school the desk works on and the collector's name; no school for the demo profile.
std::pair<QString, QString> feesDeskOf(kit::ProviderContainer& container) {
  // A session that is not a staff session gives two empty strings.
  if (!isStaffSession(sessionState(container))) return {};
  const AppUser user = container.read(currentUserProvider);
  return {officeSchoolId(container, user),
          user.name};
}

}  // namespace

FeesManagementPage::FeesManagementPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("feesManagementPage"));
  std::tie(m_schoolId, m_collectorName) = feesDeskOf(container);
  m_structure = new FeeStructureTab(container, m_schoolId);
  m_collect = new FeeCollectTab(container, m_schoolId, m_collectorName);
  m_reports = new FeeReportsTab(container, m_schoolId);
  // These three labels stay English in both languages.
  const AdminTabFrame::Parts parts = AdminTabFrame::fill(this, container, BiText("Fees Management", "शुल्क प्रबंधन"),
                                                         {{BiText("Structure"), m_structure},
                                                          {BiText("Collect"), m_collect},
                                                          {BiText("Reports"), m_reports}},
                                                         {.name = QStringLiteral("fees")});
  m_tabs = parts.tabs;
  m_views = parts.views;
  // Registered last, because a refresh works on m_views and the three tab pointers set above.
  container.listen(currentUserProvider, this, [this] { _refresh(); });
  container.listen(effectiveSchoolIdProvider, this, [this] { _refresh(); });
}

void FeesManagementPage::_refresh() {
  const auto [school, name] = feesDeskOf(m_container);
  // Tabs are replaced only when the school or the name differs, so another change to the user
  // keeps them and what is typed in them.
  if (school == m_schoolId && name == m_collectorName) return;
  m_schoolId = school;
  m_collectorName = name;
  _buildTabs();
}

void FeesManagementPage::_buildTabs() {
  // Read before the loop, since removing pages moves the stack's current index.
  const int current = m_views->currentIndex();
  for (QWidget* old : {static_cast<QWidget*>(m_structure), static_cast<QWidget*>(m_collect),
                       static_cast<QWidget*>(m_reports)}) {
    // removeWidget only takes the page out of the stack; deleteLater then frees it once control is
    // back in the event loop.
    m_views->removeWidget(old);
    old->deleteLater();
  }
  m_structure = new FeeStructureTab(m_container, m_schoolId);
  m_collect = new FeeCollectTab(m_container, m_schoolId, m_collectorName);
  m_reports = new FeeReportsTab(m_container, m_schoolId);
  // The same order as in the constructor, so that the saved index means the same tab.
  m_views->addWidget(m_structure);
  m_views->addWidget(m_collect);
  m_views->addWidget(m_reports);
  m_views->setCurrentIndex(current);
}
