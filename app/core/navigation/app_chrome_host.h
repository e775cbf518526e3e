#pragma once

#include <QPointer>
#include <QWidget>

namespace kit {
class ProviderContainer;
}

// Wraps every routed page and gives it back handling of its own, whatever the page's frame says:
// on a home route back is left to the default; elsewhere it pops through the router when it can, else
// sends the user signed in to `container` at that moment to the role home (nothing when nobody is
// signed in). Pages on "/", "/login" or outside any router are left as they are.
class AppChromeHost : public QWidget {
  Q_OBJECT
 public:
  AppChromeHost(kit::ProviderContainer& container, QWidget* page, QWidget* parent = nullptr);

  QWidget* page() const { return m_page; }
  // Whether back requests are taken here on the current location.
  bool interceptsBack() const;
  // Handles a back request that reached the host; false when it was left to the default.
  bool handleBackRequest();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  kit::ProviderContainer& m_container;
  QPointer<QWidget> m_page;
};
