/*
 * Assembles the app's router from the route table, the redirect rule, the page for unknown
 * locations and a notifier that asks for a refresh. The redirect reads the session and the chosen
 * school from the provider container and asks RouteGuard first; a screen's own sendOn has a say
 * only when the guard lets the location pass. The routes and callbacks refer to the container
 * without owning it, so it must outlive the router.
 */
#include "core/routing/presentation/app_router.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/resume/resume_gate.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "core/navigation/app_chrome_host.h"
#include "core/navigation/common_logout_button.h"
#include "core/navigation/signed_in_home.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/route_guard.h"
#include "core/routing/route_path.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "shared/widgets/app_button.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Shared by slidePage and fadePage, which differ only in the transition they pass.
kit::Route page(QString path, QString name, kit::PageBuilder builder, std::vector<kit::Route> children,
                kit::Transition transition) {
  return kit::Route{.path = std::move(path),
                    .name = std::move(name),
                    .builder = std::move(builder),
                    .transition = transition,
                    .routes = std::move(children)};
}

SelectedSchoolState selectedSchoolState(kit::ProviderContainer& container) {
  const auto& value = container.read(selectedSchoolProvider).state();
  // Loading is kept apart from none, so the guard can tell a school that is still being read from
  // one that was never chosen.
  if (value.isLoading()) return SelectedSchoolState::loading();
  // Two levels can be missing: the pointer when there is no value, and the optional behind it when
  // no school is chosen. Both are tested before the id is read.
  const std::optional<School>* school = value.value();
  if (school && *school) return SelectedSchoolState::selected((*school)->id);
  return SelectedSchoolState::none();  // no school, or a failed load: both mean none chosen
}

// A large glyph of the icon font.
class IconGlyph : public QWidget {
 public:
  IconGlyph(AppIcon icon, int size, QColor color, QWidget* parent = nullptr)
      : QWidget(parent), m_icon(icon), m_size(size), m_color(color) {
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    m_icon.paint(p, rect(), m_size, m_color);
  }

 private:
  AppIcon m_icon;
  int m_size;
  QColor m_color;
};

// Every routed page is shown inside the chrome host, which gives it the common back handling.
void wrapPages(kit::ProviderContainer& container, std::vector<kit::Route>& routes) {
  for (kit::Route& r : routes) {
    // A route without a builder has no page to wrap, but its children are still visited below.
    if (r.builder) {
      // The old builder is moved into the closure that takes its place. A builder that returns
      // null stays null instead of becoming an empty host.
      r.builder = [build = std::move(r.builder), &container](const kit::RouterState& state) -> QWidget* {
        QWidget* pageWidget = build(state);
        return pageWidget ? new AppChromeHost(container, pageWidget) : nullptr;
      };
    }
    wrapPages(container, r.routes);
  }
}

}  // namespace

kit::Route slidePage(QString path, QString name, kit::PageBuilder builder, std::vector<kit::Route> children) {
  return page(std::move(path), std::move(name), std::move(builder), std::move(children),
              kit::Transition::slide());
}

kit::Route fadePage(QString path, QString name, kit::PageBuilder builder, std::vector<kit::Route> children) {
  return page(std::move(path), std::move(name), std::move(builder), std::move(children),
              kit::Transition::fade());
}

// Returns the location to go to instead, or nullopt to stay on the requested one.
std::optional<QString> appRedirect(kit::ProviderContainer& container, const kit::RouterState& state) {
  const AuthSessionState& session = container.read(authSessionProvider).state();
  const std::optional<UserRole> role =
      session.user ? std::optional<UserRole>(session.user->role) : std::nullopt;
  // Read here, decided on by the smart board (it offers the classroom resume page once per run): the
  // guard's answer depends on neither.
  (void)container.read(snapshotStorageServiceProvider).hasAnySnapshot();
  (void)container.read(resumeGateSeenProvider).state();
  const bool mustChangePassword = session.user && session.user->mustChangePassword;
  std::optional<QString> guarded = RouteGuard::redirect(session.phase, role, selectedSchoolState(container),
                                                       state.path, mustChangePassword);
  if (guarded) return guarded;
  // Reached only after the guard has raised no objection, so a screen's forwarding cannot override
  // the guard's rules. The first screen with this path and a sendOn decides, even when its answer
  // is to stay.
  for (const AppScreen& screen : AppScreens::all()) {
    if (screen.path == state.path && screen.sendOn) return screen.sendOn(state);
  }
  return std::nullopt;
}

// Shows the failed location and up to two ways out: Go Home, unless home is this very location,
// and a logout button when a user is signed in.
QWidget* buildPageNotFound(kit::ProviderContainer& container, const kit::RouterState& state) {
  auto* pageWidget = new QWidget;
  pageWidget->setObjectName(QStringLiteral("pageNotFound"));
  pageWidget->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(pageWidget);
  layout->setSpacing(16);
  layout->addStretch(1);

  auto* icon = new IconGlyph(AppIcons::error, 80, QColor::fromRgba(AppColors::danger), pageWidget);
  layout->addWidget(icon, 0, Qt::AlignHCenter);

  auto* title = new QLabel(QStringLiteral("Page not found"), pageWidget);
  title->setFont(AppFonts::font(24, 400));
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);

  // Shown as plain text, so markup inside a location is not interpreted, and wrapped, so a long
  // one does not stretch the page.
  auto* where = new QLabel(state.uri, pageWidget);
  where->setObjectName(QStringLiteral("failedLocation"));
  where->setAlignment(Qt::AlignCenter);
  where->setTextFormat(Qt::PlainText);
  where->setWordWrap(true);
  layout->addWidget(where);

  // Becomes null when the page is destroyed, which the button's callback checks before it
  // navigates.
  QPointer<QWidget> guard(pageWidget);
  kit::ProviderContainer* c = &container;
  // A home that is itself the missing page (a role whose home is not built yet) would loop back here,
  // and the saved session would bring the user back at every start: signing out is then the way out.
  const AuthSessionState& session = container.read(authSessionProvider).state();
  const std::optional<QString> home = signedInHome(&session);
  const std::optional<QString> failedPath = RoutePath::normalise(state.uri);
  // Both sides are normalised, so a query does not hide that they are the same place: with
  // "/teacher" as home, a failed "/teacher?tab=2" gets no Go Home button. The button does appear
  // when there is no home or when the failed location cannot be normalised.
  if (!home || !failedPath || RoutePath::normalise(*home) != failedPath) {
    auto* goHome = new AppButton(
        BiText(QStringLiteral("Go Home")),
        [guard, c] {
          if (guard) goToSignedInHome(guard, *c, {.signedOut = QStringLiteral("/login")});
        },
        {.icon = AppIcons::home}, pageWidget);
    goHome->setObjectName(QStringLiteral("goHomeButton"));
    layout->addWidget(goHome, 0, Qt::AlignHCenter);
  }
  if (session.user) {
    auto* logout = new CommonLogoutButton(container, pageWidget);
    logout->setObjectName(QStringLiteral("pageNotFoundLogout"));
    logout->setSurface(CommonLogoutButton::Surface::light);
    layout->addWidget(logout, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);
  return pageWidget;
}

RouterRefreshNotifier::RouterRefreshNotifier(kit::ProviderContainer& container, QObject* parent)
    : QObject(parent) {
  // The redirect's answer depends on both the session and the school, so a change in either asks
  // for a refresh even when nobody navigates.
  container.listen(authSessionProvider, this, [this] { emit refreshRequested(); });
  container.listen(selectedSchoolProvider, this, [this] { emit refreshRequested(); });
}

std::shared_ptr<kit::AppRouter> createAppRouter(kit::ProviderContainer& container,
                                                std::vector<kit::Route> routes) {
  kit::ProviderContainer* c = &container;
  kit::RouterConfig config;
  // Has to run before the routes are moved into the config. It covers the table only; the page
  // from errorBuilder gets no chrome host.
  wrapPages(container, routes);
  config.routes = std::move(routes);
  config.redirect = [c](const kit::RouterState& state) { return appRedirect(*c, state); };
  config.errorBuilder = [c](const kit::RouterState& state) { return buildPageNotFound(*c, state); };
  // Bounds a chain of redirects, so two rules that point at each other cannot go round forever.
  config.redirectLimit = 5;
  // The refresh notifier must exist before the first navigation, so build it apart and hand it over.
  auto* refresh = new RouterRefreshNotifier(container);
  auto router = std::make_shared<kit::AppRouter>(std::move(config));
  // The notifier was created without a parent; from here on the router owns it and deletes it with
  // itself.
  refresh->setParent(router.get());
  router->refreshOn(refresh, &RouterRefreshNotifier::refreshRequested);
  return router;
}

std::vector<kit::Route> buildAppRoutes(kit::ProviderContainer& container) {
  return AppScreens::routes(container);
}

bool hasAppRoute(const QString& location) {
  return AppScreens::isBuilt(location);
}

// The same container supplies the route table and the router, so pages and redirects see the same
// session and school.
const kit::Provider<kit::AppRouter> appRouterProvider{
    "appRouterProvider", [](kit::Ref& ref) { return createAppRouter(ref.container(), buildAppRoutes(ref.container())); }};
