#pragma once

#include "shared/widgets/layout_tools.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

namespace engine {
class WebView;
}
enum class RemoteAction;
class AppText;
class BiText;
class YtPageServer;

// What the full-screen online players share: they lie over the whole window, play from a loopback
// page server that closes with them, and take the remote's keys while shown (a view opened later
// takes them first).
class FullscreenPlayerFrame : public QWidget {
  Q_OBJECT
 public:
  ~FullscreenPlayerFrame() override;

  // Null until the player is built, and on a host without web views.
  engine::WebView* webView() const;
  // Leaves the view: the server closes and the remote's keys stop reaching it at once; the view is
  // deleted once the event loop runs.
  void close();
  // One key of the remote; false leaves it to the handler below.
  virtual bool onRemote(RemoteAction action) = 0;

 protected:
  explicit FullscreenPlayerFrame(QWidget* parent);

  // The ring shown while the player cannot be built yet (or the server could not bind: leaving the
  // view is the way out then).
  static QWidget* waitingRing(QWidget* parent);
  // A message in place of the player, light on the black page.
  static AppText* darkMessage(const BiText& text, const QString& name, QWidget* parent);

  std::unique_ptr<YtPageServer> m_server;
  QPointer<engine::WebView> m_webView;

 private:
  bool _remote(RemoteAction action);

  bool m_closed = false;
};

// Builds a `View` (a FullscreenPlayerFrame) on the window of `context` with `args` and lays it over
// the whole window, above everything on it; null without a window.
template <class View, class... Args>
View* openOverWindow(QWidget* context, Args&&... args) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto* view = new View(std::forward<Args>(args)..., window);
  LayoutTools::coverWindow(view, window);
  return view;
}
