/*
 * Carries what the button kinds have in common: measuring, the loading state, running the action
 * and painting the content, while a subclass paints the surface in its own paintEvent and calls
 * paintContent() for the rest. Changes that can alter the width go through _contentChanged(),
 * which measures again and gives the eased width a new target. sizeHint() reports the eased width
 * as it stands, and its steps call updateGeometry(), so the layout follows the movement. The
 * loading flag decides together with loadingBlocksTaps() what is shown, how wide the button is and
 * whether a tap runs.
 */
#include "shared/widgets/action_button.h"

#include "core/theme/app_tokens.h"
#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal kIcon = 20;
constexpr qreal kIconGap = 8;
constexpr qint64 kSpinPeriodMs = 1333;
}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a tone added
// without a colour. The brand tone leaves the switch for the shared return below.
QColor buttonToneColor(ButtonTone tone) {
  switch (tone) {
    case ButtonTone::saffron: return AppColors::color(AppColors::brandAccent);
    case ButtonTone::success: return AppColors::color(AppColors::success);
    case ButtonTone::warning: return AppColors::color(AppColors::warning);
    case ButtonTone::danger: return AppColors::color(AppColors::danger);
    case ButtonTone::onDark: return AppColors::color(AppColors::linkOnDark);
    case ButtonTone::teal: return AppColors::color(AppColors::contentAction);
    case ButtonTone::brand: break;
  }
  return AppColors::color(AppColors::primary);
}

ActionButton::ActionButton(BiText label, std::function<void()> action, ButtonOptions options, QWidget* parent)
    : QAbstractButton(parent),
      m_label(std::move(label)),
      m_action(std::move(action)),
      m_options(std::move(options)),
      m_loading(m_options.loading),
      m_width(150, [this] { updateGeometry(); }),
      m_spin([this] { update(); }) {
  // A fixed policy makes the layout take sizeHint() as it is, which is what lets the eased width
  // show.
  setSizePolicy(m_options.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setText(m_label.text());
  // A virtual call here would not reach a subclass, so the starting state rests on the action
  // alone; disabledWithoutAction() counts from setAction() on. For the same reason nothing is
  // measured yet: sizeHint() does that at its first call.
  setEnabled(static_cast<bool>(m_action));
  setCursor(Qt::PointingHandCursor);
  if (m_loading) m_spin.start();
  connect(this, &QAbstractButton::clicked, this, &ActionButton::_run);
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _contentChanged(); });
  new WindowResizeWatcher(this, [this] { _contentChanged(); });
}

void ActionButton::setLabel(BiText label) {
  m_label = std::move(label);
  _contentChanged();
}

void ActionButton::setLook(BiText label, std::optional<AppIcon> icon, ButtonTone tone) {
  // An unchanged look returns early, so callers may repeat it on every state update without a new
  // measurement.
  if (label == m_label && icon == m_options.icon && tone == m_options.tone) return;
  m_label = std::move(label);
  m_options.icon = icon;
  m_options.tone = tone;
  _contentChanged();
}

void ActionButton::setAction(std::function<void()> action) {
  m_action = std::move(action);
  // The action has no part in the width, so only the enabled state and the painting follow.
  setEnabled(m_action || !disabledWithoutAction());
  update();
}

void ActionButton::setIconTone(std::optional<ButtonTone> tone) {
  if (tone == m_options.iconTone) return;
  m_options.iconTone = tone;
  update();
}

void ActionButton::setLoading(bool loading) {
  if (loading == m_loading) return;
  m_loading = loading;
  loading ? m_spin.start() : m_spin.stop();
  _contentChanged();
}

void ActionButton::_run() {
  // Kinds that do not block keep running their action while the spinner turns.
  if (m_loading && loadingBlocksTaps()) return;
  // A copy: the action may replace the button's own action (an install that disables its button).
  if (const std::function<void()> action = m_action) action();
}

void ActionButton::_contentChanged() {
  setText(m_label.text());
  // The second argument is true for the first measurement and while the button is hidden, when
  // there is no visible width to ease from.
  m_width.setTarget(contentWidth(), !m_widthReady || !isVisible());
  // Set before updateGeometry(), so that a sizeHint() asked for in response does not enter here
  // again.
  m_widthReady = true;
  updateGeometry();
  update();
}

qreal ActionButton::minHeight() const {
  return m_options.height > 0 ? m_options.height : UiScale::buttonHeight(this);
}

QFont ActionButton::labelFont() const {
  return AppFonts::font(this, AppType::button);
}

// Measures the same parts that paintContent() draws. With padX() 20, a label of 61.3 and an icon
// give 89.3, rounded up to 90, plus 40 and 1: 131. A label of 40.2 alone gives 82 and is raised to
// a minWidth() of 120.
qreal ActionButton::contentWidth() const {
  qreal content = spinnerSize();
  if (!(m_loading && loadingBlocksTaps()) || m_options.labelWhileLoading) {
    content = QFontMetricsF(labelFont()).horizontalAdvance(m_label.text());
    if (m_options.icon || (m_loading && m_options.labelWhileLoading)) content += kIcon + kIconGap;
  }
  // The extra pixel matches the one paintContent() adds to the text width; without it a label that
  // just fits could be elided.
  return qMax(minWidth(), std::ceil(content) + 2 * padX() + 1);
}

QRectF ActionButton::buttonRect() const {
  return QRectF(rect()).marginsRemoved(outerMargins());
}

QSize ActionButton::sizeHint() const {
  // The first request measures here, once the subclass's font, padding and minimum width can be
  // reached through the virtual methods.
  if (!m_widthReady) const_cast<ActionButton*>(this)->_contentChanged();
  const QMargins m = outerMargins();
  const qreal textH = QFontMetricsF(labelFont()).height() + 24;
  const qreal h = qMax(minHeight(), textH);
  return {static_cast<int>(std::ceil(m_width.value())) + m.left() + m.right(),
          static_cast<int>(std::ceil(h)) + m.top() + m.bottom()};
}

QSize ActionButton::minimumSizeHint() const {
  return sizeHint();
}

qreal ActionButton::spinnerTurns() const {
  // The turn comes from the clock and not from a stored start, so spinners painted at the same
  // moment stand at the same angle. At 2000 ms the remainder is 667, about half a turn.
  return (ClockTicker::nowMs() % kSpinPeriodMs) / static_cast<qreal>(kSpinPeriodMs);
}

void ActionButton::paintContent(QPainter& p, const QRectF& box, const QColor& color) {
  // A blocking load without its label shows the spinner alone, centred in the box.
  if (m_loading && loadingBlocksTaps() && !m_options.labelWhileLoading) {
    const qreal s = spinnerSize();
    BrandPaint::paintSpinner(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), color, 2.5,
                             spinnerTurns());
    return;
  }
  const QFont f = labelFont();
  const QFontMetricsF fm(f);
  const bool spinnerAsIcon = m_loading && m_options.labelWhileLoading;
  const qreal iconW = m_options.icon || spinnerAsIcon ? kIcon + kIconGap : 0;
  // When the box is too narrow, the text gives way and is elided; icon and padding keep their
  // size.
  const qreal textW = qMin(fm.horizontalAdvance(m_label.text()) + 1, box.width() - 2 * padX() - iconW);
  // Icon and text are centred as one block: in a box 160 wide from 0, 28 for the icon and 60 of
  // text start at 36.
  const qreal left = box.center().x() - (iconW + textW) / 2;
  if (spinnerAsIcon) {
    // Capped at the icon's size, so a spinner of 22 shrinks to 20 and the label does not move when
    // it replaces an icon.
    const qreal s = qMin(spinnerSize(), kIcon);
    BrandPaint::paintSpinner(p, QRectF(left + (kIcon - s) / 2, box.center().y() - s / 2, s, s), color, 2,
                             spinnerTurns());
  } else if (m_options.icon) {
    // A disabled button drops the icon's own tone, so the icon takes the same colour as the label.
    const QColor ink = m_options.iconTone && isEnabled() ? buttonToneColor(*m_options.iconTone) : color;
    m_options.icon->paint(p, QRectF(left, box.center().y() - kIcon / 2, kIcon, kIcon), kIcon, ink);
  }
  BrandPaint::drawElided(p, QRectF(left + iconW, box.top(), textW, box.height()), m_label.text(), f, color,
                         Qt::AlignLeft | Qt::AlignVCenter);
}
