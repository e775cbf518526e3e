/*
 * Lays out scan-to-donate cards in three groups: general, built-in schools and campaigns. The
 * first two are fixed and built in the constructor, while the campaign cards are rebuilt from a
 * live stream. Every card comes from _card, which takes two separate targets: the payload is what
 * the code contains, and the route is what the button opens inside the app. Both should name the
 * same school or campaign when a card is added or changed.
 */
#include "features/donation_management/presentation/pages/donation_qr_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/data/services/donation_certificate_service.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/section_heading.h"

#include <QUrl>
#include <QVBoxLayout>

// Built on the first call and kept for the life of the program, so the returned reference and its
// text pointers stay valid.
const QList<DonationQrPage::SchoolEntry>& DonationQrPage::builtInSchools() {
  static const QList<SchoolEntry> schools{{"school_001", "Govt. Sr. Sec. School Morvashi"},
                                          {"school_002", "Govt. Middle School Sindola"},
                                          {"school_003", "Govt. Primary School Kavrali"}};
  return schools;
}

DonationQrPage::DonationQrPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("DonationQrPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  const QString donate = "/donate"_screen;
  // With neither a campaign nor a school given, the payload stands for a general donation, and the
  // route likewise has no query.
  column->add(_card(BiText("General Donation", "सामान्य दान"),
                    DonationCertificateService::donationQrPayload(std::nullopt, std::nullopt), donate));
  column->add(new SectionHeading(BiText("School Specific")));
  for (const SchoolEntry& s : builtInSchools()) {
    const QString id = QString::fromLatin1(s.id);
    // The id is percent-encoded because it becomes part of a query: school_001 passes unchanged,
    // while a character such as & would otherwise end the value early.
    column->add(_card(BiText(QString::fromUtf8(s.name)), DonationCertificateService::donationQrPayload(std::nullopt, id),
                      "/donate"_screen.withSuffix(QStringLiteral("?schoolId=") + QString::fromUtf8(QUrl::toPercentEncoding(id)))));
  }
  column->add(new SectionHeading(BiText("Campaign Specific")));
  auto* campaigns = new QWidget;
  m_campaignList = new QVBoxLayout(campaigns);
  m_campaignList->setContentsMargins(0, 0, 0, 0);
  m_campaignList->setSpacing(AppSpace::m);
  column->add(campaigns);
  column->addStretch();
  AppPageScaffold::fill(this, m_container, BiText("Donation QR Codes", "दान QR"), column);

  // Comes after m_campaignList is set up, since a delivery writes into it. Until the first one
  // arrives, nothing stands under the campaign heading.
  m_campaignStream = m_container.read(donationFirestoreServiceProvider).watchCampaigns();
  m_campaignStream.listen(this, [this](const DonationFeed<DonationCampaign>& feed) { _showCampaigns(feed); });
}

// Shows the payload as small text below the code too, so it can be read without scanning. The
// caller has to place the returned card in a layout.
QWidget* DonationQrPage::_card(const BiText& title, const QString& payload, const QString& route) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::m, AppSpace::m, AppSpace::m},
                            .name = QStringLiteral("donationQrCard")});
  card->add(new AppText(title, {.role = AppType::title, .align = Qt::AlignHCenter | Qt::AlignVCenter,
                                        .name = QStringLiteral("donationQrTitle")}));
  auto* qr = new QrCodeView(DonationLook::cardQrSide);
  qr->setObjectName(QStringLiteral("donationQrCode"));
  qr->setPayload(payload);
  card->add(qr, 0, Qt::AlignHCenter);
  card->add(new AppText(BiText(payload), {.role = AppType::caption.sized(10),
                                          .color = AppColors::secondaryText,
                                          .align = Qt::AlignHCenter | Qt::AlignVCenter,
                                          .name = QStringLiteral("donationQrPayload")}));
  // The route is captured by value, because the parameter is gone by the time the button is
  // tapped.
  auto* open = new AppButton(BiText("Open Donation Page"), [this, route] { _open(route); },
                             {.variant = AppButtonVariant::outlined});
  open->setObjectName(QStringLiteral("donationQrOpen"));
  card->add(open, 0, Qt::AlignHCenter);
  return card;
}

void DonationQrPage::_showCampaigns(const DonationFeed<DonationCampaign>& feed) {
  // A failed read keeps what is shown.
  if (feed.error) return;
  // Clears the campaign container only; the general and school cards lie outside it and are not
  // rebuilt.
  LayoutTools::clearLater(m_campaignList->parentWidget());
  if (feed.items.isEmpty()) {
    m_campaignList->addWidget(new AppText(BiText("Create campaigns in Campaign Management"),
                                          {.color = AppColors::secondaryText, .name = QStringLiteral("donationQrNoCampaigns")}));
    return;
  }
  for (const DonationCampaign& c : feed.items) {
    // A payload stored with the campaign takes precedence; one is built from the NGO and campaign
    // ids when none is stored.
    const QString payload = c.qrPayload.value_or(DonationCampaign::buildQrPayload(c.ngoId, c.id));
    // The route is built from the campaign id even when the payload was stored: an id of a&b gives
    // ?campaignId=a%26b.
    m_campaignList->addWidget(
        _card(BiText(c.title + QStringLiteral(" / ") + c.titleHi), payload,
              "/donate"_screen.withSuffix(QStringLiteral("?campaignId=") + QString::fromUtf8(QUrl::toPercentEncoding(c.id)))));
  }
}

void DonationQrPage::_open(const QString& route) {
  // Without a router for this page the tap does nothing.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}
