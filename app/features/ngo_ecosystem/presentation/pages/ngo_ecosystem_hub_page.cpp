/*
 * Turns one fixed table of entries into a column of tappable rows under an intro line. The
 * constructor walks the table once and skips entries whose screen is not shown, so the set of rows
 * is settled when the page is built. A tap looks up the router from the page and pushes the row's
 * route on it.
 */
#include "features/ngo_ecosystem/presentation/pages/ngo_ecosystem_hub_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "features/ngo_ecosystem/presentation/ngo_ecosystem_look.h"
#include "kit/router.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/page_column.h"

const QList<NgoEcosystemHubPage::Entry>& NgoEcosystemHubPage::entries() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid and the constructor can loop over it without a copy.
  static const QList<Entry> all{
      {AppIcons::photoLibrary, BiText("Project Gallery", "प्रोजेक्ट गैलरी"), "/project_gallery"_screen},
      {AppIcons::leaderboard, BiText("Donor Leaderboard", "दाता लीडरबोर्ड"), "/donor_leaderboard"_screen},
      {AppIcons::menuBook, BiText("Impact Stories", "प्रभाव कथाएँ"), "/impact_stories"_screen},
      {AppIcons::favoriteBorder, BiText("Adopt a Project", "प्रोजेक्ट गोद लें"), "/project_adoption"_screen},
      {AppIcons::school, BiText("Scholarship Sponsorship", "छात्रवृत्ति"), "/scholarship"_screen},
      {AppIcons::folderOpen, BiText("Document Center", "दस्तावेज़ केंद्र"), "/documents"_screen},
      {AppIcons::volunteerActivism, BiText("Volunteer", "स्वयंसेवक"), "/volunteers"_screen},
      {AppIcons::event, BiText("Events", "कार्यक्रम"), "/ngo_events"_screen},
      {AppIcons::map, BiText("Map", "मानचित्र"), "/ngo_map"_screen},
      {AppIcons::feedback, BiText("Feedback", "प्रतिक्रिया"), "/feedback"_screen},
      {AppIcons::summary, BiText("Annual Report", "वार्षिक रिपोर्ट"), "/annual_report"_screen},
      {AppIcons::volunteerActivism, BiText("Donate", "दान करें"), "/donate"_screen},
      {AppIcons::adminPanelSettings, BiText("NGO Admin", "एडमिन"), "/ngo_admin"_screen},
  };
  return all;
}

NgoEcosystemHubPage::NgoEcosystemHubPage(kit::ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ngoEcosystemHubPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("hubColumn")});
  auto* intro = new BrandText(BiText("India's Most Transparent NGO + School Digital Ecosystem",
                                     "भारत का सबसे पारदर्शी NGO + स्कूल डिजिटल इकोसिस्टम"),
                              AppType::bodyLarge, QColor::fromRgba(AppColors::onSurface), 3, 1.5);
  intro->setObjectName(QStringLiteral("hubIntro"));
  column->add(intro);
  column->addSpacing(AppSpace::l);
  for (const Entry& entry : entries()) {
    // A skipped entry leaves no gap in m_rows, so an index into rows() need not match one into
    // entries(): with the second entry hidden, rows()[1] is the third.
    if (!ScreenEntries::shows(entry.route)) continue;
    // The tap handler keeps its own copy of this path, which also ends the row's name.
    const QString route = entry.route.location();
    auto* row = column->add(new AppListTile(
        entry.label,
        [this, route] {
          // The router is looked up at the tap, not while the page is being built and may have no
          // place in a window yet. Without a router the tap does nothing.
          if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
        },
        {.icon = entry.icon, .iconColor = NgoLook::mark, .name = QStringLiteral("hub:") + route}));
    m_rows.append(row);
  }
  column->addStretch();
  AppPageScaffold::fill(this, container, BiText("NGO Transparency Hub", "पारदर्शिता केंद्र"), column);
}
