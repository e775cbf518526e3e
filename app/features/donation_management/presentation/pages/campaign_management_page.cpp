/*
 * Shows the campaigns as cards that are rebuilt from each good delivery of the campaign stream.
 * Creating a campaign goes from the dialog's answer to a detached save, with m_creating barring a
 * second save meanwhile; the save code never touches the list, which only _showCampaigns fills.
 * Both the save and the report export may outlast the page, so they hold it through a QPointer,
 * and their failures are logged instead of shown.
 */
#include "features/donation_management/presentation/pages/campaign_management_page.h"

#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/data/services/donation_report_service.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCampaignTag = QStringLiteral("CampaignManagementPage");
constexpr int kCampaignQrSide = 64;
// The position of Create in the dialog's button list, where Cancel is 0; reordering the buttons
// means changing this.
constexpr int kCreateAnswer = 1;

// The card is returned without a parent; it gets one when the caller adds it to the list's layout.
QWidget* campaignCard(const DonationCampaign& campaign) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                            .name = QStringLiteral("campaignCard")});
  card->add(new AppText(BiText(donation_screens::campaignTitle(campaign)),
                        {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("campaignTitle")}));
  // An empty description adds no widget, so it leaves no blank line in the card.
  if (!campaign.description.isEmpty())
    card->add(new AppText(BiText(campaign.description), {.color = AppColors::secondaryText,
                                                         .name = QStringLiteral("campaignDescription")}));
  auto* bar = new ProgressLine(AppColors::outlineVariant, DonationLook::statsBanner, 8);
  bar->setObjectName(QStringLiteral("campaignProgress"));
  bar->setFraction(campaign.progress());
  card->add(bar);
  card->add(new AppText(BiText(donation_screens::campaignProgressLine(campaign)),
                        {.role = AppType::label, .name = QStringLiteral("campaignAmounts")}));
  // The payload is optional; a campaign without one gets no QR row at all.
  if (campaign.qrPayload) {
    auto* qrRow = new QWidget;
    qrRow->setObjectName(QStringLiteral("campaignQrRow"));
    auto* h = new QHBoxLayout(qrRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(AppSpace::m);
    auto* qr = new QrCodeView(kCampaignQrSide);
    qr->setObjectName(QStringLiteral("campaignQr"));
    qr->setPayload(*campaign.qrPayload);
    h->addWidget(qr);
    // The stretch of 1 gives the caption the width that the QR code leaves free.
    h->addWidget(new AppText(BiText("Campaign QR — scan to donate"), {.role = AppType::caption,
                                                                      .color = AppColors::secondaryText}),
                 1);
    card->add(qrRow);
  }
  return card;
}

}  // namespace

// The list and scaffold are built before the stream is listened to, because a delivery writes
// straight into m_list.
CampaignManagementPage::CampaignManagementPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("CampaignManagementPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  auto* list = new QWidget;
  m_list = new QVBoxLayout(list);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::m);
  column->add(list);
  // Takes up the spare height below the list, so that a few cards stay at the top.
  column->addStretch();

  auto* add = AppBarActions::icon(AppIcons::add, [this] { _showCreateDialog(); }, BiText("New Campaign"));
  add->setObjectName(QStringLiteral("campaignAdd"));
  // The export gets a QPointer and not the bare page, since the detached task can still be running
  // when the page is gone.
  auto* exportButton = new AppButton(
      BiText("Export Report"), [this] { kit::detached(_exportReport(QPointer<CampaignManagementPage>(this)), kCampaignTag); },
      {.icon = AppIcons::pictureAsPdf});
  exportButton->setObjectName(QStringLiteral("campaignExport"));
  AppPageScaffold::fill(this, m_container, BiText("Campaigns", "अभियान"), column,
                        {.actions = {add}, .floatingActionButton = exportButton});

  // The stream is kept in a member, so it lives as long as the page that listens to it.
  m_campaignStream = m_container.read(donationFirestoreServiceProvider).watchCampaigns();
  m_campaignStream.listen(this, [this](const DonationFeed<DonationCampaign>& feed) { _showCampaigns(feed); });
}

void CampaignManagementPage::_showCampaigns(const DonationFeed<DonationCampaign>& feed) {
  // A failed read keeps what is shown.
  if (feed.error) return;
  // A delivery carries the whole list, so the old cards, or the hint for an empty list, must go
  // first or the new ones would pile up below them.
  LayoutTools::clearLater(m_list->parentWidget());
  if (feed.items.isEmpty()) {
    m_list->addWidget(new AppText(BiText("No campaigns — tap + to create"),
                                  {.color = AppColors::secondaryText, .name = QStringLiteral("campaignEmpty")}));
    return;
  }
  for (const DonationCampaign& c : feed.items) m_list->addWidget(campaignCard(c));
}

// Builds the form and returns the open dialog without waiting for an answer; the work of Create
// starts in the handler connected below.
AppDialog* CampaignManagementPage::_showCreateDialog() {
  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(AppSpace::s);
  auto* title = new TextField({.label = BiText("Title (English)"), .name = QStringLiteral("campaignTitleField")});
  auto* titleHi = new TextField({.label = BiText("Title (Hindi)"), .name = QStringLiteral("campaignTitleHiField")});
  auto* goal = new TextField({.label = BiText("Goal Amount"), .name = QStringLiteral("campaignGoalField")});
  // Fixed notation without decimals keeps the goal readable: the default format would turn 1000000
  // into 1e+06.
  goal->setText(QString::number(donation_screens::kDefaultCampaignGoal, 'f', 0));
  goal->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* category = new SelectBox({.label = BiText("Category"), .name = QStringLiteral("campaignCategoryField")});
  QList<SelectOption> choices;
  // The category's name is the option's value and its label is the text shown; the answer handler
  // turns the name back into the enum.
  for (DonationCategory c : DonationCategoryX::all())
    choices.append({DonationCategoryX::name(c), BiText(DonationCategoryX::label(c))});
  category->setChoices(choices, DonationCategoryX::name(DonationCategory::education));
  // The casts give the braced list a single element type, which the loop needs to deduce it.
  for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(titleHi), static_cast<QWidget*>(goal),
                     static_cast<QWidget*>(category)})
    v->addWidget(w);

  // Create does not close the dialog by itself, so a failed save can leave the form open;
  // _runCreate closes it after a successful one.
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("New Campaign"),
             .content = content,
             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("campaignCancel")},
                         {.label = BiText("Create"), .tone = DialogTone::primary, .name = QStringLiteral("campaignCreate"),
                          .closes = false}},
             .name = QStringLiteral("newCampaign")});
  // The captured fields sit inside the dialog that sends this signal, so they exist whenever the
  // handler runs. With the page as context, the connection ends when the page is destroyed.
  connect(dialog, &AppDialog::answered, this, [this, dialog, title, titleHi, goal, category](int index) {
    // A second tap while the first save runs would store the campaign twice.
    if (index != kCreateAnswer || m_creating) return;
    // Set before the task starts, so no later tap can slip in between. The flag belongs to the
    // page, so it also holds back a Create from a second dialog opened while the first save runs.
    m_creating = true;
    if (auto* create = dialog->findChild<QPushButton*>(QStringLiteral("campaignCreate"))) create->setEnabled(false);
    const DonationCategory chosen = DonationCategoryX::fromName(category->value().value_or(QString()));
    // The form is read into a plain value here, so the save needs none of the fields and continues
    // even if the dialog is cancelled.
    DonationCampaign campaign = donation_screens::newCampaign(title->text(), titleHi->text(), goal->text(), chosen);
    kit::detached(_runCreate(QPointer<CampaignManagementPage>(this), QPointer<AppDialog>(dialog), std::move(campaign)),
                  kCampaignTag);
  });
  return dialog;
}

// The page and the dialog can each disappear during the save, so both are tested again after the
// await before they are used.
QCoro::Task<> CampaignManagementPage::_runCreate(QPointer<CampaignManagementPage> page, QPointer<AppDialog> dialog,
                                                 DonationCampaign campaign) {
  if (!page) co_return;
  // Fetched while the page is known to exist; after the await only this reference is needed, not
  // the page.
  DonationFirestoreService& store = page->m_container.read(donationFirestoreServiceProvider);
  bool saved = false;
  try {
    co_await store.saveCampaign(std::move(campaign));
    saved = true;
  } catch (const std::exception& e) {
    // The dialog stays open with what was typed.
    AppLogger::debug(QStringLiteral("The campaign was not saved: ") + QString::fromUtf8(e.what()), kCampaignTag);
  }
  // Cleared after success and failure alike, and before the dialog is tested: returning first for
  // a cancelled dialog would leave the page unable to create another campaign.
  if (page) page->m_creating = false;
  if (!dialog) co_return;
  if (saved) {
    dialog->accept();
  } else if (auto* create = dialog->findChild<QPushButton*>(QStringLiteral("campaignCreate"))) {
    // The save failed, so the button is released for another try.
    create->setEnabled(true);
  }
}

// Both services are read before the first await, so the export can finish after the page has
// closed.
QCoro::Task<> CampaignManagementPage::_exportReport(QPointer<CampaignManagementPage> page) {
  if (!page) co_return;
  DonationFirestoreService& store = page->m_container.read(donationFirestoreServiceProvider);
  DonationReportService& reports = page->m_container.read(donationReportServiceProvider);
  try {
    // The figures come fresh from the store and not from the cards on screen. One try block covers
    // the read and the export, so if the read fails no PDF is written.
    DonationStats stats = co_await store.getStats();
    co_await reports.exportMonthlyPdf(QStringLiteral("Campaign Report"), std::move(stats));
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The campaign report was not exported: ") + QString::fromUtf8(e.what()), kCampaignTag);
  }
}
