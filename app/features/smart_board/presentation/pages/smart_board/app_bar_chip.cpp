/*
 * Builds the tinted chips of the smart board's app bar and changes their colour or icon
 * afterwards. Each chip starts from one option set in which size, padding, ring and tint strength
 * are fixed, while icon, colour, name and passivity vary. The setters keep no state of their own:
 * they read the chip's present options and hand a whole set back to it.
 */
#include "features/smart_board/presentation/pages/smart_board/app_bar_chip.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/choice_chip.h"

#include <QAbstractButton>

namespace {
constexpr int kChipHeight = 30;
constexpr qreal kTint = 0.10;
constexpr qreal kHoverTint = 0.18;
constexpr qreal kChipRing = 0.30;

ChoiceChip::Options barChipOptions(AppIcon icon, QRgb color, bool passive, const QString& name) {
  // Idle and selected get the same look, so a chip's colours do not change with selection.
  const ChoiceChipColors look = ChoiceChipColors::tinted(color, kTint, kHoverTint, kChipRing, 700);
  return {.idle = look,
          .selected = look,
          .icon = icon,
          .iconSize = 15,
          .iconSlot = 15,
          .iconGap = 4,
          .font = AppType::caption.textScaleOnly(),
          .height = kChipHeight,
          .textRoom = 5,
          .paddingLeft = 10,
          .paddingRight = 10,
          .focusRing = true,
          .focusRingColor = color,
          .focus = Qt::StrongFocus,
          .passive = passive,
          .name = name};
}
}  // namespace

ChoiceChip* appBarChip(AppIcon icon, BiText label, QRgb color, std::function<void()> action, const QString& name) {
  // `!action` is read before the action is moved into the connection below; an empty function
  // makes the chip passive and leaves it unconnected.
  auto* chip = new ChoiceChip(std::move(label), barChipOptions(icon, color, !action, name));
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (action) QObject::connect(chip, &QAbstractButton::clicked, chip, std::move(action));
  return chip;
}

void setAppBarChipColor(ChoiceChip* chip, QRgb color) {
  const ChoiceChip::Options& now = chip->options();
  // Only icon, passivity and name carry over; the rest starts again from barChipOptions, so a chip
  // with sizes of its own, such as the 13 px icon of periodChip, would lose them here.
  chip->setOptions(barChipOptions(now.icon.value_or(AppIcons::home), color, now.passive, now.name));
}

QRgb appBarChipColor(const ChoiceChip* chip) {
  return chip->colors().text;
}

AppIcon appBarChipIcon(const ChoiceChip* chip) {
  return chip->options().icon.value_or(AppIcons::home);
}

void setAppBarChipIcon(ChoiceChip* chip, AppIcon icon) {
  ChoiceChip::Options options = chip->options();
  options.icon = icon;
  chip->setOptions(std::move(options));
}

ChoiceChip* periodChip(RunningPeriod period) {
  ChoiceChip::Options options = barChipOptions(AppIcons::schedule, AppColors::primary, true, QStringLiteral("periodChip"));
  options.idle = options.selected = {.fill = AppColors::chipFill, .text = AppColors::primary, .weight = 700};
  options.iconSize = 13;
  options.iconSlot = 13;
  auto* chip = new ChoiceChip(periodText(period), std::move(options));
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}
