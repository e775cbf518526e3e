/*
 * Shows a signed-in donor their total, donation history and supported causes, and makes the
 * documents for one donation again on request. Each time the page is shown, _load asks the server,
 * condenses the answer into m_summary and has _render rebuild the content from it. A failed read
 * leaves m_summary and the screen as they were. Downloads look the donation up in that same
 * summary, so none can start before a first successful load. m_loading and m_downloading keep a
 * second request of the same kind from running beside the first.
 */
#include "features/donation_management/presentation/pages/donor_dashboard_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/donations/donation_firestore_service.h"
#include "core/donations/donor_copy.h"
#include "core/export/erp_export_service.h"
#include "core/functions/cloud_functions_service.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/data/services/donation_certificate_service.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/section_heading.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kDashboardTag = QStringLiteral("DonorDashboardPage");

// Texts a donor typed are shown as they are, never read as markup.
AppText* dashboardPlainText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// The user is read once here, so later loads keep asking for the same donor and NGO. The progress
// line runs from the start, and _render ends it after the first successful load.
DonorDashboardPage::DonorDashboardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_user(container.read(currentUserProvider)) {
  setObjectName(QStringLiteral("DonorDashboardPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  m_progress = column->add(new ProgressLine(AppColors::outlineVariant, DonationLook::statsBanner));
  m_progress->setObjectName(QStringLiteral("donorDashboardLoading"));
  m_progress->setRunning(true);
  m_content = column->add(new QWidget);
  m_content->setObjectName(QStringLiteral("donorDashboardContent"));
  m_contentColumn = new QVBoxLayout(m_content);
  m_contentColumn->setContentsMargins(0, 0, 0, 0);
  m_contentColumn->setSpacing(AppSpace::m);
  column->addStretch();
  QList<QWidget*> actions;
  // The app bar offers the certificate page only where ScreenEntries shows that screen; otherwise
  // the list of actions stays empty.
  if (ScreenEntries::shows("/certificate_download"_screen)) {
    actions << AppBarActions::text(BiText("Download"), [this] { _push("/certificate_download"_screen); });
  }
  AppPageScaffold::fill(this, m_container, BiText("My Donations", "मेरे दान"), column, {.actions = actions});
}

void DonorDashboardPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // No live list reaches a donor's device: coming back to the page asks again.
  if (m_loading) return;
  // Set before the load starts, so being hidden and shown again during a slow request does not
  // send another one.
  m_loading = true;
  kit::detached(_load(QPointer<DonorDashboardPage>(this)), kDashboardTag);
}

// Static with a guarded pointer, because the page may be destroyed while the server answers. The
// uses before the co_await need no check: showEvent passes a live page and a QCoro task starts
// running at once.
QCoro::Task<> DonorDashboardPage::_load(QPointer<DonorDashboardPage> page) {
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  // An unset and an empty NGO id both fall back to kNgoId. The dereference is reached only for a
  // non-empty id, which means the optional holds a value.
  const QString ngoId = page->m_user.ngoId.value_or(QString()).isEmpty() ? DonationFirestoreService::kNgoId
                                                                          : *page->m_user.ngoId;
  // Optional, to tell a failed read from a donor without donations: the first keeps the screen,
  // the second shows the empty message.
  std::optional<QList<DonationRecord>> found;
  try {
    const QVariantMap answer = co_await functions.listMyDonations(ngoId);
    found = donor_copy::donationsOf(answer);
  } catch (const std::exception& e) {
    // The donation screens keep what they show when a read fails.
    AppLogger::warning(QStringLiteral("My donations could not be read: ") + QString::fromUtf8(e.what()), kDashboardTag);
  }
  if (!page) co_return;
  // Cleared before the result is examined, so that after a failed read the next show event can try
  // again.
  page->m_loading = false;
  if (!found) co_return;
  // Stored before _render, which dereferences m_summary without a check.
  page->m_summary = donation_screens::donorSummary(page->m_user, *found);
  page->_render();
}

void DonorDashboardPage::_push(const QString& route) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}

// Needs m_summary to be set. It replaces the content completely, hiding the container while it is
// refilled and showing it again on both ways out.
void DonorDashboardPage::_render() {
  m_progress->setRunning(false);
  m_progress->hide();
  m_content->hide();
  LayoutTools::clearLater(m_content);
  const donation_screens::DonorSummary& summary = *m_summary;
  if (summary.donations.isEmpty()) {
    // With no donations the total, history and causes are left out, and a button to the donation
    // page takes their place.
    m_contentColumn->addSpacing(AppSpace::xl);
    m_contentColumn->addWidget(new AppText(BiText(QStringLiteral("No donations linked to your account yet")),
                                           {.role = AppType::bodyLarge, .color = AppColors::secondaryText,
                                            .align = Qt::AlignHCenter, .name = QStringLiteral("donorDashboardEmpty")}));
    auto* donate = new AppButton(BiText(QStringLiteral("Donate Now")), [this] { _push("/donate"_screen); });
    donate->setObjectName(QStringLiteral("donorDashboardDonate"));
    m_contentColumn->addWidget(donate, 0, Qt::AlignHCenter);
    m_content->show();
    return;
  }

  auto* total = new AppCard({.elevation = AppCard::Elevation::flat,
                             .border = false,
                             .fill = DonationLook::statsBanner,
                             .padding = {AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::l},
                             .name = QStringLiteral("donorDashboardTotal")});
  // The sum is kept in paise and rounded to whole rupees for display, half a rupee going up: 99950
  // paise plus 50 is 100000, shown as ₹1000.
  total->add(new AppText(BiText(QStringLiteral("₹") + QString::number((summary.totalPaise + 50) / 100)),
                         {.role = AppType::display, .color = DonationLook::onStatsBanner,
                          .name = QStringLiteral("donorDashboardTotalAmount")}));
  total->add(new AppText(BiText(QStringLiteral("Total Donations")),
                         {.role = AppType::bodyLarge, .color = DonationLook::onStatsBanner}));
  total->add(new AppText(BiText(QString::number(summary.donations.size()) + QStringLiteral(" donations · ") +
                                QString::number(summary.causes.size()) + QStringLiteral(" causes")),
                         {.role = AppType::caption, .color = DonationLook::onStatsBannerMuted,
                          .name = QStringLiteral("donorDashboardCounts")}));
  m_contentColumn->addWidget(total);

  m_contentColumn->addWidget(new SectionHeading(BiText(QStringLiteral("Donation History"))));
  for (const DonationRecord& d : summary.donations) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                              .padding = {AppSpace::m, AppSpace::s, AppSpace::s, AppSpace::s},
                              .name = QStringLiteral("donorDashboardDonation")});
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    // Title and subtitle go through dashboardPlainText because they can contain what a donor
    // typed; the fixed labels of this page do not need it.
    texts->addWidget(dashboardPlainText(donation_screens::historyTitle(d),
                               {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("donorDashboardDonationTitle")}));
    texts->addWidget(dashboardPlainText(donation_screens::historySubtitle(d),
                               {.role = AppType::caption, .color = AppColors::secondaryText,
                                .name = QStringLiteral("donorDashboardDonationSubtitle")}));
    line->addLayout(texts, 1);
    // The button keeps just the id, and download finds the record in the summary that is current
    // at the time of the tap.
    const QString id = d.id;
    auto* button = new IconButton(AppIcons::download, BiText("Download"), [this, id] { download(id); });
    button->setObjectName(QStringLiteral("donorDashboardDownload"));
    line->addWidget(button, 0, Qt::AlignVCenter);
    card->add(row);
    m_contentColumn->addWidget(card);
  }

  m_contentColumn->addWidget(new SectionHeading(BiText(QStringLiteral("Projects Supported"))));
  auto* chips = new QWidget;
  auto* flow = new FlowLayout(chips, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  // The chips come from the same causes list whose size is counted in the total card, so the
  // number and the chips agree.
  for (DonationCategory cause : summary.causes) {
    flow->addWidget(new AppChip(BiText(DonationCategoryX::label(cause)), {.name = QStringLiteral("donorDashboardCause")}));
  }
  m_contentColumn->addWidget(chips);
  m_content->show();
}

// Returns whether a download was started: false while another one runs, before the first
// successful load, or for an id that is not in the summary.
bool DonorDashboardPage::download(const QString& donationId) {
  if (m_downloading || !m_summary) return false;
  for (const DonationRecord& d : m_summary->donations) {
    if (d.id != donationId) continue;
    m_downloading = true;
    // The record is passed by value, so a reload that replaces m_summary during the download does
    // not affect it.
    kit::detached(_runDownload(QPointer<DonorDashboardPage>(this), d), kDashboardTag);
    return true;
  }
  return false;
}

// Makes both files before sharing the first, so a failed certificate also leaves nothing shared.
// Closing the page does not stop the work, since after the start the page is used only to clear
// the flag.
QCoro::Task<> DonorDashboardPage::_runDownload(QPointer<DonorDashboardPage> page, DonationRecord donation) {
  DonationCertificateService& documents = page->m_container.read(donationCertificateServiceProvider);
  try {
    const QString receipt = co_await documents.generateReceipt(donation);
    const QString certificate = co_await documents.generateThankYouCertificate(donation);
    co_await ErpExportService::shareFile(receipt);
    co_await ErpExportService::shareFile(certificate);
  } catch (const std::exception& e) {
    // A failed download shows nothing; nothing is shared when the receipt could not be made.
    AppLogger::warning(QStringLiteral("Donation documents failed: ") + QString::fromUtf8(e.what()), kDashboardTag);
  }
  // Placed after the handler, so a download that failed frees the buttons just as a finished one
  // does.
  if (page) page->m_downloading = false;
}
