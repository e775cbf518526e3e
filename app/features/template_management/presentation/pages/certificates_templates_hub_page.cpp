/*
 * Lays out a fixed, bilingual list of sections and tiles as a page whose rows push other screens.
 * The constructor reads sections(), drops the tiles ScreenEntries does not show, and gives each
 * remaining tile a row that calls open. open finds the router above the page and sends the tile's
 * kind along as the navigation's extra. A note at the foot follows the role of the current user:
 * the constructor creates it, then listens to currentUserProvider, and _showNote sets its
 * visibility each time.
 */
#include "features/template_management/presentation/pages/certificates_templates_hub_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_tokens.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_heading.h"

#include <QVariant>

// The list is built on the first call and kept for the rest of the program, so the reference and
// the addresses of its tiles stay valid; the constructor holds such addresses while it filters.
const QList<HubSection>& CertificatesTemplatesHubPage::sections() {
  using T = DocumentTemplateType;
  // A tile without a kind, such as the hostel cards or the tools, keeps kind at nullopt, and open
  // then sends an empty extra. The student card tile carries T::studentIdCardFront and so reaches
  // the same screen with that kind.
  static const QList<HubSection> all{
      {BiText("ID Cards", "पहचान पत्र"),
       {
           {AppIcons::badge, BiText("Student ID Card Templates", "छात्र पहचान पत्र टेम्पलेट"),
            "/template_management"_screen, T::studentIdCardFront},
           {AppIcons::badgeOutline, BiText("Teacher ID Card Templates", "शिक्षक पहचान पत्र टेम्पलेट"),
            "/template_management"_screen, T::teacherIdCard},
           {AppIcons::person, BiText("Staff ID Card Templates", "कर्मचारी पहचान पत्र टेम्पलेट"),
            "/template_management"_screen, T::staffIdCard},
           {AppIcons::bed, BiText("Hostel ID Card Templates", "छात्रावास पहचान पत्र टेम्पलेट"),
            "/template_management"_screen},
       }},
      {BiText("Donations", "दान"),
       {
           {AppIcons::receiptLong, BiText("Donation Receipt Templates", "दान रसीद टेम्पलेट"),
            "/template_management"_screen, T::donationReceipt},
           {AppIcons::volunteerActivism, BiText("Donation Certificate Templates", "दान प्रमाणपत्र टेम्पलेट"),
            "/template_management"_screen, T::donationCertificate},
           {AppIcons::favorite, BiText("Appreciation Letter Templates", "आभार पत्र टेम्पलेट"),
            "/template_management"_screen},
       }},
      {BiText("Certificates & Letters", "प्रमाणपत्र एवं पत्र"),
       {
           {AppIcons::document, BiText("Appointment Letter Templates", "नियुक्ति पत्र टेम्पलेट"),
            "/template_management"_screen, T::appointmentLetter},
           {AppIcons::verified, BiText("Bonafide Certificate Templates", "बोनाफाइड प्रमाणपत्र टेम्पलेट"),
            "/template_management"_screen, T::bonafideCertificate},
           {AppIcons::swapHoriz, BiText("Transfer Certificate (TC) Templates", "स्थानांतरण प्रमाणपत्र (TC) टेम्पलेट"),
            "/template_management"_screen, T::transferCertificate},
           {AppIcons::premiumBadge, BiText("Experience Certificate Templates", "अनुभव प्रमाणपत्र टेम्पलेट"),
            "/template_management"_screen, T::experienceCertificate},
       }},
      {BiText("Tools", "उपकरण"),
       {
           {AppIcons::designServices, BiText("Custom Certificate Builder", "कस्टम प्रमाणपत्र बिल्डर"),
            "/template_management"_screen},
           {AppIcons::badgeOutline, BiText("Bulk ID / Certificate Generation", "थोक पहचान पत्र / प्रमाणपत्र"),
            "/bulk_documents"_screen},
           {AppIcons::brandingWatermark,
            BiText("Branding (Logo, Signature, Seal, Watermark)", "ब्रांडिंग (लोगो, हस्ताक्षर, मुहर, वॉटरमार्क)"),
            "/branding"_screen},
       }},
  };
  return all;
}

CertificatesTemplatesHubPage::CertificatesTemplatesHubPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("certificatesTemplatesHubPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .spacing = AppSpace::s,
                                 .name = QStringLiteral("hubColumn")});
  for (const HubSection& section : sections()) {
    // The tiles to show are gathered before anything is added, so that a section with none of them
    // leaves no heading behind.
    QList<const HubTile*> shown;
    for (const HubTile& tile : section.tiles)
      if (ScreenEntries::shows(tile.target)) shown << &tile;
    if (shown.isEmpty()) continue;
    column->add(new SectionHeading(section.heading));
    for (const HubTile* tile : shown) {
      // The row's callback outlives this loop, so it captures a copy of the tile rather than the
      // loop's pointer.
      const HubTile copy = *tile;
      auto* row = column->add(new AppListTile(copy.text, [this, copy] { open(copy); },
                                              {.icon = copy.icon, .name = QStringLiteral("hubTile")}));
      row->setObjectName(QStringLiteral("hubTile"));
    }
  }
  m_ngoNote = column->add(new AppText(BiText(QStringLiteral("NGO templates apply across all linked schools."),
                                             QStringLiteral("NGO टेम्पलेट सभी जुड़े स्कूलों पर लागू होते हैं।")),
                                      {.role = AppType::body, .color = AppColors::secondaryText,
                                       .name = QStringLiteral("hubNgoNote")}));
  column->addStretch(1);
  // The listener covers later changes of the user, and the direct call sets the note for the
  // present one. Both need m_ngoNote, so they come after it is created.
  m_container.listen(currentUserProvider, this, [this] { _showNote(); });
  _showNote();
  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("Certificates & Templates"),
                                                  QStringLiteral("प्रमाणपत्र एवं टेम्पलेट")),
                        column);
}

void CertificatesTemplatesHubPage::_showNote() {
  m_ngoNote->setVisible(m_container.read(currentUserProvider).role == UserRole::ngoAdmin);
}

bool CertificatesTemplatesHubPage::showsNgoNote() const {
  // isHidden tells only whether the note itself was hidden, so the answer is right even before the
  // page is on screen, when isVisible would be false.
  return !m_ngoNote->isHidden();
}

void CertificatesTemplatesHubPage::open(const HubTile& tile) {
  kit::AppRouter* router = kit::AppRouter::of(this);
  // Without a router above the page the tap does nothing.
  if (!router) return;
  router->push(tile.target, tile.kind ? QVariant::fromValue(*tile.kind) : QVariant());
}
