/*
 * Builds one figure tile, a borderless flat card on a translucent tint that stacks the value above
 * its caption and reads both texts back from the widgets it keeps.
 */
#include "features/timetable/presentation/pages/timetable_builder/metric_chip.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_text.h"

#include <QColor>

namespace {

QRgb metricTint() {
  QColor tint = AppColors::color(AppColors::infoFillStrong);
  tint.setAlphaF(0.45f);
  return tint.rgba();
}

}  // namespace

MetricChip::MetricChip(BiText label, BiText value, QWidget* parent)
    : AppCard({.elevation = Elevation::flat,
               .radius = AppRadius::m,
               .border = false,
               .fill = metricTint(),
               .padding = QMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s)},
              parent) {
  // `value` goes in before `label` although the parameters come the other way round: the order of
  // the `add` calls puts the figure on top.
  m_value =
      add(new AppText(std::move(value), {.role = AppType::title, .name = QStringLiteral("metricValue")}));
  m_label = add(new AppText(
      std::move(label),
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("metricLabel")}));
}

QString MetricChip::labelText() const {
  return m_label->text();
}

QString MetricChip::valueText() const {
  return m_value->text();
}
