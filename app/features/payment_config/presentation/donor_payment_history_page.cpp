#include "features/payment_config/presentation/donor_payment_history_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/donations/donation_firestore_service.h"
#include "core/donations/donor_copy.h"
#include "core/export/erp_export_service.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/payment_config/data/payment_verification_service.h"
#include "features/payment_config/presentation/payment_pages.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kDonorPaymentsTag = QStringLiteral("DonorPaymentHistoryPage");
// The receipts' organisation when the NGO's record names none.
const QString kFallbackOrganisation = QStringLiteral("Dornavi Trust");

// A tab's scrolling column with one list box in it.
QVBoxLayout* donorTabColumn(QWidget* tab, QWidget*& listBox) {
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  listBox = column->add(new QWidget);
  column->addStretch(1);
  layout->addWidget(column);
  return PaymentPages::listIn(listBox);
}

AppText* donorEmptyLine(const BiText& text, const QString& name) {
  return PaymentPages::plainText(text, {.role = AppType::body, .color = AppColors::secondaryText,
                                        .align = Qt::AlignHCenter, .name = name});
}

}  // namespace

// ---- Donations

DonorDonationsTab::DonorDonationsTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("donorDonationsTab"));
  m_list = donorTabColumn(this, m_listBox);
  setDonations({});
}

QList<DonationRecord> DonorDonationsTab::listed(const QList<DonationRecord>& donations) {
  QList<DonationRecord> out;
  for (const DonationRecord& d : donations) {
    if (!d.showPublicly) continue;
    if (d.donorName.isEmpty() && d.donorEmail.isEmpty()) continue;
    out << d;
  }
  return out;
}

QString DonorDonationsTab::titleLine(const DonationRecord& d) {
  return QStringLiteral("₹") + PaymentPages::wholeRupees(d.amount) + QStringLiteral(" — ") + d.donorName;
}

QString DonorDonationsTab::subtitleLine(const DonationRecord& d) {
  return DonationCategoryX::label(d.category) + QStringLiteral(" | ") + PaymentMethodX::label(d.paymentMethod) +
         QStringLiteral("\nReceipt: ") + d.receiptNumber;
}

void DonorDonationsTab::setDonations(const QList<DonationRecord>& donations) {
  m_shown = listed(donations);
  m_listBox->hide();
  LayoutTools::clearLater(m_listBox);
  if (m_shown.isEmpty()) {
    m_list->addWidget(donorEmptyLine(BiText("No donations yet.", "अभी कोई दान नहीं।"), QStringLiteral("donorDonationsEmpty")));
  }
  for (const DonationRecord& d : m_shown) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("donorDonationCard")});
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    row->addWidget(new AppIconView(AppIcons::favorite, {.size = 28, .color = AppColors::danger}), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    texts->addWidget(PaymentPages::plainText(BiText(titleLine(d)), {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("donorDonationTitle")}));
    texts->addWidget(PaymentPages::plainText(BiText(subtitleLine(d)), {.role = AppType::caption, .color = AppColors::secondaryText,
                                                 .name = QStringLiteral("donorDonationSubtitle")}));
    row->addLayout(texts, 1);
    card->column()->addLayout(row);
    m_list->addWidget(card);
  }
  m_listBox->show();
}

// ---- Receipts

DonorReceiptsTab::DonorReceiptsTab(kit::ProviderContainer& container, AppUser user, QWidget* parent)
    : QWidget(parent), m_container(container), m_user(std::move(user)), m_organisation(kFallbackOrganisation) {
  setObjectName(QStringLiteral("donorReceiptsTab"));
  m_list = donorTabColumn(this, m_listBox);
  _render();
}

void DonorReceiptsTab::start(const QString& ngoId) {
  if (m_user.uid.isEmpty()) return;
  m_stream = m_container.read(paymentConfigFirestoreServiceProvider)
                 .watchTransactions(PaymentTenantType::ngo, ngoId, m_user.uid);
  const QPointer<DonorReceiptsTab> self(this);
  m_subscription = m_stream->listen([self](const PaymentFeed<PaymentTransaction>& feed) {
    if (!self) return;
    self->m_transactions.clear();
    // A failed read shows the empty text; only approved payments have a receipt.
    if (!feed.error) {
      for (const PaymentTransaction& t : feed.items) {
        if (t.status == PaymentVerificationStatus::approved) self->m_transactions << t;
      }
    }
    self->_render();
  });
}

QString DonorReceiptsTab::titleLine(const PaymentTransaction& t) {
  return QStringLiteral("₹") + PaymentPages::wholeRupees(t.amount);
}

QString DonorReceiptsTab::subtitleLine(const PaymentTransaction& t) {
  const QString receipt = t.receiptNumber.value_or(QString());
  return QStringLiteral("Receipt: ") + (receipt.isEmpty() ? t.id : receipt);
}

QStringList DonorReceiptsTab::shownIds() const {
  QStringList ids;
  for (const PaymentTransaction& t : m_transactions) ids << t.id;
  return ids;
}

void DonorReceiptsTab::_render() {
  m_listBox->hide();
  LayoutTools::clearLater(m_listBox);
  if (m_transactions.isEmpty()) {
    m_list->addWidget(donorEmptyLine(BiText("Approved payment receipts appear here.", "स्वीकृत रसीदें यहाँ दिखेंगी।"),
                                QStringLiteral("donorReceiptsEmpty")));
  }
  for (const PaymentTransaction& t : m_transactions) {
    const QString id = t.id;
    m_list->addWidget(new AppListTile(BiText(titleLine(t)), [this, id] { downloadReceipt(id); },
                                      {.icon = AppIcons::receiptLong,
                                       .lines = {BiText(subtitleLine(t))},
                                       .chevron = false,
                                       .trailingIcon = AppIcons::download,
                                       .name = QStringLiteral("donorReceiptTile")}));
  }
  m_listBox->show();
}

bool DonorReceiptsTab::downloadReceipt(const QString& transactionId) {
  if (m_downloading) return false;
  for (const PaymentTransaction& t : m_transactions) {
    if (t.id != transactionId) continue;
    m_downloading = true;
    kit::detached(_runDownload(QPointer<DonorReceiptsTab>(this), t), kDonorPaymentsTag);
    return true;
  }
  return false;
}

QCoro::Task<> DonorReceiptsTab::_runDownload(QPointer<DonorReceiptsTab> tab, PaymentTransaction transaction) {
  const QString organisation = tab->m_organisation;
  const QString purpose = ::tr("NGO Donation", "NGO दान");
  std::optional<QString> error;
  try {
    const QString path = co_await PaymentReceiptService::generate(organisation, purpose, transaction);
    co_await ErpExportService::shareFile(path, QStringLiteral("Donation Receipt"));
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!tab) co_return;
  tab->m_downloading = false;
  if (error) AppSnackBar::show(tab, *error, {.background = AppColors::color(AppColors::danger)});
}

// ---- Certificates

DonorCertificatesTab::DonorCertificatesTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("donorCertificatesTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::l);
  layout->setSpacing(AppSpace::l);
  layout->addStretch(1);
  layout->addWidget(new AppIconView(AppIcons::emojiEvents, {.size = 80, .color = AppAccents::amber}), 0, Qt::AlignHCenter);
  layout->addWidget(new AppText(BiText("Download 80G Certificate", "प्रमाणपत्र डाउनलोड"),
                                {.role = AppType::title, .align = Qt::AlignHCenter, .name = QStringLiteral("donorCertificatesText")}));
  // The download page is the one way to a certificate; without it there is nothing to press.
  if (ScreenEntries::shows("/certificate_download"_screen)) {
    auto* button = new CommonPrimaryButton(BiText(QStringLiteral("Certificate Download")), [this] {
      if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push("/certificate_download"_screen);
    }, {.icon = AppIcons::download});
    button->setObjectName(QStringLiteral("donorCertificatesDownload"));
    layout->addWidget(button, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);
}

// ---- Page

DonorPaymentHistoryPage::DonorPaymentHistoryPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_user(container.read(currentUserProvider)) {
  setObjectName(QStringLiteral("donorPaymentHistoryPage"));
  m_donations = new DonorDonationsTab;
  m_receipts = new DonorReceiptsTab(container, m_user);
  m_certificates = new DonorCertificatesTab;
  const AdminTabFrame::Parts parts = AdminTabFrame::fill(this, container, BiText("Donation History", "दान इतिहास"),
                                                         {{BiText(QStringLiteral("Donations")), m_donations},
                                                          {BiText(QStringLiteral("Receipts")), m_receipts},
                                                          {BiText(QStringLiteral("Certificates")), m_certificates}},
                                                         {.name = QStringLiteral("donorPayments")});
  m_tabs = parts.tabs;
  kit::detached(_start(QPointer<DonorPaymentHistoryPage>(this)), kDonorPaymentsTag);
}

QCoro::Task<> DonorPaymentHistoryPage::_start(QPointer<DonorPaymentHistoryPage> page) {
  const std::optional<QString> own =
      co_await PaymentPages::ngoOf(page->m_container, page->m_user, page->m_user.storedSchoolId().value_or(QString()));
  if (!page) co_return;
  const QString ngoId = own.value_or(DonationFirestoreService::kNgoId);
  page->m_ngoId = ngoId;
  page->m_receipts->start(ngoId);
  // The NGO's donations are closed to a donor's device: the server hands back the donor's own.
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  std::optional<QList<DonationRecord>> mine;
  std::optional<QString> organisation;
  try {
    const QVariantMap answer = co_await functions.listMyDonations(ngoId);
    mine = donor_copy::donationsOf(answer);
    const QString named = answer.value(QStringLiteral("ngoName")).toString();
    if (!named.isEmpty()) organisation = named;
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("The donor's donations could not be read: ") + QString::fromUtf8(e.what()),
                       kDonorPaymentsTag);
  }
  if (!page) co_return;
  page->m_loading = false;
  if (organisation) page->m_receipts->setOrganisation(*organisation);
  if (mine) page->m_donations->setDonations(*mine);
}
