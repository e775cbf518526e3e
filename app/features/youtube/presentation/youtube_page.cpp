/*
 * Shows the video site in an embedded web view below a bar and a strip of chips, and changes to a
 * fallback page when the view cannot be had or a load fails. Typed texts, chips and the home
 * button go through open, which finds the address, records the text and loads it. The view's
 * signals update the loading, history and full screen flags, and _applyMode turns these into what
 * is visible, so a change of a flag must be followed by that call. Failure is final: m_failed
 * stays set and m_view stays null.
 */
#include "features/youtube/presentation/youtube_page.h"

#include "core/config/deployment_settings.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/common_back_button.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/html_webview.h"
#include "engine/plugins/url_launcher.h"
#include "features/youtube/data/youtube_recent_searches.h"
#include "features/youtube/domain/youtube_address.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/plain_surface.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>

namespace {

// A chip of the strip: a rounded label, with the history symbol for a recent search; a tap opens it.
ChoiceChip* stripChip(BiText label, bool recent, std::function<void()> onTap) {
  auto* chip = new ChoiceChip(std::move(label), {.idle = {.fill = AppColors::surface,
                                                          .text = AppColors::onSurface,
                                                          .border = AppColors::outlineVariant,
                                                          .hoverFill = AppColors::chipFill,
                                                          .icon = AppColors::secondaryText},
                                                 .icon = recent ? std::optional<AppIcon>(AppIcons::history) : std::nullopt,
                                                 .height = 30});
  // The chip is also the connection's context, so the callback and what it captured go away with
  // it.
  QObject::connect(chip, &QAbstractButton::clicked, chip, [onTap = std::move(onTap)] { onTap(); });
  return chip;
}

AppBarIconButton* barButton(AppIcon icon, BiText tooltip, std::function<void()> action, const char* name) {
  auto* button = AppBarActions::icon(icon, std::move(action), std::move(tooltip));
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// The query is one fixed text whichever language the label is shown in, so a topic is searched for
// and recorded the same way in both.
const QList<YouTubePage::Topic> YouTubePage::kTopics{
    {BiText("Class 8 Science", "कक्षा 8 विज्ञान"), QStringLiteral("Class 8 Science")},
    {BiText("Class 10 Maths", "कक्षा 10 गणित"), QStringLiteral("Class 10 Maths")},
    {BiText("English speaking", "अंग्रेज़ी बोलना"), QStringLiteral("English speaking")},
    {BiText("Hindi vyakaran", "हिंदी व्याकरण"), QStringLiteral("Hindi vyakaran")},
    {BiText("Solar system", "सौर मंडल"), QStringLiteral("Solar system")},
    {BiText("Photosynthesis", "प्रकाश संश्लेषण"), QStringLiteral("Photosynthesis")},
};


YouTubePage::YouTubePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("YouTubePage"));
  // Read once; the first load, the home button and openExternally share this value.
  m_home = youtubeHomeAddress(container.read(deploymentSettingsProvider));
  auto* body = new QWidget;
  m_pages = new QStackedLayout(body);
  // Must come before _attachView and _applyMode, which use the widgets made here without testing
  // them.
  m_normal = _buildNormal();
  m_pages->addWidget(m_normal);
  m_frame = AppPageScaffold::fill(this, container, BiText("YouTube", "यूट्यूब"), body,
                                  {.embedded = true, .backgroundColor = AppColors::color(AppColors::surface)});
  // Back requests of the mouse reach the frame before this page; in full screen they are taken here.
  m_frame->installEventFilter(this);
  // Paired with the pop in the destructor, which names the same object and method; without it the
  // controller would keep a handler for a deleted page.
  RemoteController::instance().push(RemoteHandler::of(this, &YouTubePage::_onRemote));

  auto* webviews = container.read(appPluginsProvider).find<engine::HtmlWebview>();
  if (!webviews) {
    // Without the web view plugin there is no view at all, so the fallback is built and shown
    // during construction.
    _fail();
  } else {
    _attachView(webviews->createWebView(m_viewArea));
  }
  // Brings the widgets in line with the starting flags. After a failure it returns at once, since
  // the fallback is already in front.
  _applyMode();
}

YouTubePage::~YouTubePage() {
  RemoteController::instance().pop(RemoteHandler::of(this, &YouTubePage::_onRemote));
}

QWidget* YouTubePage::_buildNormal() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  m_bar = new PlainSurface({.fill = AppColors::videoSite}, page);
  m_bar->setObjectName(QStringLiteral("youtubeBar"));
  auto* row = new QHBoxLayout(m_bar);
  row->setContentsMargins(AppSpace::s, AppSpace::s, AppSpace::s, AppSpace::s);
  row->setSpacing(AppSpace::xs);
  // Leaves the page; the button after it steps back inside the site.
  auto* leave = new CommonBackButton(AppColors::color(AppColors::onDark), m_bar);
  leave->setObjectName(QStringLiteral("youtubeLeave"));
  row->addWidget(leave);
  m_backButton = barButton(AppIcons::arrowBack, BiText("Back", "पीछे"), [this] { goBackInView(); }, "youtubeBack");
  row->addWidget(m_backButton);
  m_search = new TextField({.hint = BiText("Search YouTube or paste a link", "YouTube खोजें या लिंक पेस्ट करें"),
                            .leading = AppIcons::search,
                            .name = QStringLiteral("youtubeSearch")});
  m_search->edit()->setInputMethodHints(Qt::ImhNoPredictiveText);
  connect(m_search->edit(), &QLineEdit::returnPressed, this, [this] { open(m_search->text()); });
  row->addWidget(m_search, 1);
  row->addWidget(barButton(AppIcons::home, BiText("YouTube Home", "YouTube होम"), [this] { open(m_home); }, "youtubeHome"));
  row->addWidget(barButton(AppIcons::refresh, BiText("Reload", "फिर लोड करें"), [this] { reload(); }, "youtubeReload"));
  row->addWidget(barButton(AppIcons::fullscreen, BiText("Fullscreen", "फुल स्क्रीन"), [this] { setFullScreen(true); },
                           "youtubeFullscreen"));
  column->addWidget(m_bar);

  auto* scroller = new QScrollArea(page);
  m_stripArea = scroller;
  scroller->setObjectName(QStringLiteral("youtubeStrip"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFixedHeight(40);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The strip fills the width when its chips are few and scrolls sideways when they need more
  // room.
  scroller->setWidgetResizable(true);
  m_strip = new QWidget;
  m_stripRow = new QHBoxLayout(m_strip);
  m_stripRow->setContentsMargins(AppSpace::s, AppSpace::xs, AppSpace::s, AppSpace::xs);
  m_stripRow->setSpacing(AppSpace::s);
  scroller->setWidget(m_strip);
  column->addWidget(scroller);
  // Needs m_stripRow, which it fills with the topics and the recent searches already stored.
  _rebuildStrip();

  m_viewArea = new PlainSurface({.fill = AppColors::surface}, page);
  m_viewArea->setObjectName(QStringLiteral("youtubeViewArea"));
  auto* viewColumn = new QVBoxLayout(m_viewArea);
  viewColumn->setContentsMargins(0, 0, 0, 0);
  viewColumn->setSpacing(0);
  m_progress = new ProgressLine(AppColors::surface, AppColors::videoSite, 3, m_viewArea);
  m_progress->setObjectName(QStringLiteral("youtubeProgress"));
  viewColumn->addWidget(m_progress);
  column->addWidget(m_viewArea, 1);
  // Not added to the column: it floats over the view area as a child, and _placeExitButton sets
  // its position.
  m_exitButton = new IconButton(AppIcons::fullscreenExit, BiText("Exit full screen", "फ़ुल स्क्रीन बंद"),
                                 [this] { setFullScreen(false); },
                                 {.color = AppColors::onDark,
                                  .fill = AppColors::videoShade,
                                  .hover = IconButtonHover::none,
                                  .iconSize = 24,
                                  .boxSize = 44,
                                  .inset = 1,
                                  .fixedSize = true,
                                  .name = QStringLiteral("youtubeLeaveFullscreen")},
                                 m_viewArea);
  // Installed after the exit button is made, because a resize caught by the filter moves that
  // button.
  m_viewArea->installEventFilter(this);
  return page;
}

// Made by _fail when first needed. It touches none of the normal page's widgets, so it works even
// when no view was ever attached.
QWidget* YouTubePage::_buildFallback() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("youtubeFallback"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new PlainSurface({.fill = AppColors::videoSite}, page);
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(AppSpace::s, 0, AppSpace::l, 0);
  row->setSpacing(AppSpace::m);
  // The stack hides the normal page together with its bar, so this page needs a way out of its
  // own.
  row->addWidget(new CommonBackButton(AppColors::color(AppColors::onDark), bar));
  row->addWidget(new AppText(BiText("YouTube", "यूट्यूब"), {.role = AppType::title, .color = AppColors::onDark}), 1);
  column->addWidget(bar);
  auto* content = new QVBoxLayout;
  content->setContentsMargins(AppSpace::xxxl, AppSpace::xxxl, AppSpace::xxxl, AppSpace::xxxl);
  content->setSpacing(AppSpace::l);
  content->addStretch(1);
  content->addWidget(new AppIconView(AppIcons::error, {.size = 64, .color = AppColors::videoSite}), 0,
                     Qt::AlignHCenter);
  content->addWidget(new AppText(
      BiText("Embedded YouTube could not load on this PC (WebView2 may be missing). Opening in your browser instead.",
             "इस PC पर embedded YouTube लोड नहीं हो सका (WebView2 शायद नहीं है)। इसकी जगह browser में खोल रहे हैं।"),
      {.role = AppType::bodyLarge, .align = Qt::AlignCenter, .name = QStringLiteral("youtubeFallbackText")}));
  auto* button = new AppButton(BiText("Open YouTube in Browser", "Browser में YouTube खोलें"), [this] { openExternally(); },
                               {.icon = AppIcons::language});
  button->setObjectName(QStringLiteral("youtubeOpenInBrowser"));
  content->addWidget(button, 0, Qt::AlignHCenter);
  content->addStretch(1);
  column->addLayout(content, 1);
  return page;
}

void YouTubePage::_attachView(engine::WebView* view) {
  m_view = view;
  view->setObjectName(QStringLiteral("youtubeWebView"));
  // The cast holds because _buildNormal gave the area a QVBoxLayout. The view takes all the height
  // left under the progress line.
  static_cast<QVBoxLayout*>(m_viewArea->layout())->addWidget(view, 1);
  connect(view, &engine::WebView::loadStarted, this, [this] {
    m_loading = true;
    m_progress->setFraction(0);
    _applyMode();
  });
  // The signal counts in percent and the line in fractions: 45 becomes 0.45.
  connect(view, &engine::WebView::progressChanged, this, [this](int percent) { m_progress->setFraction(percent / 100.0); });
  connect(view, &engine::WebView::loadFinished, this, [this](bool ok) {
    // After _fail the view lives on until the event loop deletes it, so a late signal can still
    // arrive when m_view is already null.
    if (!m_view) return;
    // The history is read when a load ends, so the bar's back button appears or goes away then and
    // not during the load.
    m_canGoBack = m_view->canGoBack();
    m_loading = false;
    // This holds for every load, not just the first: one failure after many good pages still ends
    // the embedded view for this page's life.
    if (!ok) {
      _fail();
      return;
    }
    _applyMode();
  });
  // Follows the site's own full screen button, so that the bar and strip give way when a video
  // asks for the whole area.
  connect(view, &engine::WebView::fullScreenChanged, this, [this](bool on) {
    if (on != m_fullScreen) setFullScreen(on);
  });
  // Comes last, when the signals are connected, so that the start of this first load is not
  // missed.
  view->loadUrl(QUrl(m_home));
}

void YouTubePage::open(const QString& text) {
  // A tapped chip passes a text held by its own callback, and the strip is rebuilt below. From
  // here on the work is done on this copy.
  const QString trimmed = text.trimmed();
  const std::optional<QUrl> address = youtubeAddressFor(trimmed, m_container.read(deploymentSettingsProvider));
  // Only a blank text gives no address; it is neither recorded nor loaded.
  if (!address) return;
  // Records the text and not the address, so its chip shows what was entered and a tap works the
  // address out again.
  YoutubeRecentSearches::record(trimmed);
  _rebuildStrip();
  if (m_view) m_view->loadUrl(*address);
}

void YouTubePage::reload() {
  if (m_view) m_view->reload();
}

void YouTubePage::goBackInView() {
  // Asks the view itself, since m_canGoBack is as old as the last finished load.
  if (m_view && m_view->canGoBack()) m_view->goBack();
}

void YouTubePage::setFullScreen(bool on) {
  // Stops repeated calls, and any call after a failure, when there is no view left to enlarge.
  if (m_failed || on == m_fullScreen) return;
  // Set before exitFullScreen: if the view answers with fullScreenChanged(false), the flag already
  // matches and nothing runs a second time.
  m_fullScreen = on;
  // The page may have put its video in full screen: leaving ours leaves that too.
  if (!on && m_view) m_view->exitFullScreen();
  _applyMode();
}

// Opens the site's home, not the page last shown in the view. A missing launcher and a refused
// launch give the same message.
void YouTubePage::openExternally() {
  auto* launcher = m_container.read(appPluginsProvider).find<engine::UrlLauncher>();
  if (!launcher || !launcher->launch(QUrl(m_home))) {
    AppSnackBar::show(this, ::tr("The browser could not be opened.", "Browser नहीं खुल सका।"),
                      {.background = AppColors::color(AppColors::warning)});
  }
}

// Runs its body once, since m_failed is not set back anywhere. It can be reached from the
// constructor, with no view yet, or from the view's loadFinished.
void YouTubePage::_fail() {
  if (m_failed) return;
  m_failed = true;
  // Cleared directly, because setFullScreen would refuse now that m_failed is set.
  m_fullScreen = false;
  m_loading = false;
  if (!m_fallback) {
    m_fallback = _buildFallback();
    m_pages->addWidget(m_fallback);
  }
  m_pages->setCurrentWidget(m_fallback);
  if (m_view) {
    m_view->hide();
    // This can run inside the view's own loadFinished signal, where deleting it at once would
    // destroy the sender in the middle of its call. Clearing m_view then makes open, reload and
    // goBackInView leave it alone.
    m_view->deleteLater();
    m_view = nullptr;
  }
}

// Works everything out from the flags and changes none of them, so it may be called again at any
// time after _buildNormal.
void YouTubePage::_applyMode() {
  if (m_failed) return;
  m_bar->setVisible(!m_fullScreen);
  m_stripArea->setVisible(!m_fullScreen);
  // The cast holds because _buildNormal makes the area a PlainSurface. The dark fill shows
  // wherever the view does not cover the area.
  static_cast<PlainSurface*>(m_viewArea)->setFill(m_fullScreen ? AppColors::videoBlack : AppColors::surface);
  m_backButton->setVisible(m_canGoBack);
  m_progress->setVisible(m_loading);
  m_exitButton->setVisible(m_fullScreen);
  _placeExitButton();
}

// Puts the button in the top right corner: in an area 1000 wide, a button 44 wide starts at 956
// less the margin.
void YouTubePage::_placeExitButton() {
  m_exitButton->move(m_viewArea->width() - m_exitButton->width() - AppSpace::m, AppSpace::m);
  // The web view becomes a child of the area after the button and would lie over it; raising
  // brings the button back on top.
  m_exitButton->raise();
}

void YouTubePage::_rebuildStrip() {
  // A tapped chip reaches this line from inside its own click, through open, so the old chips must
  // not be destroyed on the spot.
  LayoutTools::clearLater(m_strip);
  for (const Topic& topic : kTopics) {
    auto* chip = stripChip(topic.label, false, [this, q = topic.query] { open(q); });
    chip->setObjectName(QStringLiteral("youtubeTopic"));
    m_stripRow->addWidget(chip);
  }
  // The list is newest first, so this takes the latest ones; a shorter list is taken whole.
  const QStringList recent = YoutubeRecentSearches::list().mid(0, kRecentChips);
  // The dividing rule is drawn only when recent searches follow it.
  if (!recent.isEmpty()) {
    auto* rule = new PlainSurface({.fill = AppColors::outlineVariant});
    rule->setFixedSize(1, 22);
    m_stripRow->addWidget(rule);
    for (const QString& text : recent) {
      auto* chip = stripChip(BiText(text), true, [this, text] { open(text); });
      // recentChipTexts finds the recent chips by this name, so the two must change together.
      chip->setObjectName(QStringLiteral("youtubeRecent"));
      m_stripRow->addWidget(chip);
    }
  }
  // Takes up the spare width, which keeps the chips together at the start of the row.
  m_stripRow->addStretch(1);
}

engine::WebView* YouTubePage::webView() const {
  return m_view;
}

QStringList YouTubePage::recentChipTexts() const {
  QStringList out;
  for (int i = 0; i < m_stripRow->count(); ++i) {
    // The closing stretch has no widget; the cast passes the null on and the test below skips it.
    // The rule is no button, so it drops out the same way.
    auto* chip = qobject_cast<QAbstractButton*>(m_stripRow->itemAt(i)->widget());
    if (chip && chip->objectName() == QLatin1String("youtubeRecent")) out << chip->text();
  }
  return out;
}

// Takes back and exit full screen only while the page is visible and in full screen. In all other
// cases it changes nothing and returns false.
bool YouTubePage::_onRemote(RemoteAction action) {
  if (!m_fullScreen || !isVisible()) return false;
  if (action != RemoteAction::back && action != RemoteAction::exitFullscreen) return false;
  setFullScreen(false);
  return true;
}

bool YouTubePage::eventFilter(QObject* watched, QEvent* event) {
  // The area can change size while the page keeps its own, as when _applyMode hides the bar and
  // the strip, so resizeEvent alone would leave the button in the wrong place.
  if (watched == m_viewArea && event->type() == QEvent::Resize) _placeExitButton();
  if (watched == m_frame && event->type() == QEvent::MouseButtonPress && m_fullScreen &&
      static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
    setFullScreen(false);
    event->accept();
    // Ends the event before the frame gets it, so one press leaves full screen and does not also
    // go back.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void YouTubePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _placeExitButton();
}
