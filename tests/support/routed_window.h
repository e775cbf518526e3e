#pragma once

// A page pushed in a router of its own over a plain page at "/" (the app bar shows on a routed location
// only), shown in a window of a given size: for the screen tests that picture one page.
#include "kit/router.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace lumora::test {

class RoutedWindow {
 public:
  ~RoutedWindow() { close(); }

  // Builds the router with `path` made by `build`, shows it at `size` and pushes `path` with `extra`;
  // returns the page shown. `more` are routes the page may push. A window shown before is closed first.
  QWidget* open(const QString& path, std::function<QWidget*(const kit::RouterState&)> build, QSize size,
                const QVariant& extra = {}, std::vector<kit::Route> more = {}) {
    close();
    kit::RouterConfig config;
    config.routes.push_back(
        kit::Route{.path = "/", .builder = [](const kit::RouterState&) { return new QWidget; }});
    config.routes.push_back(kit::Route{.path = path, .builder = std::move(build)});
    for (kit::Route& route : more) config.routes.push_back(std::move(route));
    m_router = std::make_shared<kit::AppRouter>(std::move(config));
    m_router->setAnimationsEnabled(false);
    m_window = showInWindow(m_router->view(), size.width(), size.height());
    m_router->push(path, extra);
    drainEvents();
    return m_router->currentPage();
  }
  void close() {
    m_window.reset();
    m_router.reset();
    drainEvents();
  }
  QWidget* window() const { return m_window.get(); }
  kit::AppRouter* router() const { return m_router.get(); }

 private:
  std::shared_ptr<kit::AppRouter> m_router;
  std::unique_ptr<QWidget> m_window;
};

}  // namespace lumora::test
