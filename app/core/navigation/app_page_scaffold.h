#pragma once

#include "core/theme/app_tokens.h"
#include "core/l10n/bi_text.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppNavigationDrawer;
class CommonAppBar;
class QTabBar;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// What a page may add to its frame; every field has the value a page gets when it says nothing.
// Written with designated initialisers: {.showDrawer = false, .actions = {AppBarActions::text(...)}}.
struct AppPageScaffoldOptions {
  // Offer the back button, and intercept back requests on routes that are not home routes.
  bool showBackButton = true;
  // Attach the role drawer and show the drawer button (only while someone is signed in).
  bool showDrawer = true;
  // Show the logout button in the app bar (only while someone is signed in).
  bool showLogout = true;
  // Shown inside another shell (the super-administrator console): no app bar and no drawer.
  bool embedded = false;
  QColor backgroundColor = AppColors::color(AppColors::pageBackground);
  // Page-specific app-bar buttons, left of the common ones (see AppBarActions). The frame owns them.
  QList<QWidget*> actions{};
  // Floats over the body's bottom-right corner. The frame owns it.
  QWidget* floatingActionButton = nullptr;
  // Tabs shown under the app bar (dropped with the app bar where there is no chrome). The frame owns it.
  QTabBar* bottom = nullptr;
  // A bar fixed to the bottom of the page. The frame owns it.
  QWidget* bottomNavigationBar = nullptr;
};

// The location of the page `context` belongs to: none when no router is reachable from it, "/" when
// the router shows nothing matched, else the matched location of the innermost route ("/schools/add").
std::optional<QString> resolveAppRouteLocation(const QWidget* context);

// The frame of a page: the common app bar, the role drawer, the background and back handling around
// the page's body. It follows the session of the page's container, the route and the language on its
// own.
//
// A page frames itself in its constructor, with the container it was given:
//   AppPageScaffold::fill(this, container, BiText("Settings", "सेटिंग्स"), body, {.showDrawer = false});
class AppPageScaffold : public QWidget {
  Q_OBJECT
 public:
  using Options = AppPageScaffoldOptions;

  // The frame takes ownership of `body` (which may be null for an empty page) and of the widgets
  // named in `options`.
  AppPageScaffold(kit::ProviderContainer& container, BiText title, QWidget* body, Options options = {},
                  QWidget* parent = nullptr);
  ~AppPageScaffold() override;

  // Builds the frame as the only content of `page` (a zero-margin layout is set on it) and returns it.
  static AppPageScaffold* fill(QWidget* page, kit::ProviderContainer& container, BiText title, QWidget* body,
                               Options options = {});

  // False exactly for "/" and "/login", where pages stand without app bar and drawer.
  static bool shouldUseChrome(const QString& location);
  // The nearest frame around `widget` (itself included), or null.
  static AppPageScaffold* of(const QWidget* widget);

  void setTitle(BiText title);
  QString title() const;
  QWidget* body() const { return m_body; }
  const Options& options() const { return m_options; }

  // The location as last resolved ("/" while no router is reachable).
  QString location() const { return m_location; }
  // Whether app bar and drawer are drawn: a chrome location and not embedded.
  bool hasChrome() const { return m_chrome; }
  // The app bar, or null while there is no chrome.
  CommonAppBar* appBar() const { return m_appBar; }
  // Whether the drawer can be opened (chrome, showDrawer and someone signed in).
  bool hasDrawer() const;

  void openDrawer();
  void closeDrawer();
  bool isDrawerOpen() const;
  // The open drawer, or null. A drawer is built anew each time it opens.
  AppNavigationDrawer* drawer() const;

  // Whether back requests are taken by the frame here rather than left to the default (a pop when the
  // router can pop): showBackButton and not on a home route.
  bool interceptsBack() const;
  // Handles a back request that reached this frame; false when it was left to the default.
  bool handleBackRequest();

  // Resolves location and session again and rebuilds the chrome when they changed. Runs on its own on
  // route, session and window changes; pages never need to call it.
  void refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  class DrawerOverlay;

  void _rebuildChrome();
  // Moves the page's app-bar widgets to the hidden holder while no bar shows them.
  void _parkAppBarParts();
  void _placeOverlays();
  void _watchRouter();
  void _goHomeOfLastUser();

  kit::ProviderContainer& m_container;
  BiText m_title;
  QPointer<QWidget> m_body;
  Options m_options;
  QVBoxLayout* m_layout = nullptr;
  QWidget* m_bodyArea = nullptr;
  // Holds the page's app-bar widgets between bars; always hidden.
  QWidget* m_parking = nullptr;
  CommonAppBar* m_appBar = nullptr;
  DrawerOverlay* m_drawer = nullptr;
  QString m_location = QStringLiteral("/");
  bool m_chrome = false;
  bool m_signedIn = false;
  bool m_built = false;
  // The role home of the user signed in at the last rebuild; empty when nobody was.
  QString m_lastHome;
  QPointer<QObject> m_router;
};
