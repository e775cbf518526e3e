/*
 * Builds a parentless row widget with one tile per figure, in list order, and leaves its ownership
 * to the caller; an empty list gives a row without tiles.
 */
#include "shared/widgets/stat_tile_row.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/equal_columns_layout.h"

#include <QWidget>

QWidget* statTileRow(const QList<StatTileFigure>& figures) {
  auto* row = new QWidget;
  auto* grid = new EqualColumnsLayout(row, AppSpace::m, AppSpace::m);
  for (const StatTileFigure& f : figures) {
    auto* tile = new BrandStatTile(f.icon, f.value, f.label, AppColors::color(f.accent));
    tile->setObjectName(f.name);
    if (f.valueInAccent) tile->setValueColor(AppColors::color(f.accent));
    grid->addWidget(tile);
  }
  return row;
}
