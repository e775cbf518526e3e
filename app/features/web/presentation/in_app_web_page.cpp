/*
 * Shows one web address over the program's window, below a title bar and a progress line. The
 * constructor builds the frame and then either loads the marked address in a web view or shows a
 * message saying why it cannot. After the load has been started, _onCreated compares the address
 * with the one remembered from an earlier page and steers the view if they differ. The title bar's
 * button, the mouse's back button and the remote all lead to goBack(), which steps back in the web
 * history first and closes the page only when there is none left.
 */
#include "features/web/presentation/in_app_web_page.h"

#include "core/theme/app_tokens.h"
#include "core/config/deployment_settings.h"
#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "engine/plugins/html_webview.h"
#include "features/web/domain/in_app_web_address.h"
#include "kit/provider.h"
#include "shared/widgets/brand_backdrop.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/progress_line.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One value for the whole run, shared by all pages and empty until the first web view is created.
std::optional<QString>& rememberedAddress() {
  static std::optional<QString> value;
  return value;
}

}  // namespace

InAppWebPage::InAppWebPage(kit::ProviderContainer& container, QString url, BiText title, QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_title(std::move(title)) {
  setAttribute(Qt::WA_StyledBackground);
  setAutoFillBackground(true);
  // Must be set before _onCreated runs, which needs it for the steering script.
  m_siteHost = in_app_web::siteHostOf(container.read(deploymentSettingsProvider).publicWebsite);

  auto* bar = new BrandBackdrop(BackdropStyle::navy, nullptr, this);
  bar->setObjectName(QStringLiteral("inAppWebTitleBar"));
  bar->setFixedHeight(56);
  auto* barLayout = new QHBoxLayout;
  static_cast<QVBoxLayout*>(bar->layout())->addLayout(barLayout);
  barLayout->setContentsMargins(AppSpace::xs, 0, AppSpace::l, 0);
  auto* back = new IconButton(AppIcons::arrowBack, BiText("Back", "वापस"), [this] { goBack(); },
                              {.color = AppColors::onDark,
                               .hover = IconButtonHover::onDark,
                               .iconSize = 24,
                               .boxSize = 48,
                               .fixedSize = true,
                               .focus = Qt::StrongFocus},
                              bar);
  auto* titleLabel = new BrandText(m_title, AppType::title.sized(20).weighted(600).textScaleOnly(),
                                   AppColors::color(AppColors::onDark), 1, 0, bar);
  barLayout->addWidget(back);
  barLayout->addWidget(titleLabel, 1);

  m_progressBar = new ProgressLine(AppColors::darkPage, AppColors::warning, 3, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(m_progressBar);

  const QString appUrl = _appUrl();
  auto* webviews = container.read(appPluginsProvider).find<engine::HtmlWebview>();
  if (!webviews || !in_app_web::isLoadable(appUrl)) {
    const BiText text =
        !webviews
            ? BiText("Web pages cannot be shown on this computer.", "इस कंप्यूटर पर वेब पेज नहीं दिखाए जा सकते।")
            : BiText("This address cannot be opened here.", "यह पता यहाँ नहीं खोला जा सकता।");
    auto* message = new PageMessage(text, this);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message, 1);
    AppLogger::warning(webviews ? QStringLiteral("Refused to open ") + appUrl : QStringLiteral("No web view"),
                       QStringLiteral("InAppWebPage"));
    // A full value hides the line, as nothing will load. m_webView is not set on this path, so
    // going back closes the page at once.
    _setProgress(1);
  } else {
    engine::WebView* view = webviews->createWebView(this);
    layout->addWidget(view, 1);
    // Both signals are connected before loadUrl(), so no early report is missed. 45 percent
    // becomes 0.45.
    connect(view, &engine::WebView::progressChanged, this,
            [this](int percent) { _setProgress(percent / 100.0); });
    // The success flag is ignored: a failed load ends the progress line as well.
    connect(view, &engine::WebView::loadFinished, this, [this](bool) { _setProgress(1); });
    view->loadUrl(QUrl(appUrl));
    // Comes after the first load, since steering is a further step on top of it.
    _onCreated(view);
  }
  _setProgress(m_progress);
  // The destructor pops an equal handler, so the controller does not keep one for a page that is
  // gone.
  RemoteController::instance().push(RemoteHandler::of(this, &InAppWebPage::_onRemote));
}

InAppWebPage::~InAppWebPage() {
  RemoteController::instance().pop(RemoteHandler::of(this, &InAppWebPage::_onRemote));
}

std::optional<QString> InAppWebPage::rememberedAppUrl() {
  return rememberedAddress();
}

QString InAppWebPage::_appUrl() const {
  return in_app_web::appUrl(m_url);
}

void InAppWebPage::_onCreated(engine::WebView* view) {
  m_webView = view;
  const QString appUrl = _appUrl();
  const in_app_web::Steering steering = in_app_web::steeringFor(rememberedAddress(), appUrl, m_siteHost);
  if (steering.kind == in_app_web::Steering::Kind::load) {
    view->loadUrl(QUrl(appUrl));
  } else if (steering.kind == in_app_web::Steering::Kind::script) {
    view->runJavaScript(steering.script);
  }
  if (steering.kind != in_app_web::Steering::Kind::none) _setProgress(1);
  // Stored even when no steering was needed, as the next page compares itself with it. A refused
  // address never gets here and leaves the old value in place.
  rememberedAddress() = appUrl;
}

void InAppWebPage::_setProgress(qreal progress) {
  // Values outside 0 to 1 are cut to the nearest end; the line is visible only below 1.
  m_progress = std::clamp(progress, 0.0, 1.0);
  m_progressBar->setFraction(m_progress);
  m_progressBar->setVisible(m_progress < 1);
}

bool InAppWebPage::isProgressBarShown() const {
  // isVisible() would also be false while the page itself is not on screen; isHidden() tells only
  // whether the line was hidden.
  return !m_progressBar->isHidden();
}

// True means the page should close; false means the web history has used up the step.
bool InAppWebPage::_onBack() {
  if (m_webView && m_webView->canGoBack()) {
    m_webView->goBack();
    return false;
  }
  return true;
}

void InAppWebPage::goBack() {
  // _onBack() calls into the web view. Should the page be destroyed during that call, the guard
  // turns null and the members are left alone.
  QPointer<InAppWebPage> self(this);
  if (_onBack() && self) {
    // The page disappears now, though its deletion waits for the event loop. Being hidden, it also
    // turns down further remote actions in _onRemote().
    hide();
    deleteLater();
  }
}

bool InAppWebPage::_onRemote(RemoteAction action) {
  // False reports the action as not handled here.
  if (action != RemoteAction::back || !isVisible()) return false;
  goBack();
  return true;
}

void InAppWebPage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    goBack();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

// Gives null when there is no window to cover. The window becomes the page's parent and owns it,
// but goBack() may delete the page earlier, so a caller must not count on the pointer staying
// valid.
InAppWebPage* openInAppWeb(kit::ProviderContainer& container, QWidget* context, const QString& url, const BiText& title) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto* page = new InAppWebPage(container, url, title, window);
  LayoutTools::coverWindow(page, window);
  return page;
}
