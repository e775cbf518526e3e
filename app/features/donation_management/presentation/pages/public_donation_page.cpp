/*
 * Takes a donation from a form and hands the donor the documents for it. A link with a bad
 * campaign or school id gets only a message; otherwise the constructor builds the form, then
 * starts the totals and the campaign stream, which fill their own places in it independently.
 * donate() checks the input, turns the fields into a DonationRecord and starts _runDonation, which
 * creates the order, completes the donation and shares the receipt and the certificate.
 * m_linkValid guards the widgets that exist only with the form, and m_processing lets one donation
 * run at a time.
 */
#include "features/donation_management/presentation/pages/public_donation_page.h"

#include "core/auth/domain/app_user.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/export/erp_export_service.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/data/services/donation_certificate_service.h"
#include "features/donation_management/data/services/donation_payment_service.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"
#include "kit/async.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "kit/router_state.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kDonateTag = QStringLiteral("PublicDonationPage");

// Integer division drops the paise rather than rounding: 1234.56 becomes 123456 paise and shows as
// ₹1234. It suits display only, not an amount that is to be paid.
QString wholeRupees(double amount) {
  return QStringLiteral("₹") + QString::number(kit::paiseOf(amount) / 100);
}

// A figure of the totals banner: the value over its caption.
QWidget* statFigure(const QString& value, const QString& caption, const QString& name) {
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(AppSpace::xxs);
  col->addWidget(new AppText(BiText(value), {.role = AppType::title,
                                             .color = DonationLook::onStatsBanner,
                                             .align = Qt::AlignHCenter | Qt::AlignVCenter,
                                             .name = name}));
  col->addWidget(new AppText(BiText(caption), {.role = AppType::caption,
                                               .color = DonationLook::onStatsBannerMuted,
                                               .align = Qt::AlignHCenter | Qt::AlignVCenter}));
  return box;
}

// A missing parameter and an empty one both give no value, so a link ending in "?campaignId="
// opens the general form and is not refused as invalid.
std::optional<QString> queryId(const kit::RouterState& state, const char* key) {
  const QString value = state.queryParameters.value(QString::fromLatin1(key));
  if (value.isEmpty()) return std::nullopt;
  return value;
}

}  // namespace

QWidget* PublicDonationPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  return new PublicDonationPage(container, queryId(state, "campaignId"), queryId(state, "schoolId"));
}

// An id has to be usable as one Firestore document name, which rules out a slash and the names "."
// and ".."; the bar is refused as well. So "relief-24" and "a.b" pass, while "a/b", "a|b" and ".."
// fail.
bool PublicDonationPage::isLinkId(const QString& id) {
  return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('|')) &&
         id != QLatin1String(".") && id != QLatin1String("..");
}

PublicDonationPage::PublicDonationPage(kit::ProviderContainer& container, std::optional<QString> campaignId,
                                       std::optional<QString> schoolId, QWidget* parent)
    : QWidget(parent), m_container(container), m_campaignId(std::move(campaignId)), m_schoolId(std::move(schoolId)) {
  setObjectName(QStringLiteral("PublicDonationPage"));
  // An absent id is fine, but a single bad one refuses the whole page, so a link with a damaged
  // campaign id does not fall back to a general donation.
  m_linkValid = (!m_campaignId || isLinkId(*m_campaignId)) && (!m_schoolId || isLinkId(*m_schoolId));
  QWidget* body = nullptr;
  if (m_linkValid) {
    body = _buildForm();
  } else {
    auto* column = new PageColumn({.width = PageColumn::Width::wide, .centreVertically = true});
    auto* message = column->add(new PageMessage(BiText("Invalid donation link", "अमान्य दान लिंक")));
    message->setObjectName(QStringLiteral("donateInvalidLink"));
    body = column;
  }
  QList<QWidget*> actions;
  if (m_linkValid && ScreenEntries::shows("/donor_wall"_screen)) {
    actions << AppBarActions::text(BiText("Donor Wall"), [this] { _push("/donor_wall"_screen); });
  }
  AppPageScaffold::fill(this, m_container, BiText("Donate", "दान करें"), body, {.actions = actions});
  // Without the form, m_statsLoading, m_statsSlot and m_campaignList were not created, so the two
  // reads below that write to them must not start.
  if (!m_linkValid) return;
  kit::detached(_runStats(QPointer<PublicDonationPage>(this)), kDonateTag);
  m_campaignStream = m_container.read(donationFirestoreServiceProvider).watchCampaigns();
  m_campaignStream.listen(this, [this](const DonationFeed<DonationCampaign>& feed) { _showCampaigns(feed); });
}

// Creates the widgets that the rest of the page writes to or reads from: the totals slot, the
// campaign list, the fields donate() collects and the button _setProcessing switches. It has to
// run before any of those methods uses them.
QWidget* PublicDonationPage::_buildForm() {
  auto* column = new PageColumn({.width = PageColumn::Width::wide});

  auto* stats = new QWidget;
  m_statsSlot = new QVBoxLayout(stats);
  m_statsSlot->setContentsMargins(0, 0, 0, 0);
  // The line holds the place of the totals: _runStats hides it and adds the banner to the same
  // layout, so the banner appears at the top of the form.
  auto* loading = new ProgressLine(AppColors::outlineVariant, DonationLook::statsBanner);
  loading->setRunning(true);
  loading->setObjectName(QStringLiteral("donateStatsLoading"));
  m_statsLoading = loading;
  m_statsSlot->addWidget(loading);
  column->add(stats);

  m_campaigns = new QWidget;
  m_campaigns->setObjectName(QStringLiteral("donateCampaigns"));
  auto* campaigns = new QVBoxLayout(m_campaigns);
  campaigns->setContentsMargins(0, 0, 0, 0);
  campaigns->setSpacing(AppSpace::s);
  campaigns->addWidget(new SectionHeading(BiText("Active Campaigns")));
  auto* list = new QWidget;
  m_campaignList = new QVBoxLayout(list);
  m_campaignList->setContentsMargins(0, 0, 0, 0);
  m_campaignList->setSpacing(AppSpace::s);
  campaigns->addWidget(list);
  m_campaigns->hide();
  column->add(m_campaigns);

  m_name = column->add(new TextField({.label = BiText("Full Name", "पूरा नाम"), .name = QStringLiteral("donateName")}));
  m_email = column->add(new TextField({.label = BiText("Email"), .name = QStringLiteral("donateEmail")}));
  m_mobile = column->add(new TextField({.label = BiText("Mobile"), .name = QStringLiteral("donateMobile")}));
  m_mobile->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  auto* place = new QWidget;
  auto* placeRow = new QHBoxLayout(place);
  placeRow->setContentsMargins(0, 0, 0, 0);
  placeRow->setSpacing(AppSpace::m);
  m_city = new TextField({.label = BiText("City"), .name = QStringLiteral("donateCity")});
  m_state = new TextField({.label = BiText("State"), .name = QStringLiteral("donateState")});
  placeRow->addWidget(m_city, 1);
  placeRow->addWidget(m_state, 1);
  column->add(place);
  m_amount = column->add(new TextField({.label = BiText("Amount (₹)"), .name = QStringLiteral("donateAmount")}));
  // As with the mobile number, the hint only suggests an on-screen keyboard and does not filter
  // what is typed or pasted, so donate() parses the amount itself.
  m_amount->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  m_amount->setText(QStringLiteral("500"));

  QList<SelectOption> categories;
  // Each option pairs the enum's name, which donate() turns back through fromName(), with the
  // label the donor reads. The key must stay what fromName() expects; the label can change freely.
  for (DonationCategory c : DonationCategoryX::all()) {
    categories << SelectOption{DonationCategoryX::name(c),
                               BiText(DonationCategoryX::label(c) + QStringLiteral(" / ") + DonationCategoryX::labelHi(c))};
  }
  m_category = column->add(new SelectBox({.label = BiText("Category"), .name = QStringLiteral("donateCategory")}));
  m_category->setChoices(categories, DonationCategoryX::name(DonationCategory::education));
  QList<SelectOption> methods;
  for (PaymentMethod m : PaymentMethodX::all()) methods << SelectOption{PaymentMethodX::name(m), BiText(PaymentMethodX::label(m))};
  m_method = column->add(new SelectBox({.label = BiText("Payment Method"), .name = QStringLiteral("donateMethod")}));
  m_method->setChoices(methods, PaymentMethodX::name(PaymentMethod::upi));

  auto* switchBox = new QWidget;
  auto* switchCol = new QVBoxLayout(switchBox);
  switchCol->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
  switchCol->setSpacing(AppSpace::xxs);
  auto* switchLine = new QHBoxLayout;
  switchLine->addWidget(new AppText(BiText("Show on Donor Wall publicly"), {.role = AppType::bodyLarge}), 1);
  m_public = new AppSwitch;
  m_public->setObjectName(QStringLiteral("donatePublic"));
  // On from the start, so a donation is marked as public unless the donor turns this off; donate()
  // copies the state into showPublicly.
  m_public->setChecked(true);
  switchLine->addWidget(m_public, 0, Qt::AlignVCenter);
  switchCol->addLayout(switchLine);
  switchCol->addWidget(new AppText(BiText("If turned off, \"Anonymous Donor\" will be shown",
                                          "बंद करने पर \"Anonymous Donor\" दिखेगा"),
                                   {.role = AppType::caption, .color = AppColors::secondaryText}));
  column->add(switchBox);

  m_donate = column->add(new CommonPrimaryButton(BiText("Donate Now", "अभी दान करें"), [this] { donate(); },
                                                 {.labelWhileLoading = true,
                                                  .fullWidth = true,
                                                  .icon = AppIcons::favorite,
                                                  .tone = ButtonTone::success,
                                                  .height = DonationLook::donateButtonHeight}));
  m_donate->setObjectName(QStringLiteral("donateNow"));
  if (ScreenEntries::shows("/certificate_download"_screen)) {
    auto* download = column->add(new AppButton(BiText("Download Receipt / Certificate"),
                                               [this] { _push("/certificate_download"_screen); },
                                               {.fullWidth = true,
                                                .icon = AppIcons::download,
                                                .variant = AppButtonVariant::outlined}));
    download->setObjectName(QStringLiteral("donateDownload"));
  }

  m_qr = new QrCodeView(DonationLook::donateQrSide);
  m_qr->setObjectName(QStringLiteral("donateQr"));
  // The code is made from the ids this page was opened with, both of which may be absent, and not
  // from the fields, so it does not change while the donor types.
  m_qr->setPayload(DonationCertificateService::donationQrPayload(m_campaignId, m_schoolId));
  column->add(m_qr, 0, Qt::AlignHCenter);
  column->add(new AppText(BiText("Scan to Donate", "दान के लिए स्कैन करें"),
                          {.role = AppType::caption, .align = Qt::AlignHCenter | Qt::AlignVCenter}));
  column->addStretch();
  return column;
}

QWidget* PublicDonationPage::_statsBanner(const DonationStats& stats) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .border = false,
                            .fill = DonationLook::statsBanner,
                            .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                            .name = QStringLiteral("donateStats")});
  auto* row = new QWidget;
  auto* figures = new QHBoxLayout(row);
  figures->setContentsMargins(0, 0, 0, 0);
  figures->addWidget(statFigure(wholeRupees(stats.raisedTotal), QStringLiteral("Total"), QStringLiteral("donateRaised")), 1);
  figures->addWidget(statFigure(QString::number(stats.donorTotal), QStringLiteral("Donors"), QStringLiteral("donateDonors")), 1);
  figures->addWidget(statFigure(QString::number(stats.activeCampaignTotal), QStringLiteral("Campaigns"),
                                QStringLiteral("donateCampaignCount")),
                     1);
  figures->addWidget(statFigure(wholeRupees(stats.balance), QStringLiteral("Balance"), QStringLiteral("donateBalance")), 1);
  card->add(row);
  return card;
}

// Meant to run once per page: it adds a banner and does not remove an earlier one, so a second run
// would show two. The coroutine keeps a QPointer because the page may close during the read.
QCoro::Task<> PublicDonationPage::_runStats(QPointer<PublicDonationPage> page) {
  if (!page) co_return;
  DonationFirestoreService& donations = page->m_container.read(donationFirestoreServiceProvider);
  std::optional<DonationStats> stats;
  // The NGO's administrators read the donations themselves; every other donor reads the same totals
  // from the public records, which hold no contact.
  const bool administrator = donation_screens::readsPrivateDonations(page->m_container.read(currentUserProvider));
  // A failure is only logged. stats then stays empty, the progress line is hidden all the same and
  // no banner appears, while the form works on without the totals.
  try {
    if (administrator) {
      stats = co_await donations.getStats();
    } else {
      stats = co_await donations.getPublicStats();
    }
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The donation totals were not read: ") + QString::fromUtf8(e.what()), kDonateTag);
  }
  if (!page) co_return;
  page->m_statsLoading->hide();
  if (stats) page->m_statsSlot->addWidget(page->_statsBanner(*stats));
}

void PublicDonationPage::_showCampaigns(const DonationFeed<DonationCampaign>& feed) {
  // A failed read keeps what is shown.
  if (feed.error) return;
  LayoutTools::clearLater(m_campaignList->parentWidget());
  m_campaigns->setVisible(!feed.items.isEmpty());
  for (const DonationCampaign& c : feed.items) {
    if (!c.isActive) continue;
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                              .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                              .name = QStringLiteral("donateCampaignCard")});
    card->add(new AppText(BiText(c.title + QStringLiteral(" / ") + c.titleHi), {.role = AppType::label}));
    auto* bar = new ProgressLine(AppColors::outlineVariant, AppColors::success, 6);
    bar->setFraction(c.progress());
    card->add(bar);
    card->add(new AppText(BiText(wholeRupees(c.raisedAmount) + QStringLiteral(" / ") + wholeRupees(c.goalAmount)),
                          {.role = AppType::caption, .color = AppColors::secondaryText}));
    m_campaignList->addWidget(card);
  }
}

void PublicDonationPage::_push(const QString& route) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}

// Moves the flag and the button together. Taking the action away stops further presses, and the
// flag stops a call to donate() that does not come through the button. A call with true needs a
// later call with false, or the page accepts no further donation.
void PublicDonationPage::_setProcessing(bool processing) {
  m_processing = processing;
  m_donate->setLoading(processing);
  m_donate->setLabel(processing ? BiText("Processing...") : BiText("Donate Now", "अभी दान करें"));
  if (processing) {
    m_donate->setAction(nullptr);
  } else {
    m_donate->setAction([this] { donate(); });
  }
}

void PublicDonationPage::donate() {
  // Must come first: on an invalid link the fields below were not created, and during a running
  // donation a second order would be started.
  if (!m_linkValid || m_processing) return;
  // The amount is checked in whole paise, with text that gives no amount counted as 0. The limit
  // of 100 is one rupee: "0.99" gives 99 and is refused, "1" gives 100 and passes.
  const qint64 paise = kit::typedPaise(m_amount->text()).value_or(0);
  const QString name = m_name->text();
  if (paise < 100 || name.isEmpty()) {
    AppSnackBar::show(this, QStringLiteral("Enter name and valid amount"), {.durationMs = 4000});
    return;
  }
  DonationRecord donation;
  donation.ngoId = DonationFirestoreService::kNgoId;
  donation.schoolId = m_schoolId;
  donation.campaignId = m_campaignId;
  donation.donorName = name;
  donation.donorEmail = m_email->text();
  donation.donorMobile = m_mobile->text();
  donation.city = m_city->text();
  donation.state = m_state->text();
  // Converted back from the checked paise rather than read from the text again, so the record
  // carries the amount that passed: "500.50" is 50050 paise and then 500.5.
  donation.amount = kit::rupeesOf(paise);
  donation.category = DonationCategoryX::fromName(m_category->value().value_or(QString()));
  donation.purpose.clear();
  donation.paymentMethod = PaymentMethodX::fromName(m_method->value().value_or(QString()));
  donation.status = DonationStatus::completed;
  donation.showPublicly = m_public->isChecked();
  donation.isCsr = false;
  donation.donatedAt = kit::LocalDateTime::now();
  // Set before the coroutine starts, because that runs at once up to its first suspension. If it
  // reached its own _setProcessing(false) within that stretch, setting the flag afterwards would
  // leave the button locked.
  _setProcessing(true);
  kit::detached(_runDonation(QPointer<PublicDonationPage>(this), std::move(donation)), kDonateTag);
}

// Runs order, completion, read-back and documents strictly in turn, each waiting for the one
// before. The record is taken by value so that it lives in the coroutine's frame, independent of
// the page and its fields.
QCoro::Task<> PublicDonationPage::_runDonation(QPointer<PublicDonationPage> page, DonationRecord donation) {
  if (!page) co_return;
  // The services are looked up while the page is known to exist, since m_container is reached
  // through it and it may be gone after any await. The payment goes on even then: only the
  // documents and the messages depend on the page.
  DonationPaymentService& payments = page->m_container.read(donationPaymentServiceProvider);
  DonationFirestoreService& donations = page->m_container.read(donationFirestoreServiceProvider);
  DonationCertificateService& documents = page->m_container.read(donationCertificateServiceProvider);
  QString failure;
  std::optional<PaymentVerifyResult> result;
  try {
    const PaymentOrderResult order = co_await payments.createOrder(
        donation.campaignId, donation.category, donation.paymentMethod, donation.schoolId, donation.amount);
    const std::optional<QString> paymentId =
        order.demo ? std::optional<QString>(QStringLiteral("demo_pay")) : std::nullopt;
    result = co_await payments.completeDonation(donation, order.orderId, paymentId);
    // If the page is closed by now, no documents are made, though the donation has been completed.
    // The page is tested once here, so closing it later does not stop files already under way.
    if (page && result->success && result->receiptNumber) {
      const QString receipt = *result->receiptNumber;
      std::optional<DonationRecord> stored;
      // This try is separate so that a failed read-back leads to the fallback below and not to the
      // outer handler, which would report a completed donation as an error.
      try {
        stored = co_await donations.getByReceiptNumber(receipt);
      } catch (const std::exception& e) {
        // A donor who is not an NGO's administrator may not read the donations back; the documents are
        // then made from the donation as it was completed.
        AppLogger::debug(QStringLiteral("The donation was not read back: ") + QString::fromUtf8(e.what()), kDonateTag);
        // Fills in what donate() could not know: the id, the receipt number, and the code and
        // message derived from the receipt number, NGO, category and amount. The other fields stay
        // as donate() set them.
        DonationRecord completed = donation;
        completed.id = result->donationId.value_or(QString());
        completed.receiptNumber = receipt;
        completed.qrVerificationCode = DonationFirestoreService::generateQrCode(receipt, donation.ngoId);
        completed.impactMessage = DonationFirestoreService::buildImpactMessage(donation.category, donation.amount);
        stored = completed;
      }
      if (stored) {
        const QString receiptFile = co_await documents.generateReceipt(*stored);
        co_await ErpExportService::shareFile(receiptFile, QStringLiteral("Donation Receipt"));
        const QString certificateFile = co_await documents.generateThankYouCertificate(*stored);
        co_await ErpExportService::shareFile(certificateFile, QStringLiteral("Thank You Certificate"));
      }
    }
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  page->_setProcessing(false);
  // The exception comes first because result may already hold a success when a later step threw;
  // testing result first would hide the error.
  if (!failure.isEmpty()) {
    AppSnackBar::show(page, QStringLiteral("Error: ") + failure, {.background = AppColors::color(AppColors::danger)});
  } else if (result && !result->success) {
    AppSnackBar::show(page, result->message, {.background = AppColors::color(AppColors::danger)});
  } else if (result && result->receiptNumber) {
    AppSnackBar::show(page, QStringLiteral("Thank you! Receipt: ") + *result->receiptNumber,
                      {.background = AppColors::color(AppColors::success)});
  }
}
