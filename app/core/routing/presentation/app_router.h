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

// The route table of every built screen (AppScreens::routes): the screens the features declare,
// joined by the composition root. A location outside it shows "Page not found".
std::vector<kit::Route> buildAppRoutes(kit::ProviderContainer& container);

// Whether a built screen (a page or an alias) answers the location's path.
bool hasAppRoute(const QString& location);

// A route row shown with the slide transition (the default) or the fade transition.
kit::Route slidePage(QString path, QString name, kit::PageBuilder builder, std::vector<kit::Route> children = {});
kit::Route fadePage(QString path, QString name, kit::PageBuilder builder, std::vector<kit::Route> children = {});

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
