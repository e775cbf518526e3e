#pragma once

#include "kit/provider.h"
#include "kit/router.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The one router of the application, built on first read with the route table, the guard as its
// redirect, the "Page not found" page and a refresh whenever the session or the selected school
// changes. Starts at "/" (the splash page).
extern const kit::Provider<kit::AppRouter> appRouterProvider;

// Builds a router over `routes` wired to `container` exactly as appRouterProvider does; tests hand
// it tables of their own pages.
std::shared_ptr<kit::AppRouter> createAppRouter(kit::ProviderContainer& container, std::vector<kit::Route> routes);

// The top-level route table in match order: every page that exists, with its transition and how it is
// built from the location. A location outside it shows "Page not found". The table belongs to the
// composition root (app/root/app_routes.cpp), the only code that knows every feature: it hands its
// builder in when the library loads, and until then the table is empty.
using AppRouteTable = std::vector<kit::Route> (*)();
void setAppRouteTable(AppRouteTable build);
std::vector<kit::Route> buildAppRoutes();

// Whether the route table has a page (or an alias) for the location's path; the drawer hides leaves
// that have none.
bool hasAppRoute(const QString& location);

// A route row shown with the slide transition (the default) or the fade transition.
kit::Route slidePage(QString path, QString name, kit::PageBuilder builder, std::vector<kit::Route> children = {});
kit::Route fadePage(QString path, QString name, kit::PageBuilder builder, std::vector<kit::Route> children = {});

// Where the school selection continues once a school is chosen: the query "return", else a text
// navigation object, else "/login".
QString schoolSelectReturnLocation(const kit::RouterState& state);

// The redirect the router asks before every navigation: the route guard over the session and the
// selected school.
std::optional<QString> appRedirect(kit::ProviderContainer& container, const kit::RouterState& state);

// The page shown for a location no route matches (or a redirect chain that does not end); the
// texts stay in English on purpose, it is a fault page.
QWidget* buildPageNotFound(kit::ProviderContainer& container, const kit::RouterState& state);

// Fires whenever the session or the selected school changes; the router re-checks its location then.
class RouterRefreshNotifier : public QObject {
  Q_OBJECT
 public:
  explicit RouterRefreshNotifier(kit::ProviderContainer& container, QObject* parent = nullptr);

 signals:
  void refreshRequested();
};
