#include "features/admin/presentation/admin_nav_config.h"

#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_screens.h"
#include "features/admin/presentation/admin_module_hubs.h"
#include "kit/router_location.h"

namespace {

const QString kDashboardRoute = QStringLiteral("/admin");

std::optional<QString> pathOf(const QString& location) {
  const auto parsed = kit::RouteLocation::parse(location);
  if (!parsed) return std::nullopt;
  return parsed->path();
}

bool atOrBelow(const QString& path, const QString& route) {
  return path == route || path.startsWith(route + QLatin1Char('/'));
}

}  // namespace

QString AdminNavItem::displayTitle() const {
  return ::tr(title, titleHi);
}

const QList<AdminNavItem>& AdminNavConfig::masterModules() {
  static const QList<AdminNavItem> items{
      {"ngo", "NGO Management", "NGO प्रबंधन", AppIcons::business, "/admin/ngo"_screen},
      {"schools", "School Management", "स्कूल प्रबंधन", AppIcons::school, "/admin/schools"_screen},
      {"principal_admins", "Principal Admin Management", "प्रिंसिपल एडमिन प्रबंधन", AppIcons::adminPanelSettings,
       "/admin/principal-admins"_screen},
      {"users", "Users (all schools)", "उपयोगकर्ता (सभी स्कूल)", AppIcons::manageAccounts, "/user_management"_screen},
      {"hostels", "Hostel Management", "हॉस्टल प्रबंधन", AppIcons::homeWork, "/admin/hostels"_screen},
      {"libraries", "Library Management", "पुस्तकालय प्रबंधन", AppIcons::localLibrary, "/admin/libraries"_screen},
      {"finance", "Donations & Finance", "दान और वित्त", AppIcons::payments, "/admin/finance"_screen},
      {"reports", "Reports & Analytics", "रिपोर्ट और विश्लेषण", AppIcons::analytics, "/admin/reports"_screen},
      {"notifications", "Notifications", "सूचनाएँ", AppIcons::notifications, "/admin/notifications"_screen},
      {"settings", "System Settings", "सिस्टम सेटिंग्स", AppIcons::settings, "/admin/settings"_screen},
      {"security", "Backup & Security", "बैकअप और सुरक्षा", AppIcons::shield, "/admin/security"_screen},
  };
  return items;
}

const QList<AdminNavItem>& AdminNavConfig::sidebarItems() {
  static const QList<AdminNavItem> items = [] {
    QList<AdminNavItem> all{{"dashboard", "Dashboard", "डैशबोर्ड", AppIcons::dashboard, "/admin"_screen}};
    all += masterModules();
    return all;
  }();
  return items;
}

std::optional<AdminNavItem> AdminNavConfig::itemForLocation(const QString& location) {
  const std::optional<QString> path = pathOf(location);
  if (!path) return std::nullopt;
  if (*path == kDashboardRoute) return sidebarItems().first();
  const AdminNavItem* best = nullptr;
  for (const AdminNavItem& item : sidebarItems()) {
    if (atOrBelow(*path, item.route) && (!best || item.route.path().size() > best->route.path().size())) best = &item;
  }
  return best ? std::optional<AdminNavItem>(*best) : std::nullopt;
}

bool AdminNavConfig::isSelected(const QString& location, const QString& route) {
  const std::optional<QString> path = pathOf(location);
  if (!path) return false;
  if (route == kDashboardRoute) return *path == kDashboardRoute;
  return atOrBelow(*path, route);
}

bool AdminNavConfig::shows(const ScreenTarget& route) {
  if (!ScreenEntries::shows(route)) return false;
  const std::optional<AdminModuleHub> hub = adminModuleHubAt(route);
  return !hub || hub->showsAnyAction();
}
