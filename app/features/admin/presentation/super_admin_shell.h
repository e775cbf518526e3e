#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class BrandText;
class QAbstractButton;
class QStackedLayout;
class SuperAdminSidebar;

// The frame of every console page: a dark-blue app bar titled with the current section, and the sidebar,
// standing at the left from a window width of 960 and in a drawer behind a menu button below it. Anyone
// but a super or NGO administrator sees only "Access Denied". The routed pages show in `navigator`.
class SuperAdminShell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideWidth = 960;
  static constexpr int kSidebarWidth = 260;

  SuperAdminShell(kit::ProviderContainer& container, QWidget* navigator, QWidget* parent = nullptr);
  ~SuperAdminShell() override;

  bool isAccessDenied() const { return m_denied; }
  bool isWide() const { return m_wide; }
  QString location() const { return m_location; }
  QString title() const;
  // The sidebar shown now: the permanent one, the one in the open drawer, or null.
  SuperAdminSidebar* sidebar() const;
  QAbstractButton* menuButton() const { return m_menuButton; }

  void openDrawer();
  void closeDrawer();
  bool isDrawerOpen() const { return m_drawer != nullptr; }

  // Reads user, location and window width again; runs on its own on every change of them.
  void refresh();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Drawer;

  void _watchRouter();
  void _layoutFor(bool denied, bool wide);

  kit::ProviderContainer& m_container;
  QStackedLayout* m_modes = nullptr;  // the console, or the access-denied page
  QWidget* m_console = nullptr;
  QWidget* m_deniedPage = nullptr;
  QWidget* m_appBar = nullptr;
  BrandText* m_title = nullptr;
  QAbstractButton* m_menuButton = nullptr;
  SuperAdminSidebar* m_sidebar = nullptr;
  QWidget* m_navigator = nullptr;
  Drawer* m_drawer = nullptr;
  QPointer<QObject> m_router;
  QString m_location = QStringLiteral("/admin");
  bool m_denied = false;
  bool m_wide = true;
  bool m_built = false;
};
