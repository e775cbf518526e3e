/*
 * Builds the console's route tree: one shell route holding "/admin", with the sections nested
 * below it by relative path and two aliases that lead older or alternative names to a section. The
 * shell wraps whatever page its navigator shows, while each page comes from a builder that the
 * router calls later. Sections with plain pages share one builder template; the user lists and the
 * library's folder view pass options to their pages.
 */
#include "root/super_admin_routes.h"

#include "core/routing/presentation/app_router.h"
#include "features/admin/presentation/admin_module_hubs.h"
#include "features/admin/presentation/super_admin_dashboard_page.h"
#include "features/admin/presentation/super_admin_global_search_page.h"
#include "features/admin/presentation/super_admin_settings_page.h"
#include "features/admin/presentation/super_admin_shell.h"
#include "features/admin/presentation/user_management_page.h"
#include "features/content_library/presentation/content_library_page.h"
#include "kit/provider.h"

namespace {

// Page needs a default constructor. The new page has no parent, so the caller of the builder has
// to take it over.
template <class Page>
kit::PageBuilder build() {
  return [](const kit::RouterState&) -> QWidget* { return new Page; };
}

// The user list of one role, in the console's form.
std::vector<kit::Route> userList(const QString& path, UserRole role) {
  std::vector<kit::Route> routes;
  // The role is captured by value because the builder runs after this function has returned.
  routes.push_back(slidePage(path, {}, [role](const kit::RouterState&) -> QWidget* {
    return new UserManagementPage({.role = role, .inConsole = true});
  }));
  return routes;
}

}  // namespace

std::vector<kit::Route> buildSuperAdminShellRoutes() {
  // Children in the console's order; none has a name.
  std::vector<kit::Route> children{
      slidePage("ngo", {}, build<NgoManagementHubPage>(), userList("list/admins", UserRole::ngoAdmin)),
      slidePage("schools", {}, build<SchoolManagementHubPage>()),
      slidePage("principal-admins", {}, build<PrincipalAdminHubPage>(),
                userList("list", UserRole::principal)),
      slidePage("hostels", {}, build<HostelManagementHubPage>()),
      slidePage("libraries", {}, build<LibraryManagementHubPage>(),
                {slidePage("manage", {}, [](const kit::RouterState&) -> QWidget* {
                  return new ContentLibraryPage({.embedded = true, .folderOnly = true});
                })}),
      slidePage("finance", {}, build<FinanceHubPage>()),
      slidePage("reports", {}, build<SuperAdminGlobalSearchPage>()),
      slidePage("settings", {}, build<SuperAdminSettingsPage>()),
      slidePage("security", {}, build<SecurityHubPage>()),
      kit::Route::alias("school-admins", "/admin/principal-admins"),
      kit::Route::alias("ngo-admins", "/admin/ngo"),
  };
  std::vector<kit::Route> routes;
  // Paths add up along the nesting: "list/admins" under "ngo" under "/admin" is reached as
  // "/admin/ngo/list/admins". The alias targets are written in full, so renaming a section means
  // changing its alias too.
  routes.push_back(
      kit::Route{.routes = {slidePage("/admin", {}, build<SuperAdminDashboardPage>(), std::move(children))},
                 .shell = [](const kit::RouterState&, QWidget* navigator) -> QWidget* {
                   // The container is looked up when the shell is built, not here, and is
                   // dereferenced unchecked: a current one must exist by then.
                   return new SuperAdminShell(*kit::ProviderContainer::current(), navigator);
                 }});
  return routes;
}
