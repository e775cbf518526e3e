/*
 * Turns a chapter's video links into a web page playing one part at a time, or into a panel saying
 * why nothing plays. A new chapter, a restored connection or a retry runs _load, which gathers the
 * links and passes the first to loadPart; that finds the video id, asks the page server for a new
 * address and calls _rebuild. _rebuild picks what is shown from m_chapter, m_online,
 * m_serverReady, m_error and m_videoId, so these must be set before it runs. Commands reach the
 * page as scripts; its reports come back through the bridge into m_playback, and
 * _refreshPlayerLayer copies that to the controls.
 */
#include "features/online_class/presentation/online_youtube_player.h"

#include "core/config/deployment_settings.h"
#include "core/network/network_info.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/html_webview.h"
#include "features/online_class/data/yt_page_server.h"
#include "features/online_class/data/yt_position_store.h"
#include "features/online_class/domain/yt_player_page.h"
#include "features/online_class/presentation/fullscreen_online.h"
#include "features/online_class/presentation/online_player_panels.h"
#include "features/online_class/presentation/player_control_bar.h"
#include "features/online_class/presentation/player_layers.h"
#include "features/online_class/presentation/player_settings_sheet.h"
#include "features/online_class/presentation/yt_player_bridge.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "features/whiteboard/presentation/whiteboard_look.h"
#include "kit/provider.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The folder files a chapter without saved links may name its one video in, in the order tried.
const QStringList kFolderLinkFiles{QStringLiteral("youtube.txt"), QStringLiteral("online.txt"),
                                   QStringLiteral("link.txt")};

bool onlineFromConnectivity(const kit::AsyncValue<bool>& value) {
  // While the first check runs, or after a failed one, the player counts as online.
  const bool* reachable = value.value();
  // Only a definite false brings up the offline panel.
  return reachable ? *reachable : true;
}

}  // namespace

// The order matters: the server is made from the embed origin, the connection state is read before
// anything is shown, and _load comes last because loadPart uses m_server without a null test. If
// start() returns false, _load still runs, but _rebuild then gets no further than the preparing
// panel.
OnlineYoutubePlayer::OnlineYoutubePlayer(kit::ProviderContainer& container, std::optional<ChapterContent> chapter,
                                         OnlinePlayerActions actions, QWidget* parent)
    : QWidget(parent), m_container(container), m_chapter(std::move(chapter)), m_actions(std::move(actions)) {
  setObjectName(QStringLiteral("onlineYoutubePlayer"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_embedOrigin = ytEmbedOrigin(container.read(deploymentSettingsProvider));
  m_whiteboardController = new WhiteboardController(this);

  RemoteController::instance().push(RemoteHandler::of(this, &OnlineYoutubePlayer::onRemote));
  _watchConnectivity();
  // The callback reads the members when it is called, not now, while m_videoId is still unset. A
  // change of part or quality must therefore be stored before the page is opened, or the page gets
  // the former values.
  m_server = std::make_unique<YtPageServer>(m_embedOrigin, [this] {
    return YtPageState{.videoId = m_videoId.value_or(QString()),
                       .startSecond = YtPositionStore::resumeSeconds(positionKey()),
                       .quality = m_playback.quality};
  });
  m_serverReady = m_server->start();
  _load();
}

// Members are destroyed in reverse order of declaration, so m_videoId and m_playback, which the
// server's callback reads, would go before m_server. The server is closed here, while they still
// exist.
OnlineYoutubePlayer::~OnlineYoutubePlayer() {
  RemoteController::instance().pop(RemoteHandler::of(this, &OnlineYoutubePlayer::onRemote));
  if (m_server) m_server->close();
}

// QPointer needs the full class to turn its stored object back into a WebView pointer, and the
// header only declares that class by name.
engine::WebView* OnlineYoutubePlayer::webView() const {
  return m_webView;
}

FullscreenOnline* OnlineYoutubePlayer::fullscreenView() const {
  return m_fullscreen;
}

QString OnlineYoutubePlayer::_chapterId() const {
  return m_chapter ? m_chapter->id() : QString();
}

// The key follows m_partIndex, so code that means the part just played must use it before the
// index moves on.
QString OnlineYoutubePlayer::positionKey() const {
  return YtPositionStore::key(_chapterId(), m_partIndex);
}

quint16 OnlineYoutubePlayer::serverPort() const {
  return m_server ? m_server->port() : 0;
}

QUrl OnlineYoutubePlayer::pageAddress() const {
  return m_server ? m_server->pageAddress() : QUrl();
}

void OnlineYoutubePlayer::setChapter(std::optional<ChapterContent> chapter) {
  const QString before = _chapterId();
  const bool hadChapter = m_chapter.has_value();
  m_chapter = std::move(chapter);
  // Both tests are needed: no chapter and a chapter with an empty id give the same empty string.
  // The new content is kept even when nothing reloads, and the next panel built shows it.
  if (hadChapter == m_chapter.has_value() && before == _chapterId()) return;
  _load();
}

void OnlineYoutubePlayer::_watchConnectivity() {
  auto& connectivity = m_container.read(connectivityStreamProvider);
  m_online = onlineFromConnectivity(connectivity.state());
  // retry() comes here again to read the current state. A second subscription would run
  // _onConnectivity twice for each change.
  if (!m_watching) {
    m_watching = true;
    kit::subscribe(this, &connectivity, [this] { _onConnectivity(); });
  }
}

void OnlineYoutubePlayer::_onConnectivity() {
  const bool online = onlineFromConnectivity(m_container.read(connectivityStreamProvider).state());
  if (online == m_online) return;  // repeated equal reports change nothing
  const bool cameBack = !m_online && online;
  m_online = online;
  // Coming back starts the chapter from its first part. Going away only swaps the player for the
  // offline panel and leaves the links and the part index as they were.
  if (cameBack) {
    _load();
  } else {
    _rebuild();
  }
}

std::optional<QString> OnlineYoutubePlayer::readFolderLink(const QString& chapterPath) {
  // A chapter known only from its links has no folder: the names alone would point at the drive root.
  if (chapterPath.trimmed().isEmpty()) return std::nullopt;
  for (const QString& name : kFolderLinkFiles) {
    QFile file(QDir(chapterPath).filePath(name));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) continue;
    // Stateless makes an incomplete character at the end of the file count as an error too, so a
    // file cut off in mid-character is passed over like one in another encoding.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = QString(utf8(file.readAll())).trimmed();
    if (utf8.hasError()) continue;
    // A blank file does not end the search: with only spaces in youtube.txt and a link in
    // online.txt, the second one is returned.
    if (!text.isEmpty()) return text;
  }
  return std::nullopt;
}

// Everything belonging to the former chapter is cleared first, so an early return leaves no old
// video id or links behind.
void OnlineYoutubePlayer::_load() {
  m_error.clear();
  m_videoId.reset();
  m_partIndex = 0;
  m_links.clear();
  if (!m_chapter) {
    m_error = QStringLiteral("no_chapter");
    _rebuild();
    return;
  }
  m_links = m_linkService.linksForChapter(m_chapter->id());
  // Saved links win; the folder is read only when there are none, and it gives at most one part.
  if (m_links.isEmpty()) {
    if (const std::optional<QString> folderLink = readFolderLink(m_chapter->chapterPath)) m_links << *folderLink;
  }
  if (m_links.isEmpty()) {
    m_error = QStringLiteral("no_link");
    _rebuild();
    return;
  }
  loadPart(0);
}

// An index outside the list is ignored and the current part stays. The index and video id are
// stored before the address is asked for, because the page's content is taken from them.
void OnlineYoutubePlayer::loadPart(int index) {
  if (index < 0 || index >= m_links.size()) return;
  m_partIndex = index;
  const std::optional<QString> id = extractYtId(m_links.at(index), m_container.read(deploymentSettingsProvider));
  // The index has already moved to the bad link, so next() and previous() can step past it. With
  // three links and the second unreadable, next() from there loads the third and clears the error.
  if (!id) {
    m_error = QStringLiteral("bad_link");
    _rebuild();
    return;
  }
  m_error.clear();
  m_videoId = id;
  m_playback.restart();
  const QUrl address = m_server->nextPageAddress();
  // A web view made by this rebuild opens the new address as its first page.
  const bool viewExisted = !m_webView.isNull();
  _rebuild();
  // A view that was there before still shows the former page and must be sent on. It is tested
  // again because the rebuild may have dropped it, for instance for the offline panel.
  if (viewExisted && m_webView && m_serverReady) m_webView->loadUrl(address);
}

// Without a web view the command is dropped, not kept for later.
void OnlineYoutubePlayer::_runScript(const QString& script) {
  if (m_webView) m_webView->runJavaScript(script);
}

void OnlineYoutubePlayer::play() {
  _runScript(ytPlayScript());
  // A second try covers a first command the page had no player for yet.
  QTimer::singleShot(180, this, [this] {
    // The flag is tested when the timer fires, so a pause within those 180 ms is not undone. The
    // timer is bound to this object and does not fire once the player is destroyed.
    if (m_playback.playing) _runScript(ytPlayScript());
  });
  m_playback.playing = true;
  _rebuild();
}

void OnlineYoutubePlayer::pause() {
  _runScript(ytPauseScript());
  m_playback.playing = false;
  _rebuild();
}

void OnlineYoutubePlayer::togglePlay() {
  if (m_playback.playing) {
    pause();
  } else {
    play();
  }
}

// Steps back one part, and leaves the chapter only from the first one.
void OnlineYoutubePlayer::previous() {
  if (m_partIndex <= 0) {
    if (m_actions.onPreviousChapter) m_actions.onPreviousChapter();
    return;
  }
  loadPart(m_partIndex - 1);
}

void OnlineYoutubePlayer::next() {
  // With no links the size is 0 and the test is 0 < -1, so next() goes straight to the next
  // chapter.
  if (m_partIndex < m_links.size() - 1) {
    loadPart(m_partIndex + 1);
    return;
  }
  if (m_actions.onNextChapter) m_actions.onNextChapter();
}

void OnlineYoutubePlayer::_onPos(const YtPosReport& report) {
  // A report that takePosition turns down causes no redraw.
  if (!m_playback.takePosition(report)) return;
  _refreshPlayerLayer();
}

void OnlineYoutubePlayer::_onState(int state) {
  m_playback.takeState(state);
  _refreshPlayerLayer();
}

void OnlineYoutubePlayer::_onEnded() {
  // The part starts from its beginning next time.
  YtPositionStore::store(positionKey(), 0);
  // The zero above had to be stored first, since loadPart changes the key. After the last part
  // nothing more is loaded; moving to another chapter is left to next().
  if (m_partIndex < m_links.size() - 1) loadPart(m_partIndex + 1);
}

// Dragging changes only the local state and the controls. The page hears of it once, in
// seekCommit.
void OnlineYoutubePlayer::seekPreview(double seconds) {
  m_playback.previewSeek(seconds);
  _refreshPlayerLayer();
}

void OnlineYoutubePlayer::seekCommit(double seconds) {
  m_playback.commitSeek(seconds);
  _runScript(ytSeekScript(seconds));
  _refreshPlayerLayer();
}

void OnlineYoutubePlayer::applyVolume(int volume) {
  // The page gets the value setVolume returns, not the one asked for, so it agrees with the stored
  // state.
  _runScript(ytVolumeScript(m_playback.setVolume(volume)));
  _refreshPlayerLayer();
}

void OnlineYoutubePlayer::applyQuality(const QString& code) {
  // The quality is part of what the page is opened with, so a change loads a new page, which
  // resumes from the stored position. An unaccepted code must return here, or the video would
  // reload for nothing.
  if (!m_playback.setQuality(code)) return;
  const QUrl address = m_server->nextPageAddress();
  if (m_webView && m_serverReady) m_webView->loadUrl(address);
  _rebuild();
}

void OnlineYoutubePlayer::togglePen() {
  // Turning the pen off drops the still image and leaves the video paused; the user starts it
  // again.
  if (m_penOn) {
    m_penOn = false;
    m_frozenFrame = QImage();
    _rebuild();
    return;
  }
  pause();
  // The still frame is taken while the video is still on screen; the pen layer then covers it.
  QImage frame;
  // This has to happen before m_penOn is set, because the next refresh hides the web view. Without
  // a visible view the frame stays a null image.
  if (m_webView && m_webView->isVisible()) frame = m_webView->grab().toImage();
  m_penOn = true;
  m_frozenFrame = frame;
  _rebuild();
}

void OnlineYoutubePlayer::openSettings() {
  // The guarded pointer turns null when the player is destroyed, so a late choice in the sheet
  // does nothing.
  QPointer<OnlineYoutubePlayer> self(this);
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

void OnlineYoutubePlayer::openFullscreen() {
  if (!m_chapter) return;
  // Pausing first keeps this player from running on behind the full-screen one.
  pause();
  m_fullscreen = openFullscreenOnline(this, m_container, *m_chapter, m_actions.onNextChapter);
}

void OnlineYoutubePlayer::retry() {
  m_error.clear();
  _rebuild();
  _watchConnectivity();
  _load();
}

// The chapter actions share the part steps: they go through the remaining parts first and change
// chapter only at the end of the list. False tells the caller that the action was not handled
// here.
bool OnlineYoutubePlayer::onRemote(RemoteAction action) {
  switch (action) {
    case RemoteAction::playPause: togglePlay(); return true;
    case RemoteAction::next:
    case RemoteAction::nextChapter: next(); return true;
    case RemoteAction::previous:
    case RemoteAction::previousChapter: previous(); return true;
    default: return false;
  }
}

// The first condition that holds wins, so a chapter with a bad link still shows the offline panel
// while the network is away. "no_chapter" is not tested because m_chapter itself already decides
// that case.
void OnlineYoutubePlayer::_rebuild() {
  Shown next = Shown::player;
  if (!m_chapter) {
    next = Shown::noChapter;
  } else if (!m_online) {
    next = Shown::offline;
  } else if (!m_serverReady) {
    next = Shown::preparing;
  } else if (m_error == QLatin1String("no_link")) {
    next = Shown::noLink;
  } else if (m_error == QLatin1String("bad_link")) {
    next = Shown::badLink;
  } else if (!m_videoId) {
    next = Shown::preparing;
  }
  if (next == Shown::player) {
    // A stage already on screen is kept. Making it anew would throw away the web view and with it
    // the running video.
    if (!m_stage || m_shown != Shown::player) {
      _showPanel(next);
    }
    m_shown = next;
    _refreshPlayerLayer();
    return;
  }
  // Panels are cheap and show the chapter and network of now: each rebuild makes them anew.
  _showPanel(next);
  m_shown = next;
}

void OnlineYoutubePlayer::_showPanel(Shown shown) {
  // The old layer goes with its web view; a later player layer makes a new one.
  if (m_panel) {
    layout()->removeWidget(m_panel);
    m_panel->hide();
    // The call may come from a button inside this very panel, such as retry or the part picker, so
    // it must live until that handler has returned.
    m_panel->deleteLater();
  }
  m_panel = nullptr;
  // These widgets are children of the old stage and go with it, so their pointers must not be
  // kept. m_whiteboardController stays: it belongs to the player and is handed to the next
  // whiteboard.
  m_stage = nullptr;
  m_webView = nullptr;
  m_frozen = m_bigPlay = m_topStrip = m_partPicker = m_penOff = nullptr;
  m_controlBar = nullptr;
  m_whiteboard = nullptr;

  if (shown == Shown::player) {
    _buildPlayerLayer();
    return;
  }
  const OnlinePanelActions actions{.onRetry = [this] { retry(); },
                                   .onOfflineClass = m_actions.onOfflineClass,
                                   .onEbook = m_actions.onEbook};
  QWidget* content = nullptr;
  switch (shown) {
    case Shown::noChapter:
      content = onlineMessagePanel(BiText("First pick a chapter from the right.", "पहले दाईं ओर से कोई Chapter चुनें।"));
      break;
    case Shown::offline: content = onlineNoInternetPanel(actions); break;
    case Shown::noLink: content = onlineNoLinkState(*m_chapter, actions); break;
    case Shown::badLink: content = onlineBadLinkPanel(actions); break;
    default: content = onlinePreparingPanel(); break;
  }
  const kit::AsyncValue<std::optional<School>>& school = m_container.read(selectedSchoolProvider).state();
  // While no school is loaded the shell is built without one.
  const std::optional<School> selected = school.hasValue() ? *school.value() : std::nullopt;
  m_panel = new OnlineBrandedShell(m_container, selected, m_chapter, content, this);
  layout()->addWidget(m_panel);
}

void OnlineYoutubePlayer::_buildPlayerLayer() {
  m_stage = new PlayerStage([this] { _layoutStage(); }, this);
  // The stage is also the current panel, so _showPanel removes it in the same way as a message
  // panel.
  m_panel = m_stage;
  if (auto* webviews = m_container.read(appPluginsProvider).find<engine::HtmlWebview>()) {
    engine::WebView* view = webviews->createWebView(m_stage);
    view->setObjectName(QStringLiteral("onlinePlayerWebView"));
    // The bridge is attached before the first page is loaded. The key is passed as a function
    // because this view outlives part changes.
    YtPlayerBridge::attach(*view, m_server->origin(),
                           {.positionKey = [this] { return positionKey(); },
                            .onPos = [this](const YtPosReport& r) { _onPos(r); },
                            .onState = [this](int s) { _onState(s); },
                            .onEnded = [this] { _onEnded(); }});
    // loadPart has already renewed this address, so it must not be advanced again here.
    view->loadUrl(m_server->pageAddress());
    m_webView = view;
  }
  m_frozen = new FrozenFrame(m_stage);
  m_bigPlay = ::bigPlayButton(54, BiText("Play", "Play / चलाएँ"), [this] { play(); }, m_stage);
  m_whiteboard = new DigitalWhiteboard(
      m_container, {.backgroundColor = WhiteboardInk::overlay, .showToolbar = true, .controller = m_whiteboardController}, m_stage);
  m_whiteboard->setObjectName(QStringLiteral("onlinePlayerPen"));
  m_topStrip = new VideoTopStrip(m_stage);
  m_partPicker = new PartPicker([this](int index) { loadPart(index); }, m_stage);
  m_controlBar = new PlayerControlBar({.onPlayPause = [this] { togglePlay(); },
                                       .onPen = [this] { togglePen(); },
                                       .onSettings = [this] { openSettings(); },
                                       .onPrevious = [this] { previous(); },
                                       .onNext = [this] { next(); },
                                       .onNextChapter =
                                           [this] {
                                             if (m_actions.onNextChapter) m_actions.onNextChapter();
                                           },
                                       .onVolume = [this](int v) { applyVolume(v); },
                                       .onFullscreen = [this] { openFullscreen(); },
                                       .onSeekPreview = [this](double s) { seekPreview(s); },
                                       .onSeekCommit = [this](double s) { seekCommit(s); }},
                                      {}, m_stage);
  m_penOff = playerRoundButton(AppIcons::editOff, ::tr("Pen off", "Pen off / पेन बंद"), [this] { togglePen(); },
                               true, m_stage);
  m_penOff->setObjectName(QStringLiteral("playerPenOff"));
  // The stage joins the layout only after its layers exist, because _layoutStage, its callback,
  // uses all but the web view without null tests.
  layout()->addWidget(m_stage);
  _refreshPlayerLayer();
}

// Brings every layer in line with the pen, the part and m_playback, and can be called at any time;
// without a stage it does nothing.
void OnlineYoutubePlayer::_refreshPlayerLayer() {
  if (!m_stage) return;
  if (m_webView) m_webView->setVisible(!m_penOn);
  m_frozen->setVisible(m_penOn);
  // The casts here and for the picker rely on the types created in _buildPlayerLayer. Changing a
  // type there means changing it here.
  static_cast<FrozenFrame*>(m_frozen)->setImage(m_frozenFrame);
  m_bigPlay->setVisible(!m_penOn);
  BigPlayFade::of(m_bigPlay)->setPlaying(m_playback.playing);
  m_whiteboard->setVisible(m_penOn);
  m_topStrip->setVisible(!m_penOn && !m_playback.playing);
  auto* picker = static_cast<PartPicker*>(m_partPicker);
  // A single video needs no picker, so it appears from two links on.
  picker->setVisible(!m_penOn && m_links.size() > 1);
  if (m_links.size() > 1) picker->setParts(static_cast<int>(m_links.size()), m_partIndex);
  m_controlBar->setVisible(!m_penOn);
  m_controlBar->setState({.playing = m_playback.playing,
                          .penOn = m_penOn,
                          .position = m_playback.position,
                          .duration = m_playback.duration,
                          .fullscreenIcon = AppIcons::fullscreen,
                          .volume = m_playback.volume});
  m_penOff->setVisible(m_penOn);
  // Placed last, since the new contents can change the size hints used there.
  _layoutStage();
}

void OnlineYoutubePlayer::_layoutStage() {
  if (!m_stage) return;
  const QRect area = m_stage->rect();
  if (m_webView) m_webView->setGeometry(area);
  m_frozen->setGeometry(area);
  m_whiteboard->setGeometry(area);
  // center() of an 800 by 450 stage is (399, 224), so a button of 60 by 60 goes to (369, 194).
  m_bigPlay->move(area.center() - QPoint(m_bigPlay->width() / 2, m_bigPlay->height() / 2));
  m_topStrip->setGeometry(0, 0, area.width(), 54);
  m_partPicker->move(14, 10);
  // The width is left alone; only the height follows the contents.
  m_partPicker->resize(m_partPicker->width(), m_partPicker->sizeHint().height());
  const int barHeight = m_controlBar->sizeHint().height();
  m_controlBar->setGeometry(0, area.height() - barHeight, area.width(), barHeight);
  // On a stage 800 wide, a button of 40 starts at 746 and leaves 14 free at the right edge.
  m_penOff->move(area.width() - m_penOff->width() - 14, 12);
  // Layers bottom to top, as they were made.
  m_frozen->raise();
  m_bigPlay->raise();
  m_whiteboard->raise();
  m_topStrip->raise();
  m_partPicker->raise();
  m_controlBar->raise();
  m_penOff->raise();
}
