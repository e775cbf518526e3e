#pragma once

#include "core/auth/domain/user_role.h"
#include "core/l10n/bi_text.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"
#include "shared/widgets/admin_card_grid.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class BrandSection;
class PageColumn;

// One tile of a home's launcher: its label, icon and the screen it opens.
struct RouteTile {
  BiText label;
  AppIcon icon;
  ScreenTarget route;
};

// A titled group of a home's tiles; `id` names its section "section_" + id and its grid "tiles_" + id.
struct RouteTileSection {
  QString id;
  BiText title;
  AppIcon icon;
  std::optional<QColor> accent;
  QList<RouteTile> tiles;
};

// A home's grid of action tiles, as many columns as tiles of about 120 px fit. Only tiles whose screen
// the route table has are placed; tapping one hands its route to `open`. Each tile is named
// "tile:" + its route.
class RouteTileGrid : public AdminCardGrid {
  Q_OBJECT
 public:
  RouteTileGrid(const QList<RouteTile>& tiles, std::function<void(const QString& route)> open,
                QWidget* parent = nullptr);

  static int columnsForWidth(int width);
  // The section's tiles in a titled section card; null when none of its screens is built yet, so that
  // the home leaves the section out.
  static BrandSection* section(const RouteTileSection& section, std::function<void(const QString& route)> open);
  // Each of `sections` that has a tile to show, in order, added to `column`. With `role`, only the tiles
  // whose screens the route guard lets that role open: the guard would turn it away from the others.
  static void addSections(PageColumn* column, const QList<RouteTileSection>& sections,
                          const std::function<void(const QString& route)>& open,
                          std::optional<UserRole> role = std::nullopt);
};
