/*
 * Shows a speaker button with a fold-out slider and passes the volume the user picks to a
 * callback. After construction the stored volume changes only through setVolume, so a click
 * travels out through the callback and must come back from the owner before the icon and tool tip
 * follow. overPlugin closes that loop with the engine's plugin, converting between percentages and
 * fractions. Use of the control starts a countdown that folds the slider away.
 */
#include "core/remote/presentation/volume_control.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/volume_control.h"
#include "kit/format.h"
#include "shared/widgets/icon_button.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QSlider>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kVolumeIconSize = 22;
constexpr int kButtonSize = 40;
constexpr int kAnimationMs = 160;

QString sliderStyle(bool onDark) {
  const QString active = AppColors::css(onDark ? AppColors::onDark : AppColors::primary);
  const QString inactive = AppColors::css(onDark ? AppColors::onDarkTrack : AppColors::fieldFill);
  return QStringLiteral(
             "QSlider::groove:horizontal{height:3px;background:%2;border-radius:1px;}"
             "QSlider::sub-page:horizontal{height:3px;background:%1;border-radius:1px;}"
             "QSlider::handle:horizontal{background:%1;width:12px;height:12px;margin:-5px "
             "0;border-radius:6px;}")
      .arg(active, inactive);
}

}  // namespace

VolumeControl::VolumeControl(int volume, std::function<void(int)> onVolumeChanged, bool onDark,
                             QWidget* parent)
    : QWidget(parent), m_onVolumeChanged(std::move(onVolumeChanged)), m_onDark(onDark), m_volume(volume) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* button = new IconButton(AppIcons::volumeUp, {}, {},
                                {.hover = IconButtonHover::none,
                                 .iconSize = kVolumeIconSize,
                                 .boxSize = kButtonSize,
                                 .fixedSize = true},
                                this);
  m_button = button;
  layout->addWidget(button);

  m_sliderBox = new QWidget(this);
  // Starts folded: the slider inside keeps its full fixed width, and the growing box uncovers it.
  m_sliderBox->setFixedWidth(0);
  auto* boxLayout = new QHBoxLayout(m_sliderBox);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  m_slider = new QSlider(Qt::Horizontal, m_sliderBox);
  m_slider->setRange(0, 100);
  m_slider->setTracking(true);
  m_slider->setFixedWidth(kSliderWidth);
  m_slider->setStyleSheet(sliderStyle(onDark));
  boxLayout->addWidget(m_slider);
  layout->addWidget(m_sliderBox);

  m_animation = new QVariantAnimation(this);
  m_animation->setDuration(kAnimationMs);
  m_animation->setEasingCurve(QEasingCurve::OutCubic);
  connect(m_animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& width) { m_sliderBox->setFixedWidth(width.toInt()); });

  connect(m_button, &QAbstractButton::clicked, this, [this] { _press(); });
  // Setting the slider from code fires this signal as well; the flag keeps such a change from
  // being reported as the user's choice.
  connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
    if (!m_settingSlider) _slid(value);
  });
  _refresh();
}

// The timer's callback uses this, so it must not fire once the control is gone.
VolumeControl::~VolumeControl() {
  m_collapse.cancel();
}

VolumeControl* VolumeControl::overPlugin(engine::VolumeControl& plugin, bool onDark, QWidget* parent) {
  // A guarded pointer, because the control may outlive the plugin; later changes are then dropped.
  QPointer<engine::VolumeControl> target(&plugin);
  // Rounding matters here: 0.29 * 100 comes out just below 29 in floating point, and plain
  // truncation would show 28.
  auto* control = new VolumeControl(
      static_cast<int>(kit::roundToInt(plugin.volume() * 100)),
      [target](int volume) {
        if (target) target->setVolume(volume / 100.0);
      },
      onDark, parent);
  connect(&plugin, &engine::VolumeControl::volumeChanged, control,
          [control](double volume) { control->setVolume(static_cast<int>(kit::roundToInt(volume * 100))); });
  return control;
}

AppIcon VolumeControl::iconFor(int volume) {
  if (volume <= 0) return AppIcons::volumeOff;
  return volume < 50 ? AppIcons::volumeDown : AppIcons::volumeUp;
}

QString VolumeControl::toolTipFor(int volume) {
  if (volume <= 0) return ::tr("Unmute", "आवाज़ चालू");
  return ::tr("Mute", "आवाज़ बंद") + QStringLiteral("  (%1%)").arg(volume);
}

void VolumeControl::setVolume(int volume) {
  m_volume = volume;
  _refresh();
}

void VolumeControl::_refresh() {
  const QRgb color = m_volume <= 0 ? AppColors::danger : (m_onDark ? AppColors::onDark : AppColors::secondaryText);
  static_cast<IconButton*>(m_button)->setLook(iconFor(m_volume), toolTipFor(m_volume), color);
  // setValue emits its signal before it returns, so the flag only has to be up around that one
  // call.
  m_settingSlider = true;
  // Only the slider is clamped: for a volume of 120 it stands at 100, while m_volume and the tool
  // tip keep 120.
  m_slider->setValue(std::clamp(m_volume, 0, 100));
  m_settingSlider = false;
}

// A press on a folded control only opens it. Once open, a press at volume 70 remembers 70 and
// reports 0; after the owner has applied that, the next press reports 70 again.
void VolumeControl::_press() {
  if (!m_expanded) {
    _setExpanded(true);
  } else if (m_volume > 0) {
    m_lastVolume = m_volume;
    if (m_onVolumeChanged) m_onVolumeChanged(0);
  } else {
    if (m_onVolumeChanged) m_onVolumeChanged(m_lastVolume);
  }
  _restartCollapse();
}

void VolumeControl::_slid(int value) {
  // Zero is not remembered, so unmuting has a level to return to. A drag that reports 40, then 3,
  // then 0 restores 3.
  if (value > 0) m_lastVolume = value;
  if (m_onVolumeChanged) m_onVolumeChanged(value);
  _restartCollapse();
}

void VolumeControl::_setExpanded(bool expanded) {
  if (m_expanded == expanded) return;
  m_expanded = expanded;
  m_animation->stop();
  // Starting at the present width lets a change of direction halfway, say at 50 pixels, go on from
  // there without a jump.
  m_animation->setStartValue(m_sliderBox->width());
  m_animation->setEndValue(expanded ? kSliderWidth : 0);
  m_animation->start();
}

void VolumeControl::_restartCollapse() {
  m_collapse = kit::Clock::instance().singleShot(std::chrono::milliseconds(kCollapseMs),
                                                 [this] { _setExpanded(false); });
}

void VolumeControl::enterEvent(QEnterEvent* event) {
  // Entering stops the countdown; a press, a drag or leaving starts it again, even if the pointer
  // stays inside.
  m_collapse.cancel();
  _setExpanded(true);
  QWidget::enterEvent(event);
}

void VolumeControl::leaveEvent(QEvent* event) {
  _restartCollapse();
  QWidget::leaveEvent(event);
}
