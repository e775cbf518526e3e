/*
 * Plays the video files of a chapter one part after another, stores how far playback got, and lets
 * the user draw over the picture. _initPlayer opens a part and ends either ready or with a
 * message; _refresh turns the resulting flags into the visible page and layers, and _layoutStage
 * places and stacks those layers. Signals from the media player drive the rest: an ended part
 * opens the next one, a start pauses the previously active player, and a failure replaces the
 * video with a message. Methods that change state set their flags first and call _refresh
 * afterwards. Resume data is stored under videoKey(), so that key has to stay the same between
 * saving and reopening.
 */
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "core/stats/watch_time.h"
#include "core/storage/resume_store.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "core/tts/sound_device_notice.h"
#include "engine/plugins/media_engine.h"
#include "features/learning/domain/display_name.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "features/smart_board/presentation/widgets/offline_video/annotation_toolbar.h"
#include "features/smart_board/session/video_position_providers.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "features/whiteboard/presentation/whiteboard_look.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/menu_text_button.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/plain_surface.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace {

const QString kOfflinePlayerTag = QStringLiteral("OfflineVideoPlayer");

// The one offline player that most recently started playing, in the whole program.
QPointer<OfflineVideoPlayer>& activeOfflinePlayer() {
  // A QPointer turns null when its player is destroyed, so a stale entry cannot be followed.
  // _onPlaying sets it, and it keeps pointing at a player that has since been paused.
  static QPointer<OfflineVideoPlayer> active;
  return active;
}

// Takes taps over the video (and lets the bands of the controls free).
class VideoTapArea : public QWidget {
 public:
  VideoTapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("videoTapArea"));
  }

 protected:
  // Acts on release, and only if the pointer is still inside, so a press that is dragged off the
  // video before letting go does not toggle playback.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
  }

 private:
  std::function<void()> m_onTap;
};

// The 72 px circle with the symbol last flashed; taps go through it.
class VideoFlashCircle : public QWidget {
 public:
  explicit VideoFlashCircle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("videoFlash"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(72, 72);
  }
  void setPlaying(bool playing) {
    m_playing = playing;
    update();
  }
  bool showsPlay() const { return m_playing; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(VideoPlayerInk::flash));
    p.drawEllipse(QRectF(rect()));
    (m_playing ? AppIcons::playArrow : AppIcons::pause)
        .paint(p, QRectF(rect()), 44, QColor::fromRgba(VideoPlayerInk::controlIcon));
  }

 private:
  bool m_playing = true;
};

// The veil over a video that has not been started: a tap anywhere starts it.
class VideoStartVeil : public QWidget {
 public:
  VideoStartVeil(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("videoStartVeil"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    // An empty widget that only reserves an 88 px square in the layout. paintEvent draws the start
    // button at its geometry, so the circle stays centred above the label at any size. It lets the
    // mouse through, as the label does, so that taps on either reach the veil.
    m_button = new QWidget(this);
    m_button->setFixedSize(88, 88);
    m_button->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addSpacing(AppSpace::m);
    auto* label = new AppText(BiText("Tap to start the video", "वीडियो शुरू करने के लिए दबाएँ"),
                              {.role = AppType::title, .color = AppColors::onDark, .align = Qt::AlignCenter});
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(label);
    column->addStretch(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgba(VideoPlayerInk::veil));
    const QRectF button = QRectF(m_button->geometry());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(VideoPlayerInk::startButton));
    p.drawEllipse(button);
    AppIcons::playArrow.paint(p, button, 56, QColor::fromRgba(VideoPlayerInk::controlIcon));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) m_onTap();
  }

 private:
  std::function<void()> m_onTap;
  QWidget* m_button = nullptr;
};

// "Part 1/2" at the top left.
class VideoPartBadge : public QLabel {
 public:
  explicit VideoPartBadge(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("videoPartBadge"));
    setTextFormat(Qt::PlainText);
    setContentsMargins(AppSpace::s_m, AppSpace::xs, AppSpace::s_m, AppSpace::xs);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(VideoPlayerInk::controlIcon));
    setPalette(pal);
    setFont(AppFonts::font(this, AppType::label.weighted(700)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      // The inner scope ends this painter before QLabel::paintEvent opens its own, since a widget
      // can have only one active painter at a time. The rounded background has to come first so
      // that the text lies on top of it.
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(VideoPlayerInk::badge));
      p.drawRoundedRect(QRectF(rect()), AppRadius::s, AppRadius::s);
    }
    QLabel::paintEvent(event);
  }
};

// A placeholder panel: a symbol or spinner over its lines of text.
}  // namespace

// The ready screen: the video with its layers, placed by the player on every resize.
class OfflineVideoPlayer::Stage : public QWidget {
 public:
  explicit Stage(OfflineVideoPlayer* owner) : m_owner(owner) { setObjectName(QStringLiteral("videoStage")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(VideoPlayerInk::panel));
  }
  // The stage can change size without the player doing so, for instance when it becomes the
  // current page of the stacked layout, so it asks for a new layout itself.
  void resizeEvent(QResizeEvent*) override { m_owner->_layoutStage(); }

 private:
  OfflineVideoPlayer* m_owner;
};

OfflineVideoPlayer::OfflineVideoPlayer(kit::ProviderContainer& container, std::optional<ChapterContent> chapter,
                                       Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_chapter(std::move(chapter)), m_options(std::move(options)) {
  setObjectName(QStringLiteral("offlineVideoPlayer"));
  m_parts = m_chapter ? m_chapter->videoParts : QStringList();
  m_annotations = new WhiteboardController(this);

  m_pages = new QStackedLayout(this);
  m_pages->setContentsMargins(0, 0, 0, 0);
  m_states = addPageStates(m_pages, QStringLiteral("video"),
                           {.margins = QMargins(AppSpace::xxl, AppSpace::xxl, AppSpace::xxl, AppSpace::xxl),
                            .onDark = true,
                            .fill = VideoPlayerInk::panel,
                            .loadingText = BiText("Loading video...")});
  m_stage = new Stage(this);
  m_pages->addWidget(m_stage);

  // Without a media engine m_player stays null. The widget is still built in full, and _initPlayer
  // later reports the missing player as a message, which is why other methods check m_player
  // before using it.
  if (auto* engine = container.read(appPluginsProvider).find<engine::MediaEngine>()) {
    m_player = engine->createPlayer(this);
  }
  if (m_player) {
    if (auto* video = container.read(appPluginsProvider).find<engine::MediaVideo>()) {
      m_output = video->createVideoOutput(*m_player, m_stage);
    }
    connect(m_player, &engine::MediaPlayer::completedChanged, this, &OfflineVideoPlayer::_onCompleted);
    connect(m_player, &engine::MediaPlayer::playingChanged, this, &OfflineVideoPlayer::_onPlaying);
    connect(m_player, &engine::MediaPlayer::failed, this, &OfflineVideoPlayer::_fail);
    connect(m_player, &engine::MediaPlayer::soundUnavailable, this, [this] {
      SoundDeviceNotice::report(SoundDeviceNotice::Kind::output, QStringLiteral("No sound output device"));
      _refresh();
    });
  }
  // Gives _layoutStage an output widget to place even when there is no player or no video plugin;
  // a plain panel then stands where the picture would be.
  if (!m_output) m_output = new PlainSurface({.fill = VideoPlayerInk::panel}, m_stage);
  m_output->setObjectName(QStringLiteral("videoOutput"));

  m_tapArea = new VideoTapArea([this] { togglePlayPause(); }, m_stage);
  m_flashCircle = new VideoFlashCircle(m_stage);
  m_badge = new VideoPartBadge(m_stage);
  // _refresh also writes this text, but a language change does not run _refresh, so the badge has
  // to follow the locale by itself. adjustSize is needed because the translated word has another
  // width.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, m_badge, [this] {
    static_cast<QLabel*>(m_badge)->setText(partBadgeText());
    m_badge->adjustSize();
  });
  // A PC without a working sound device still plays the picture; the teacher is told why it is silent.
  m_silentNotice = new Notice({.tone = NoticeTone::warning, .filled = true, .name = QStringLiteral("videoNoSound")}, m_stage);
  m_silentNotice->setMessage(BiText("No sound device: the video plays without sound",
                                        "ध्वनि उपकरण नहीं मिला: वीडियो बिना आवाज़ के चल रहा है"));
  m_silentNotice->hide();
  m_veil = new VideoStartVeil([this] { startFromVeil(); }, m_stage);
  _buildControlBar();
  m_annotationToolbar = new AnnotationToolbar(*m_annotations, m_stage);

  // Has to come last: opening a part runs _refresh, which touches the badge, veil, notice, control
  // bar and annotation toolbar without checking that they exist.
  _openStoredPart();
}

OfflineVideoPlayer::~OfflineVideoPlayer() {
  m_saveTimer.cancel();
  m_flashTimer.cancel();
  // Cuts the player's signals before anything is deleted, so that stopping or closing during the
  // teardown cannot call back into this half-destroyed object.
  if (m_player) disconnect(m_player, nullptr, this, nullptr);
  if (activeOfflinePlayer() == this) activeOfflinePlayer() = nullptr;
  // No position is stored here: at most the last 3 s of progress are not kept. The output goes before
  // its player, as a picture drawn from a player's instance must.
  delete m_output;
  m_output = nullptr;
  delete m_player.data();
}

// The resume key given in the options wins over the chapter's id. Position and part index are both
// stored under this one key, so a player with neither a resume key nor a chapter uses the empty
// string.
QString OfflineVideoPlayer::videoKey() const {
  if (m_options.resumeKey) return *m_options.resumeKey;
  return m_chapter ? m_chapter->id() : QString();
}

// Chapters are compared by id alone, and no chapter counts as an empty id. Passing the same
// chapter again therefore leaves playback undisturbed, even if its list of parts has changed.
void OfflineVideoPlayer::setChapter(std::optional<ChapterContent> chapter) {
  const QString oldId = m_chapter ? m_chapter->id() : QString();
  const QString newId = chapter ? chapter->id() : QString();
  if (oldId == newId) return;
  m_chapter = std::move(chapter);
  m_parts = m_chapter ? m_chapter->videoParts : QStringList();
  _openStoredPart();
}

// The stored index may be out of range for the current parts. With 2 parts, last is 1, so a stored
// 3 opens part index 1. With no parts, last is max(-1, 0) = 0, which keeps the clamp's bounds
// valid and lets _initPlayer show its message for the empty list.
void OfflineVideoPlayer::_openStoredPart() {
  const int last = std::max(static_cast<int>(m_parts.size()) - 1, 0);
  _initPlayer(std::clamp(ResumeStore::videoPartIndex(videoKey()), 0, last));
}

// Clears m_loading as well as m_ready, because _refresh tests loading first and would otherwise
// keep showing the spinner instead of the message. Stopping the save timer keeps a failed video
// from writing a resume position.
void OfflineVideoPlayer::_showMessage(const QString& message) {
  m_ready = false;
  m_loading = false;
  m_message = message;
  m_saveTimer.cancel();
  m_states.setMessage(BiText(message), m_chapter ? BiText(displayChapterName(*m_chapter)) : BiText(),
                      AppIcons::videoFile);
  _refresh();
}

void OfflineVideoPlayer::_fail(const QString& error) {
  m_saveTimer.cancel();
  _showMessage(QStringLiteral("Could not load video: ") + error);
}

// Opens part `index`, then applies volume, start position and speed in that order. autoContinue is
// true when the previous part has just ended: playback then starts whatever the autoPlay option
// says, and the stored position is skipped so that the new part begins at its start. Every early
// return leaves a message on screen.
void OfflineVideoPlayer::_initPlayer(int index, bool autoContinue) {
  if (m_parts.isEmpty()) {
    _showMessage(QStringLiteral("No video file found for this chapter."));
    return;
  }
  // value() gives an empty path for an index outside the list, so such an index ends in the
  // missing-file message below rather than in an invalid access.
  const QString path = m_parts.value(index);
  if (!QFileInfo(path).isFile()) {
    _showMessage(QStringLiteral("Video file missing: ") + path);
    return;
  }
  const bool play = autoContinue || m_options.autoPlay;
  // All flags are reset before open(), since a failure event can arrive while it runs and set
  // m_message. Clearing the message any later would wipe out that failure, and the check after
  // open() would miss it. m_started follows `play`, so the start veil appears only when playback
  // waits for a tap.
  m_loading = true;
  m_message.reset();
  m_ready = false;
  m_endHandled = false;
  m_started = play;
  m_partIndex = index;
  _refresh();
  if (!m_player) {
    _fail(QStringLiteral("no media player on this machine"));
    return;
  }
  if (auto error = m_player->open(path, play)) {
    _fail(*error);
    return;
  }
  // A file that is no video fails while it opens, through the player's failure event.
  if (m_message) return;
  m_player->setVolume(100);
  if (!autoContinue) {
    // A stored position takes precedence, and the provider's initial position is used only when
    // the stored one is below 1. With 0 stored and 95 in the provider, playback starts at 95 s;
    // with 40 stored, it starts at 40 s. Either way the provider is set back to 0 after a
    // successful seek, so its value cannot be applied to a video opened later.
    qint64 position = ResumeStore::videoPos(videoKey());
    auto& initial = m_container.read(videoInitialPositionProvider);
    if (position < 1) position = initial.state();
    if (position > 0) {
      if (auto error = m_player->seek(static_cast<double>(position))) {
        _fail(*error);
        return;
      }
      initial.setState(0);
    }
  }
  // m_speed outlives a single file, so a speed chosen during part 1 is applied again when part 2
  // opens.
  if (m_speed != 1.0) {
    if (auto error = m_player->setRate(m_speed)) {
      _fail(*error);
      return;
    }
  }
  // Saving starts only after open, seek and rate have all succeeded, so a part that fails here
  // does not overwrite the stored position. m_ready is set at the same point and lets _onCompleted
  // and startFromVeil act.
  m_saveTimer = kit::Clock::instance().periodic(kSaveInterval, [this] { _saveTick(); });
  m_ready = true;
  m_loading = false;
  _refresh();
}

// Watch time grows by one full interval if the video is playing at the moment of the tick; an
// interval count of 3000 adds 3 seconds. The position is cut to whole seconds, so 12.9 is stored
// as 12. A position of 0 is not stored, which keeps an earlier resume point from being replaced
// before playback has moved.
void OfflineVideoPlayer::_saveTick() {
  if (!m_player) return;
  const int position = static_cast<int>(std::trunc(m_player->position()));
  if (m_player->playing()) WatchTime::addSeconds(static_cast<int>(kSaveInterval.count() / 1000));
  if (position <= 0) return;
  m_container.read(videoResumePositionProvider).setState({videoKey(), position});
  ResumeStore::saveVideoPos(videoKey(), position);
  ResumeStore::saveVideoPartIndex(videoKey(), m_partIndex);
}

// Ends a part once: m_endHandled blocks repeated completion events until _initPlayer resets it,
// and m_ready blocks events that arrive before a part has finished opening. With 2 parts, the end
// of index 0 gives 1 < 2 and opens index 1; the end of index 1 gives 2 < 2, which is false, so the
// chapter is over.
void OfflineVideoPlayer::_onCompleted(bool completed) {
  if (!completed || m_endHandled || !m_ready) return;
  m_endHandled = true;
  const QString key = videoKey();
  if (m_partIndex + 1 < m_parts.size()) {
    // The next part becomes the resume point, at its start.
    ResumeStore::clearVideoPos(key);
    ResumeStore::saveVideoPartIndex(key, m_partIndex + 1);
    _initPlayer(m_partIndex + 1, true);
    return;
  }
  // Nothing is left to resume: a later save tick would store the end of the last part again.
  m_saveTimer.cancel();
  ResumeStore::clearVideoPos(key);
  // Called last, after the resume data is settled, so this method touches nothing more once the
  // callback has run.
  if (m_options.onVideoEnd) m_options.onVideoEnd();
}

void OfflineVideoPlayer::_onPlaying(bool playing) {
  // Acts only on the change from stopped to playing. Pausing the other player makes it report
  // false to its own _onPlaying, which then only updates its m_wasPlaying, so the two do not pause
  // each other in turn.
  if (playing && !m_wasPlaying) {
    QPointer<OfflineVideoPlayer>& active = activeOfflinePlayer();
    if (active && active != this && active->m_player) active->m_player->pause();
    active = this;
    // Seeking again to where it stands once this event is over makes the picture follow the sound at once.
    const double at = m_player ? m_player->position() : 0;
    // The zero delay runs the seek after the current event has returned. The timer is dropped if
    // this widget is destroyed first, and the captured pointer is checked in case the player alone
    // is gone.
    QTimer::singleShot(0, this, [player = m_player, at] {
      if (player) (void)player->seek(at);
    });
  }
  m_wasPlaying = playing;
}

// Does nothing before the part is ready or after it has started. Setting m_started hides the veil
// and shows the tap area through _refresh, so from then on taps go to togglePlayPause.
void OfflineVideoPlayer::startFromVeil() {
  if (!m_ready || m_started || !m_player) return;
  m_player->play();
  m_started = true;
  _refresh();
}

void OfflineVideoPlayer::togglePlayPause() {
  if (!m_started || !m_player) return;
  if (m_player->playing()) {
    m_player->pause();
    _flash(false);
  } else {
    m_player->play();
    _flash(true);
  }
}

// The circle shows the state just entered: the play symbol after starting, the pause symbol after
// pausing. It stays up for kFlashTime, after which the timer clears m_flashShown and refreshes.
void OfflineVideoPlayer::_flash(bool playing) {
  m_flashPlaying = playing;
  m_flashShown = true;
  static_cast<VideoFlashCircle*>(m_flashCircle)->setPlaying(playing);
  m_flashTimer = kit::Clock::instance().singleShot(kFlashTime, [this] {
    m_flashShown = false;
    _refresh();
  });
  _refresh();
}

// The speed is kept even without a player or when setRate fails, because _initPlayer applies
// m_speed to the next file it opens. Only the control bar needs updating, as its button shows the
// value.
void OfflineVideoPlayer::setSpeed(double speed) {
  m_speed = speed;
  if (m_player) (void)m_player->setRate(speed);
  _refreshControlBar();
}

// Turning the pen on pauses the video; turning it off does not start it again. The strokes live in
// m_annotations, so they are still there when the next layer is created.
void OfflineVideoPlayer::setDrawing(bool on) {
  if (on == m_drawing) return;
  if (on && m_player) m_player->pause();
  m_drawing = on;
  if (on) {
    // Each pen session gets a layer of its own over the player's controller, which keeps the strokes.
    m_drawingLayer = new DigitalWhiteboard(
        m_container, {.backgroundColor = WhiteboardInk::overlay, .showToolbar = false, .controller = m_annotations.data()},
        m_stage);
    m_drawingLayer->setObjectName(QStringLiteral("videoDrawingLayer"));
  } else if (m_drawingLayer) {
    // deleteLater acts only once control returns to the event loop, so the layer is hidden at
    // once. The pointer is then cleared, which keeps _refresh and _layoutStage from using a layer
    // that is about to be deleted.
    m_drawingLayer->hide();
    m_drawingLayer->deleteLater();
    m_drawingLayer = nullptr;
  }
  _refresh();
}

// The index counts from 0 and the badge from 1, so index 0 of 2 parts reads 1/2. A video with a
// single part gets an empty text, and _refresh hides its badge.
QString OfflineVideoPlayer::partBadgeText() const {
  if (m_parts.size() <= 1) return {};
  const QString numbers = QString::number(m_partIndex + 1) + QLatin1Char('/') + QString::number(m_parts.size());
  return ::tr("Part ", "भाग ") + numbers;
}

QString OfflineVideoPlayer::speedText(double speed) {
  return kit::shortestDouble(speed) + QLatin1Char('x');
}

// isVisibleTo asks whether the area would be visible if the player itself were shown, so this
// accessor and the three below also answer correctly before the window is on screen. They return
// null while the loading or message page is in front, since the stage is hidden then.
QWidget* OfflineVideoPlayer::tapArea() const {
  return m_tapArea->isVisibleTo(const_cast<OfflineVideoPlayer*>(this)) ? m_tapArea : nullptr;
}
QWidget* OfflineVideoPlayer::startVeil() const {
  return m_veil->isVisibleTo(const_cast<OfflineVideoPlayer*>(this)) ? m_veil : nullptr;
}
QWidget* OfflineVideoPlayer::partBadge() const {
  return m_badge->isVisibleTo(const_cast<OfflineVideoPlayer*>(this)) ? m_badge : nullptr;
}
QWidget* OfflineVideoPlayer::flashCircle() const {
  return m_flashCircle->isVisibleTo(const_cast<OfflineVideoPlayer*>(this)) ? m_flashCircle : nullptr;
}

// The previous, next and done buttons exist only if their callbacks were set in the options when
// the player was built. Undo and clear are always created, and _refreshControlBar shows them only
// while drawing.
void OfflineVideoPlayer::_buildControlBar() {
  m_controlBar = new PlainSurface({.fill = VideoPlayerInk::controlStrip, .radius = AppRadius::s}, m_stage);
  m_controlBar->setObjectName(QStringLiteral("videoControlBar"));
  auto* row = new QHBoxLayout(m_controlBar);
  row->setContentsMargins(AppSpace::xs, AppSpace::xxs, AppSpace::xs, AppSpace::xxs);
  row->setSpacing(AppSpace::xxs);
  const IconButton::Options white{.selectedColor = VideoPlayerInk::controlIcon,
                                      .selectedWash = VideoPlayerInk::controlWash,
                                      .color = VideoPlayerInk::controlIcon,
                                      .iconSize = 22,
                                      .boxSize = 36};
  IconButton::Options done = white;
  done.color = VideoPlayerInk::doneAccent;
  const auto add = [&](AppIcon icon, const QString& tip, std::function<void()> action,
                       const IconButton::Options& style, const QString& name) {
    auto* button = new IconButton(icon, tip, std::move(action), style, m_controlBar);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
  };
  if (m_options.onPreviousChapter) {
    add(AppIcons::skipPrevious, ::tr("Previous", "पिछला"), m_options.onPreviousChapter, white,
        QStringLiteral("videoPrevious"));
  }
  if (m_options.onNextChapter) {
    add(AppIcons::skipNext, ::tr("Next", "अगला"), m_options.onNextChapter, white, QStringLiteral("videoNext"));
  }
  m_drawButton = add(AppIcons::drawingPen, QString(), [this] { setDrawing(!m_drawing); }, white,
                     QStringLiteral("videoDrawToggle"));
  m_undoButton = add(AppIcons::undo, QStringLiteral("Undo"), [this] { m_annotations->undo(); }, white,
                     QStringLiteral("videoUndo"));
  m_clearButton = add(AppIcons::deleteSweep, ::tr("Clear", "मिटाएँ"), [this] { m_annotations->clear(); }, white,
                      QStringLiteral("videoClear"));
  if (m_options.onChapterDone) {
    add(AppIcons::checkCircle, ::tr("Done", "पूर्ण"), m_options.onChapterDone, done, QStringLiteral("videoDone"));
  }
  auto* menu = new QMenu(this);
  // The entries are rebuilt each time the menu opens, so the bold, coloured one matches m_speed at
  // that moment. Comparing doubles with == works for speeds picked here, as setSpeed stores the
  // same value from kSpeeds. clear() deletes the old actions because the menu owns them, and each
  // action owns its label.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    for (double s : kSpeeds) {
      auto* item = new QWidgetAction(menu);
      auto* label = new QLabel(speedText(s));
      label->setTextFormat(Qt::PlainText);
      label->setContentsMargins(AppSpace::l, AppSpace::xs_s, AppSpace::l, AppSpace::xs_s);
      QFont lf = label->font();
      lf.setWeight(s == m_speed ? QFont::Bold : QFont::Normal);
      label->setFont(lf);
      if (s == m_speed) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, QColor::fromRgba(VideoPlayerInk::speedCurrent));
        label->setPalette(lp);
      }
      item->setDefaultWidget(label);
      connect(item, &QAction::triggered, this, [this, s] { setSpeed(s); });
      menu->addAction(item);
    }
  });
  m_speedButton = new MenuTextButton(VideoPlayerInk::controlIcon, menu, m_controlBar);
  m_speedButton->setObjectName(QStringLiteral("videoSpeed"));
  m_speedButton->setToolTip(QStringLiteral("Speed"));
  row->addWidget(m_speedButton);
  _refreshControlBar();
}

// Showing or hiding undo and clear changes the width of the bar, which is aligned to the right
// edge, so it has to be laid out again after every update.
void OfflineVideoPlayer::_refreshControlBar() {
  m_drawButton->setToolTip(m_drawing ? ::tr("Stop Drawing", "ड्रॉइंग बंद") : ::tr("Draw on Video", "वीडियो पर लिखें"));
  m_drawButton->setSelected(m_drawing);
  m_undoButton->setVisible(m_drawing);
  m_clearButton->setVisible(m_drawing);
  m_speedButton->setText(speedText(m_speed));
  m_controlBar->adjustSize();
  _layoutStage();
}

// Derives everything visible from the flags, so it can be called at any time and repeatedly.
// Loading wins over a message, and a message over the ready stage. The tap area is hidden while
// drawing, so a pen tap cannot toggle playback. A new drawing layer becomes visible here too,
// because a child added to a widget already on screen stays hidden until it is shown. The last
// call updates the control bar and lays out the stage, by which time the sizes set above are
// final.
void OfflineVideoPlayer::_refresh() {
  if (m_loading) {
    m_pages->setCurrentWidget(m_states.loading);
  } else if (m_message) {
    m_pages->setCurrentWidget(m_states.messageBox);
  } else if (m_ready) {
    m_pages->setCurrentWidget(m_stage);
  }
  m_tapArea->setVisible(m_started && !m_drawing);
  m_flashCircle->setVisible(m_flashShown);
  m_badge->setVisible(m_parts.size() > 1);
  static_cast<QLabel*>(m_badge)->setText(partBadgeText());
  m_badge->adjustSize();
  m_silentNotice->setVisible(m_player && !m_player->hasSound() && m_ready);
  m_silentNotice->adjustSize();
  m_veil->setVisible(!m_started);
  m_annotationToolbar->setVisible(m_drawing);
  if (m_drawingLayer) m_drawingLayer->setVisible(m_drawing);
  _refreshControlBar();
}

void OfflineVideoPlayer::_layoutStage() {
  // During construction the control bar is refreshed before the annotation toolbar has been
  // created, and that call has to stop here.
  if (!m_stage || !m_controlBar || !m_annotationToolbar) return;
  const QRect all = m_stage->rect();
  m_output->setGeometry(all);
  // Leaves kTopBand and kBottomBand uncovered, so a tap close to the controls does not pause the
  // video.
  m_tapArea->setGeometry(all.adjusted(0, kTopBand, 0, -kBottomBand));
  m_flashCircle->move(all.center() - QPoint(36, 36));
  m_badge->move(AppSpace::m, AppSpace::m);
  // In the top band beside the part badge, where the controls are: it covers none of the picture's
  // middle and none of the start veil's button.
  const int noticeLeft = m_badge->isVisible() ? m_badge->geometry().right() + AppSpace::s : AppSpace::m;
  m_silentNotice->move(noticeLeft, AppSpace::xs);
  m_veil->setGeometry(all);
  if (m_drawingLayer) m_drawingLayer->setGeometry(all);
  const QSize bar = m_controlBar->sizeHint();
  // QRect::right() is x + width - 1, hence the + 1. On a stage 800 px wide with a 200 px bar, x is
  // 799 - 200 + 1 = 600, less the gap of AppSpace::s. The toolbar below follows the same rule:
  // with a height of 450 and a 44 px toolbar, y is 449 - 44 + 1 = 406, so it ends exactly at the
  // bottom edge.
  m_controlBar->setGeometry(all.right() - bar.width() - AppSpace::s + 1, AppSpace::xs, bar.width(), bar.height());
  const int toolbarHeight = m_annotationToolbar->sizeHint().height();
  m_annotationToolbar->setGeometry(0, all.bottom() - toolbarHeight + 1, all.width(), toolbarHeight);
  // Bottom to top: output, tap area, flash, badge, veil, drawing layer, control bar, annotation toolbar.
  m_tapArea->raise();
  // Each raise() puts its widget on top of all its siblings, so the order of these calls is the
  // stacking order. The veil has to come after the tap area to receive the first tap, and the two
  // bars after the drawing layer, or the layer would cover the button that ends drawing.
  m_flashCircle->raise();
  m_badge->raise();
  m_silentNotice->raise();
  m_veil->raise();
  if (m_drawingLayer) m_drawingLayer->raise();
  m_controlBar->raise();
  m_annotationToolbar->raise();
}

void OfflineVideoPlayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutStage();
}
