/*
 * Ties a full-screen player's lifetime to the remote and its page server: construction pushes a
 * remote handler, and close() or destruction pops it and closes the server.
 */
#include "features/online_class/presentation/fullscreen_player_frame.h"

#include "core/remote/remote_controller.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/html_webview.h"
#include "features/online_class/data/yt_page_server.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"

FullscreenPlayerFrame::FullscreenPlayerFrame(QWidget* parent) : QWidget(parent) {
  RemoteController::instance().push(RemoteHandler::of(this, &FullscreenPlayerFrame::_remote));
}

// Repeats the clean-up of close() because the parent window can delete the view without close()
// being called.
FullscreenPlayerFrame::~FullscreenPlayerFrame() {
  RemoteController::instance().pop(RemoteHandler::of(this, &FullscreenPlayerFrame::_remote));
  if (m_server) m_server->close();
}

engine::WebView* FullscreenPlayerFrame::webView() const {
  return m_webView;
}

// Deletion is deferred because close() is called from the view's own buttons and remote handler,
// which are still running; m_closed makes a second call do nothing.
void FullscreenPlayerFrame::close() {
  if (m_closed) return;
  m_closed = true;
  RemoteController::instance().pop(RemoteHandler::of(this, &FullscreenPlayerFrame::_remote));
  if (m_server) m_server->close();
  hide();
  deleteLater();
}

bool FullscreenPlayerFrame::_remote(RemoteAction action) {
  return onRemote(action);
}

QWidget* FullscreenPlayerFrame::waitingRing(QWidget* parent) {
  return new CircularProgress(AppColors::color(AppColors::onDark), 48, 4, parent);
}

AppText* FullscreenPlayerFrame::darkMessage(const BiText& text, const QString& name, QWidget* parent) {
  return new AppText(text, {.role = AppType::title, .color = AppColors::onDark, .align = Qt::AlignCenter, .name = name},
                     parent);
}
