/*
 * Builds launcher grids from lists of tiles and wraps them in titled cards. addSections first
 * drops the tiles the role may not open, section then builds the grid, whose constructor drops
 * tiles without a screen entry, and a section left with no cards is skipped.
 */
#include "shared/widgets/route_tile_grid.h"

#include "core/routing/presentation/app_screens.h"
#include "core/routing/route_guard.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_action_tile.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/page_column.h"

#include <algorithm>

namespace {
constexpr int kTileWidth = 120;
constexpr int kGap = AppSpace::m;
// Tall enough for the icon square and two label lines at the narrowest cell.
constexpr qreal kTileRatio = 0.9;
}  // namespace

RouteTileGrid::RouteTileGrid(const QList<RouteTile>& tiles, std::function<void(const QString& route)> open,
                             QWidget* parent)
    : AdminCardGrid(&RouteTileGrid::columnsForWidth, kTileRatio, kGap, parent) {
  for (const RouteTile& tile : tiles) {
    if (!ScreenEntries::shows(tile.route)) continue;
    auto* action = new BrandActionTile(tile.icon, tile.label, std::nullopt, [open, route = tile.route.location()] {
      if (open) open(route);
    });
    action->setObjectName(QStringLiteral("tile:") + tile.route.location());
    addCard(action);
  }
}

int RouteTileGrid::columnsForWidth(int width) {
  // n tiles have n - 1 gaps, so one gap is added before dividing: a width of 240 plus one gap
  // gives 2 columns, one pixel less gives 1. A width too small for a tile still gives one column.
  return std::max(1, (width + kGap) / (kTileWidth + kGap));
}

BrandSection* RouteTileGrid::section(const RouteTileSection& section, std::function<void(const QString& route)> open) {
  auto* grid = new RouteTileGrid(section.tiles, std::move(open));
  // The constructor may have dropped every tile. The grid has no parent yet, so it must be deleted
  // here.
  if (grid->cards().isEmpty()) {
    delete grid;
    return nullptr;
  }
  grid->setObjectName(QStringLiteral("tiles_") + section.id);
  auto* card = new BrandSection(section.title, section.icon, grid, nullptr, section.accent);
  card->setObjectName(QStringLiteral("section_") + section.id);
  return card;
}

void RouteTileGrid::addSections(PageColumn* column, const QList<RouteTileSection>& sections,
                                const std::function<void(const QString& route)>& open, std::optional<UserRole> role) {
  // Copied, so that removing tiles leaves the caller's list whole.
  for (RouteTileSection shown : sections) {
    if (role) {
      shown.tiles.removeIf([r = *role](const RouteTile& tile) { return !RouteGuard::canOpen(r, tile.route.location()); });
    }
    if (BrandSection* card = section(shown, open)) column->add(card);
  }
}
