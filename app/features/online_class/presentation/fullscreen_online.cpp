/*
 * Plays a chapter's saved links part by part in one web view, with controls and a pen layer over
 * it. _load reads the links, loadPart picks one and takes a new page address, and _rebuild keeps
 * the existing stage or replaces the whole body with a message, a ring or a new player. The page
 * server asks back for the video id, resume second and quality, so these must be set before a
 * load. Position and state reports from the page update m_playback and end in _refreshPlayer,
 * which sets the layers from m_playback, m_penOn and the part index.
 */
#include "features/online_class/presentation/fullscreen_online.h"

#include "core/config/deployment_settings.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/html_webview.h"
#include "features/learning/domain/display_name.h"
#include "features/online_class/data/online_chapters_from_links.h"
#include "features/online_class/data/yt_page_server.h"
#include "features/online_class/data/yt_position_store.h"
#include "features/online_class/domain/yt_player_page.h"
#include "features/online_class/presentation/player_control_bar.h"
#include "features/online_class/presentation/player_layers.h"
#include "features/online_class/presentation/player_settings_sheet.h"
#include "features/online_class/presentation/yt_player_bridge.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "features/whiteboard/presentation/whiteboard_look.h"
#include "kit/provider.h"
#include "shared/widgets/app_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Turns "Class_10" into "Class 10" for the title; the text is taken by value, so the chapter's own
// class name, which gotoChapter compares, keeps its underscores.
QString blanksForUnderscores(QString text) {
  return text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

}  // namespace

// The container is kept by reference and read again on later part changes, so it must outlive the
// view. An empty onNextChapter is allowed: the control bar checks it before calling.
FullscreenOnline::FullscreenOnline(kit::ProviderContainer& container, ChapterContent chapter,
                                   std::function<void()> onNextChapter, QWidget* parent)
    : FullscreenPlayerFrame(parent), m_container(container), m_chapter(std::move(chapter)), m_onNextChapter(std::move(onNextChapter)) {
  setObjectName(QStringLiteral("fullscreenOnline"));
  setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new VideoSurface(this);
  layout->addWidget(page);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  // Owned by the view and not by the stage, so it survives _rebuild and is handed to each
  // whiteboard built later.
  m_whiteboardController = new WhiteboardController(this);

  // The neighbour list is built once here, whereas a chapter's own links are read again by each
  // _load.
  m_chapters = onlineChaptersFromLinks(m_linkService);
  // The callback reads the members at the time it is called, so one server serves whichever part,
  // stored position and quality are then current.
  m_server = std::make_unique<YtPageServer>(ytEmbedOrigin(container.read(deploymentSettingsProvider)), [this] {
    return YtPageState{.videoId = m_videoId.value_or(QString()),
                       .startSecond = YtPositionStore::resumeSeconds(positionKey()),
                       .quality = m_playback.quality};
  });
  m_serverReady = m_server->start();
  if (m_serverReady) {
    _load();
  } else {
    // Without a server there is nothing to load: with no error set, _rebuild shows the waiting
    // ring.
    _rebuild();
  }
}

// The key follows the current chapter and part, so it must be taken before m_partIndex moves when
// it is meant for the part being left.
QString FullscreenOnline::positionKey() const {
  return YtPositionStore::key(m_chapter.id(), m_partIndex);
}

QUrl FullscreenOnline::pageAddress() const {
  return m_server ? m_server->pageAddress() : QUrl();
}

QString FullscreenOnline::titleText() const {
  return blanksForUnderscores(m_chapter.className) + QStringLiteral(" › ") + m_chapter.subject +
         QStringLiteral(" › ") + displayChapterName(m_chapter);
}

// Starts the current chapter at its first part. The old error and id are cleared first, so that
// neither carries over when the new chapter has no links.
void FullscreenOnline::_load() {
  m_error.clear();
  m_videoId.reset();
  m_partIndex = 0;
  m_links = m_linkService.linksForChapter(m_chapter.id());
  if (m_links.isEmpty()) {
    m_error = QStringLiteral("no_link");
    _rebuild();
    return;
  }
  loadPart(0);
}

// Switches to one part; an index outside the list changes nothing. A link without a video id puts
// the message in place of the player, with m_partIndex already on that part, so previous() and
// next() continue from there.
void FullscreenOnline::loadPart(int index) {
  if (index < 0 || index >= m_links.size()) return;
  m_partIndex = index;
  const std::optional<QString> id = extractYtId(m_links.at(index), m_container.read(deploymentSettingsProvider));
  if (!id) {
    m_error = QStringLiteral("bad_link");
    _rebuild();
    return;
  }
  m_error.clear();
  m_videoId = id;
  m_playback.restart();
  // Taken before _rebuild, because a newly built player loads the server's current page address.
  const QUrl address = m_server->nextPageAddress();
  // Noted before _rebuild: a view built there has already been given its page, so only one that
  // existed before needs the load below.
  const bool viewExisted = !m_webView.isNull();
  _rebuild();
  if (viewExisted && m_webView && m_serverReady) m_webView->loadUrl(address);
}

// From the first part this goes to the previous chapter, which then opens at its first part, not
// its last.
void FullscreenOnline::previous() {
  if (m_partIndex <= 0) {
    gotoChapter(-1);
    return;
  }
  loadPart(m_partIndex - 1);
}

// With 3 links, index 1 moves to part 2 and index 2 moves to the next chapter. With no links the
// size test is 0 < -1, so it goes straight on to the next chapter.
void FullscreenOnline::next() {
  if (m_partIndex < m_links.size() - 1) {
    loadPart(m_partIndex + 1);
    return;
  }
  gotoChapter(+1);
}

// Steps among the chapters of the same class and subject, in list order. With 4 candidates and the
// current one at index 3, +1 gives 4 and is refused; the check comes before any change, so at
// either end the view stays as it was.
void FullscreenOnline::gotoChapter(int step) {
  QList<ChapterContent> candidates;
  for (const ChapterContent& c : m_chapters)
    if (c.className == m_chapter.className && c.subject == m_chapter.subject) candidates << c;
  if (candidates.isEmpty()) return;
  qsizetype current = 0;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    if (candidates.at(i).id() == m_chapter.id()) {
      current = i;
      break;
    }
  }
  const qsizetype target = current + step;
  if (target < 0 || target >= candidates.size()) return;
  // The new chapter opens with its player showing, not under the pen layer.
  m_penOn = false;
  m_chapter = candidates.at(target);
  _load();
}

// Without a web view the script is dropped, while the callers still update their own state.
void FullscreenOnline::_runScript(const QString& script) {
  if (m_webView) m_webView->runJavaScript(script);
}

// Sends the play script twice, at once and after 180 ms. The second is skipped if pause() came in
// between, and the timer ends with the view because `this` is its context.
void FullscreenOnline::play() {
  _runScript(ytPlayScript());
  QTimer::singleShot(180, this, [this] {
    if (m_playback.playing) _runScript(ytPlayScript());
  });
  m_playback.playing = true;
  _refreshPlayer();
}

void FullscreenOnline::pause() {
  _runScript(ytPauseScript());
  m_playback.playing = false;
  _refreshPlayer();
}

void FullscreenOnline::togglePlay() {
  if (m_playback.playing) {
    pause();
  } else {
    play();
  }
}

// A report that takePosition turns down causes no refresh.
void FullscreenOnline::_onPos(const YtPosReport& report) {
  if (!m_playback.takePosition(report)) return;
  _refreshPlayer();
}

void FullscreenOnline::_onState(int state) {
  m_playback.takeState(state);
  _refreshPlayer();
}

// The reset must come before loadPart, which moves m_partIndex and with it the key: stored
// afterwards, the 0 would wipe the next part's position. After the last part the view stays where
// it is and does not change chapter.
void FullscreenOnline::_onEnded() {
  // As in the embedded player: an ended part starts from its beginning next time (otherwise it would
  // reopen at its end and end at once).
  YtPositionStore::store(positionKey(), 0);
  if (m_partIndex < m_links.size() - 1) loadPart(m_partIndex + 1);
}

// Moves only the shown state while the slider is dragged; the page is told to seek by seekCommit.
void FullscreenOnline::seekPreview(double seconds) {
  m_playback.previewSeek(seconds);
  _refreshPlayer();
}

void FullscreenOnline::seekCommit(double seconds) {
  m_playback.commitSeek(seconds);
  _runScript(ytSeekScript(seconds));
  _refreshPlayer();
}

// The page gets the value setVolume returns, not the raw argument.
void FullscreenOnline::applyVolume(int volume) {
  _runScript(ytVolumeScript(m_playback.setVolume(volume)));
  _refreshPlayer();
}

// A changed quality needs a new page load, since the quality is written into the page. The
// server's callback supplies the stored position again, so the video resumes from there.
void FullscreenOnline::applyQuality(const QString& code) {
  if (!m_playback.setQuality(code)) return;
  const QUrl address = m_server->nextPageAddress();
  if (m_webView && m_serverReady) m_webView->loadUrl(address);
  _refreshPlayer();
}

// Opening the pen pauses the video first; closing it does not start playback again.
void FullscreenOnline::togglePen() {
  if (!m_penOn) pause();
  m_penOn = !m_penOn;
  _refreshPlayer();
}

void FullscreenOnline::openSettings() {
  // The sheet's callbacks hold a guarded pointer, so a choice made after the view is deleted does
  // nothing.
  QPointer<FullscreenOnline> self(this);
  showPlayerSettings(
      this,
      [self](const QString& code) {
        if (self) self->applyQuality(code);
      },
      [self](int volume) {
        if (self) self->applyVolume(volume);
      },
      m_playback.quality, m_playback.volume);
}

// The chapter keys act like the plain next and previous keys: they step through the parts first
// and change chapter only at the ends.
bool FullscreenOnline::onRemote(RemoteAction action) {
  switch (action) {
    case RemoteAction::back:
    case RemoteAction::exitFullscreen: close(); return true;
    case RemoteAction::playPause: togglePlay(); return true;
    case RemoteAction::next:
    case RemoteAction::nextChapter: next(); return true;
    case RemoteAction::previous:
    case RemoteAction::previousChapter: previous(); return true;
    default: return false;
  }
}

void FullscreenOnline::_rebuild() {
  QWidget* page = layout()->itemAt(0)->widget();
  const bool wantPlayer = m_error.isEmpty() && m_serverReady && m_videoId;
  // An existing stage is kept from part to part, so its web view and layers are reused and
  // loadPart only loads a new address.
  if (wantPlayer && m_stage) {
    _refreshPlayer();
    return;
  }
  if (m_body) {
    page->layout()->removeWidget(m_body);
    m_body->hide();
    // Deleted later, not at once: this can run inside a callback of a widget in the body, such as
    // the control bar's next button leading to a bad link.
    m_body->deleteLater();
  }
  // The layers are children of the old stage and go with it. Clearing the pointers now makes
  // _refreshPlayer, _layout and _runScript leave them alone until the deletion happens.
  m_body = nullptr;
  m_message = nullptr;
  m_stage = nullptr;
  m_webView = nullptr;
  m_bigPlay = m_topStrip = m_partPicker = m_penButtons = nullptr;
  m_title = nullptr;
  m_controlBar = nullptr;
  m_whiteboard = nullptr;
  if (!m_error.isEmpty()) {
    auto* text = darkMessage(m_error == QLatin1String("no_link")
                                 ? BiText("No online link found for this chapter.",
                                          "इस chapter के लिए ऑनलाइन लिंक नहीं मिला।")
                                 : BiText("This YouTube link is not valid.", "YouTube लिंक सही नहीं है।"),
                             QStringLiteral("fullscreenOnlineMessage"), page);
    m_message = text;
    m_body = text;
  } else if (!wantPlayer) {
    auto* holder = new QWidget(page);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->addWidget(waitingRing(holder), 0, Qt::AlignCenter);
    m_body = holder;
  } else {
    _buildPlayer();
    m_body = m_stage;
  }
  page->layout()->addWidget(m_body);
}

// Creates the stage and its layers. On a host without web views the stage still comes up with its
// controls, but without a picture.
void FullscreenOnline::_buildPlayer() {
  QWidget* page = layout()->itemAt(0)->widget();
  m_stage = new PlayerStage([this] { _layout(); }, page);
  if (auto* webviews = m_container.read(appPluginsProvider).find<engine::HtmlWebview>()) {
    engine::WebView* view = webviews->createWebView(m_stage);
    view->setObjectName(QStringLiteral("fullscreenOnlineWebView"));
    // Attached before loadUrl, so the handlers are in place when the page starts. The key is
    // passed as a function because the same view goes on to play other parts.
    YtPlayerBridge::attach(*view, m_server->origin(),
                           {.positionKey = [this] { return positionKey(); },
                            .onPos = [this](const YtPosReport& r) { _onPos(r); },
                            .onState = [this](int s) { _onState(s); },
                            .onEnded = [this] { _onEnded(); }});
    view->loadUrl(m_server->pageAddress());
    m_webView = view;
  }
  m_bigPlay = ::bigPlayButton(64, BiText(), [this] { play(); }, m_stage);
  m_whiteboard = new DigitalWhiteboard(
      m_container, {.backgroundColor = WhiteboardInk::overlay, .showToolbar = true, .controller = m_whiteboardController}, m_stage);
  m_whiteboard->setObjectName(QStringLiteral("fullscreenOnlinePen"));
  m_topStrip = new VideoTopStrip(m_stage);
  m_title = new AppText({}, {.role = AppType::label, .color = AppColors::onDark, .wrap = false,
                             .name = QStringLiteral("fullscreenOnlineTitle")},
                        m_stage);
  m_partPicker = new PartPicker([this](int index) { loadPart(index); }, m_stage);
  // The next-chapter button calls the opener's callback, unlike the remote's chapter key, which
  // goes through next().
  m_controlBar = new PlayerControlBar({.onPlayPause = [this] { togglePlay(); },
                                       .onPen = [this] { togglePen(); },
                                       .onSettings = [this] { openSettings(); },
                                       .onPrevious = [this] { previous(); },
                                       .onNext = [this] { next(); },
                                       .onNextChapter =
                                           [this] {
                                             if (m_onNextChapter) m_onNextChapter();
                                           },
                                       .onVolume = [this](int v) { applyVolume(v); },
                                       .onFullscreen = [this] { close(); },
                                       .onSeekPreview = [this](double s) { seekPreview(s); },
                                       .onSeekCommit = [this](double s) { seekCommit(s); }},
                                      {}, m_stage);
  m_penButtons = new QWidget(m_stage);
  auto* row = new QHBoxLayout(m_penButtons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(AppSpace::s_m);
  QWidget* penOff = playerRoundButton(AppIcons::editOff, ::tr("Pen off", "Pen off / पेन बंद"), [this] { togglePen(); },
                                      true, m_penButtons);
  penOff->setObjectName(QStringLiteral("fullscreenPenOff"));
  QWidget* exit =
      playerRoundButton(AppIcons::fullscreenExit, ::tr("Exit", "Exit / बाहर"), [this] { close(); }, false, m_penButtons);
  exit->setObjectName(QStringLiteral("fullscreenExit"));
  row->addWidget(penOff);
  row->addWidget(exit);
  // Must stay last: _refreshPlayer and _layout check m_stage but then use the other layers
  // unchecked, apart from the web view.
  _refreshPlayer();
}

// The pen swaps the layers: whiteboard and pen buttons replace the big play button, title, part
// picker and control bar. The top strip also hides during playback, and the picker needs at least
// two parts.
void FullscreenOnline::_refreshPlayer() {
  if (!m_stage) return;
  m_bigPlay->setVisible(!m_penOn);
  BigPlayFade::of(m_bigPlay)->setPlaying(m_playback.playing);
  m_whiteboard->setVisible(m_penOn);
  m_topStrip->setVisible(!m_penOn && !m_playback.playing);
  m_title->setText(BiText(titleText()));
  m_title->setVisible(!m_penOn);
  auto* picker = static_cast<PartPicker*>(m_partPicker);
  picker->setVisible(!m_penOn && m_links.size() > 1);
  if (m_links.size() > 1) picker->setParts(static_cast<int>(m_links.size()), m_partIndex);
  m_controlBar->setVisible(!m_penOn);
  m_controlBar->setState({.playing = m_playback.playing,
                          .penOn = m_penOn,
                          .position = m_playback.position,
                          .duration = m_playback.duration,
                          .fullscreenIcon = AppIcons::fullscreenExit,
                          .volume = m_playback.volume});
  m_penButtons->setVisible(m_penOn);
  // Placed again after each refresh, since new texts and parts can change the size hints.
  _layout();
}

// Places the layers by hand because they overlap. On a stage 1000 wide, a picker 200 wide lands at
// x = 1000 - 200 - 18 = 782, and the title gets half the width, 500.
void FullscreenOnline::_layout() {
  if (!m_stage) return;
  const QRect area = m_stage->rect();
  if (m_webView) m_webView->setGeometry(area);
  m_whiteboard->setGeometry(area);
  m_bigPlay->move(area.center() - QPoint(m_bigPlay->width() / 2, m_bigPlay->height() / 2));
  m_topStrip->setGeometry(0, 0, area.width(), 56);
  m_title->setGeometry(18, 14, std::max(0, area.width() / 2), 28);
  m_partPicker->move(area.width() - m_partPicker->width() - 18, 10);
  m_partPicker->resize(m_partPicker->width(), m_partPicker->sizeHint().height());
  const int barHeight = m_controlBar->sizeHint().height();
  m_controlBar->setGeometry(0, area.height() - barHeight, area.width(), barHeight);
  // Sized first, because the move below uses the resulting width to keep the right margin of 18.
  m_penButtons->adjustSize();
  m_penButtons->move(area.width() - m_penButtons->width() - 18, 14);
  // The raise order is the stacking order, lowest first; the web view is not raised and so stays
  // beneath. The pen buttons come last, to stay clickable above the whiteboard.
  m_bigPlay->raise();
  m_whiteboard->raise();
  m_topStrip->raise();
  m_title->raise();
  m_partPicker->raise();
  m_controlBar->raise();
  m_penButtons->raise();
}

FullscreenOnline* openFullscreenOnline(QWidget* context, kit::ProviderContainer& container,
                                       const ChapterContent& chapter, std::function<void()> onNextChapter) {
  return openOverWindow<FullscreenOnline>(context, container, chapter, std::move(onNextChapter));
}
