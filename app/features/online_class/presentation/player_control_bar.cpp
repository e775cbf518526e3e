/*
 * Shows the seek slider, the times and the buttons of a video player, and passes what the user
 * does to callbacks. The owner hands in a complete State through setState, and _apply writes it
 * into the widgets. A press on play or pen changes nothing here by itself: the look follows when
 * the owner answers with a new state. The slider is the exception, as it keeps the user's place
 * while it is being dragged.
 */
#include "features/online_class/presentation/player_control_bar.h"

#include "core/l10n/app_locale.h"
#include "core/remote/presentation/volume_control.h"
#include "core/theme/app_tokens.h"
#include "features/online_class/presentation/player_layers.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/app_text.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

// Rounds to whole seconds and never turns minutes into hours: 75.4 gives "01:15", 59.5 gives
// "01:00" and 3725 gives "62:05". Negative, infinite and NaN values give "00:00".
QString fmtTime(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Past any video's length the rounding would overflow; such a value is no real position.
  const qint64 whole = seconds > 1e12 ? 0 : std::llround(seconds);
  return QStringLiteral("%1:%2")
      .arg(whole / 60, 2, 10, QLatin1Char('0'))
      .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Rounds up so that the last fraction of a second can be reached: 212.3 gives 213. An unknown
// length gives 1, which keeps the range from being empty, and the cap of 1e9 keeps the result
// within an int.
int PlayerControlBar::sliderMaximum(double duration) {
  if (!std::isfinite(duration) || duration <= 0) return 1;
  return static_cast<int>(std::min<double>(std::ceil(duration), 1e9));
}

namespace {

BiText playPauseTip(bool playing) {
  return playing ? BiText("Pause", "Pause / रोकें") : BiText("Play", "Play / चलाएँ");
}

BiText penTip(bool penOn) {
  return penOn ? BiText("Pen off", "Pen off / पेन बंद") : BiText("Pen", "Pen / पेन");
}

// Calling an empty std::function throws, so an action the owner left out is skipped.
void runAction(const std::function<void()>& action) {
  if (action) action();
}

}  // namespace

// The changing icons, tips and times are left blank or provisional here. The closing _apply fills
// them in, so it must come after every widget has been made.
PlayerControlBar::PlayerControlBar(Actions actions, State state, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_state(state) {
  setObjectName(QStringLiteral("playerControlBar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(AppSpace::m_l, AppSpace::l_xl, AppSpace::m_l, AppSpace::s);
  column->setSpacing(AppSpace::xxs);

  auto* upper = new QHBoxLayout;
  upper->setSpacing(AppSpace::s_m);
  const AppTextOptions timeText{.role = AppType::label, .color = AppColors::onDark, .wrap = false};
  m_positionText = new AppText({}, timeText, this);
  m_durationText = new AppText({}, timeText, this);
  m_slider = new QSlider(Qt::Horizontal, this);
  m_slider->setObjectName(QStringLiteral("playerSeekSlider"));
  // Without focus the slider takes no arrow keys, so they cannot move the video position by
  // accident.
  m_slider->setFocusPolicy(Qt::NoFocus);
  QPalette palette = m_slider->palette();
  palette.setColor(QPalette::Highlight, AppColors::color(AppColors::videoSite));
  palette.setColor(QPalette::Button, AppColors::color(AppColors::videoSite));
  m_slider->setPalette(palette);
  // Each step of a drag is only a preview, in whole seconds. The final value goes out once, when
  // the handle is released.
  connect(m_slider, &QSlider::sliderMoved, this, [this](int value) {
    if (m_actions.onSeekPreview) m_actions.onSeekPreview(value);
  });
  connect(m_slider, &QSlider::sliderReleased, this, [this] {
    if (m_actions.onSeekCommit) m_actions.onSeekCommit(m_slider->value());
  });
  m_fullscreen = new IconButton(m_state.fullscreenIcon, {}, [this] { runAction(m_actions.onFullscreen); },
                                      playerButtonOptions(), this);
  m_fullscreen->setObjectName(QStringLiteral("playerFullscreenButton"));
  m_shownFullscreenIcon = m_state.fullscreenIcon;
  upper->addWidget(m_positionText);
  // The slider takes all the spare width; the times and the button keep their own.
  upper->addWidget(m_slider, 1);
  upper->addWidget(m_durationText);
  upper->addWidget(m_fullscreen);
  column->addLayout(upper);

  auto* lower = new QHBoxLayout;
  lower->setSpacing(AppSpace::xs_s);
  lower->addStretch(1);
  m_playPause = new IconButton(AppIcons::pause, {}, [this] { runAction(m_actions.onPlayPause); },
                                     playerButtonOptions({.iconSize = 32, .boxSize = 50}), this);
  m_playPause->setObjectName(QStringLiteral("playerPlayPauseButton"));
  auto* previous = new IconButton(AppIcons::skipPrevious, ::tr("Previous", "Previous / पिछला"),
                                        [this] { runAction(m_actions.onPrevious); }, playerButtonOptions(), this);
  previous->setObjectName(QStringLiteral("playerPreviousButton"));
  auto* next = new IconButton(AppIcons::skipNext, ::tr("Next", "Next / अगला"),
                                    [this] { runAction(m_actions.onNext); }, playerButtonOptions(), this);
  next->setObjectName(QStringLiteral("playerNextButton"));
  auto* nextChapter =
      new IconButton(AppIcons::menuBook, ::tr("Next chapter", "Next chapter / अगला अध्याय"),
                           [this] { runAction(m_actions.onNextChapter); }, playerButtonOptions(), this);
  nextChapter->setObjectName(QStringLiteral("playerNextChapterButton"));
  m_pen = new IconButton(AppIcons::drawingPen, {}, [this] { runAction(m_actions.onPen); }, playerButtonOptions(), this);
  m_pen->setObjectName(QStringLiteral("playerPenButton"));
  m_volume = new VolumeControl(
      m_state.volume,
      [this](int volume) {
        if (m_actions.onVolume) m_actions.onVolume(volume);
      },
      true, this);
  auto* settings =
      new IconButton(AppIcons::tune, ::tr("Settings (volume/quality)", "Settings (आवाज़/क्वालिटी)"),
                           [this] { runAction(m_actions.onSettings); }, playerButtonOptions(), this);
  settings->setObjectName(QStringLiteral("playerSettingsButton"));
  // The list gives the order from left to right, and the casts give its entries one common type.
  // The stretches on both sides keep the group centred.
  for (QWidget* w : {static_cast<QWidget*>(m_playPause), static_cast<QWidget*>(previous),
                     static_cast<QWidget*>(next), static_cast<QWidget*>(nextChapter), static_cast<QWidget*>(m_pen),
                     static_cast<QWidget*>(m_volume), static_cast<QWidget*>(settings)}) {
    lower->addWidget(w, 0, Qt::AlignVCenter);
  }
  lower->addStretch(1);
  column->addLayout(lower);
  _apply();
}

// Replaces the whole state: a field the caller leaves out goes to its default, not to its former
// value.
void PlayerControlBar::setState(const State& state) {
  m_state = state;
  _apply();
}

QString PlayerControlBar::positionText() const {
  return m_positionText->text();
}

QString PlayerControlBar::durationText() const {
  return m_durationText->text();
}

void PlayerControlBar::_apply() {
  m_positionText->setText(BiText(fmtTime(m_state.position)));
  m_durationText->setText(BiText(fmtTime(m_state.duration)));
  const int maximum = sliderMaximum(m_state.duration);
  const double position = std::isfinite(m_state.position) ? m_state.position : 0;
  // While the user holds the handle, neither range nor value is touched. Otherwise a report of
  // second 31 would pull the handle back during a drag to 90.
  if (!m_slider->isSliderDown()) {
    const QSignalBlocker quiet(m_slider);
    // The range goes first because setValue cuts to the current one: with the old maximum of 1, a
    // position of 100 would end up at 1.
    m_slider->setRange(0, maximum);
    // A position past the end stops at the maximum. The check for finite values above matters
    // here, as NaN cannot be turned into an int.
    m_slider->setValue(static_cast<int>(std::clamp<double>(std::round(position), 0, maximum)));
  }
  m_fullscreen->setIcon(m_state.fullscreenIcon);
  m_fullscreen->setLabel(::tr("Fullscreen", "Fullscreen / फुल स्क्रीन"));
  m_playPause->setIcon(m_state.playing ? AppIcons::pause : AppIcons::playArrow);
  m_playPause->setLabel(playPauseTip(m_state.playing));
  m_pen->setIcon(m_state.penOn ? AppIcons::editOff : AppIcons::drawingPen);
  m_pen->setLabel(penTip(m_state.penOn));
  // Starting from the button's own options changes the colour alone and keeps its sizes.
  IconButton::Options penLook = m_pen->options();
  penLook.color = m_state.penOn ? AppColors::danger : AppColors::onDark;
  m_pen->setOptions(penLook);
  // The volume control is touched only when the value differs, so the frequent position updates
  // leave it alone.
  if (m_volume->volume() != m_state.volume) m_volume->setVolume(m_state.volume);
}

void PlayerControlBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient shade(0, 0, 0, height());
  // The shade reaches full strength at 35 % of the height and holds it to the bottom: on a bar 100
  // high, the fade takes the top 35.
  shade.setColorAt(0, AppColors::color(0));
  shade.setColorAt(0.35, AppColors::color(AppColors::videoShade));
  shade.setColorAt(1, AppColors::color(AppColors::videoShade));
  p.fillRect(rect(), shade);
}
