/*
 * Covers a window with a black page that plays one YouTube link through a local page server. The
 * constructor takes the video id from the link, starts the server that supplies the player page
 * and points a web view at it; a link without an id gets a message instead. The back button, the
 * remote and the mouse's back button all end in close(), which unregisters from the remote, stops
 * the server and schedules deletion.
 */
#include "features/smart_board/presentation/pages/online_class_manager/fullscreen_youtube.h"

#include "core/config/deployment_settings.h"
#include "core/navigation/app_bar_actions.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "core/theme/video_tokens.h"
#include "engine/plugins/html_webview.h"
#include "features/online_class/data/yt_page_server.h"
#include "features/online_class/domain/yt_player_page.h"
#include "kit/provider.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/layout_tools.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The black of the page and of its bar.
class LinkPlayerSurface final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), AppColors::color(AppColors::videoBlack));
  }
};

}  // namespace

FullscreenYoutube::FullscreenYoutube(kit::ProviderContainer& container, QString link, QWidget* parent)
    : QWidget(parent), m_link(std::move(link)) {
  setObjectName(QStringLiteral("fullscreenYoutube"));
  const DeploymentSettings& site = container.read(deploymentSettingsProvider);
  // Reads m_link, not the link parameter, whose content has already been moved into the member.
  m_videoId = extractYtId(m_link, site);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new LinkPlayerSurface(this);
  bar->setFixedHeight(56);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(AppSpace::xs, 0, AppSpace::l, 0);
  auto* back = new AppBarIconButton(AppIcons::arrowBack, [this] { close(); }, BiText("Back", "पीछे"), bar);
  back->setObjectName(QStringLiteral("linkPlayerBack"));
  barRow->addWidget(back);
  barRow->addWidget(new AppText(BiText("Online Class"), {.role = AppType::title, .color = AppColors::onDark,
                                                        .wrap = false, .name = QStringLiteral("linkPlayerTitle")},
                                bar),
                    1);
  layout->addWidget(bar);
  auto* body = new LinkPlayerSurface(this);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(body, 1);

  if (!m_videoId) {
    m_message = new AppText(BiText("This YouTube link is not valid", "YouTube लिंक सही नहीं है"),
                            {.role = AppType::title, .color = AppColors::onDark, .align = Qt::AlignCenter,
                             .name = QStringLiteral("linkPlayerMessage")},
                            body);
    bodyLayout->addWidget(m_message);
  } else {
    // The lambda owns copies of the id and the origin, so it does not depend on constructor locals
    // when the server calls it later. The port comes from the server as an argument.
    m_server = std::make_unique<YtPageServer>(
        [id = *m_videoId, origin = ytEmbedOrigin(site)](quint16 port) { return ytLinkPlayerHtml(id, port, origin); });
    // The result is kept because pageAddress() returns an empty URL unless the server started.
    m_ready = m_server->start();
    auto* webviews = container.read(appPluginsProvider).find<engine::HtmlWebview>();
    if (m_ready && webviews) {
      engine::WebView* view = webviews->createWebView(body);
      // The view is restricted before loadUrl, so the very first load already falls under the
      // rule.
      view->setObjectName(QStringLiteral("linkPlayerWebView"));
      // The page itself never leaves the loopback origin; the player's frame loads what it needs.
      view->restrictToOrigin(m_server->origin());
      view->loadUrl(pageAddress());
      bodyLayout->addWidget(view);
      m_webView = view;
    } else {
      // Also when the server cannot bind: leaving the page is the way out.
      bodyLayout->addWidget(new CircularProgress(AppColors::color(AppColors::onDark), 48, 4, body), 0,
                            Qt::AlignCenter);
    }
  }
  // Registered whether or not there is a video, so the remote can also leave the message or the
  // spinner. The destructor and close() must pop this same handler.
  RemoteController::instance().push(RemoteHandler::of(this, &FullscreenYoutube::_onRemote));
}

// The parent window can delete the page without close() having run, so the handler and the server
// are released here too. Otherwise the remote would keep a handler for a destroyed page.
FullscreenYoutube::~FullscreenYoutube() {
  RemoteController::instance().pop(RemoteHandler::of(this, &FullscreenYoutube::_onRemote));
  if (m_server) m_server->close();
}

engine::WebView* FullscreenYoutube::webView() const {
  return m_webView;
}

QUrl FullscreenYoutube::pageAddress() const {
  if (!m_ready) return {};
  return QUrl(m_server->origin().toString() + QStringLiteral("/"));
}

void FullscreenYoutube::close() {
  // deleteLater() keeps the object alive until the event loop runs again, so a second back press
  // can still arrive; the flag makes it do nothing.
  if (m_closed) return;
  m_closed = true;
  // Popped now and not left to the destructor, so that remote actions stop reaching the page as
  // soon as it is hidden.
  RemoteController::instance().pop(RemoteHandler::of(this, &FullscreenYoutube::_onRemote));
  if (m_server) m_server->close();
  hide();
  deleteLater();
}

bool FullscreenYoutube::_onRemote(RemoteAction action) {
  // Only back and exitFullscreen close the page; for any other action it reports false and changes
  // nothing.
  if (action != RemoteAction::back && action != RemoteAction::exitFullscreen) return false;
  close();
  return true;
}

void FullscreenYoutube::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    close();
    event->accept();
    return;
  }
  // Other buttons keep the default QWidget handling.
  QWidget::mousePressEvent(event);
}

// Returns null when there is no context widget. The window owns the page as its child, and the
// page deletes itself after close(), so a caller must not keep the plain pointer beyond that.
FullscreenYoutube* openFullscreenYoutube(QWidget* context, kit::ProviderContainer& container, const QString& link) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto* page = new FullscreenYoutube(container, link, window);
  LayoutTools::coverWindow(page, window);
  return page;
}
