#pragma once

#include "shared/widgets/route_tile_grid.h"

#include <QList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}

// The smart-campus hub at "/smart_campus": one tile for each smart-campus screen the signed-in role may
// open, each opened on top of the hub.
class SmartCampusPage : public QWidget {
  Q_OBJECT
 public:
  // Every tile, whether the role may open its screen or not.
  static const RouteTileSection& tileSection();
  explicit SmartCampusPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

 private:
  void _push(const QString& route);
};
