#pragma once

#include "shared/widgets/route_tile_grid.h"

#include <QList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class BrandHeroChip;

// The NGO administrator's home at "/ngo": a headline of the NGO's reach, the performance of its schools
// and the tiles to the donation and school-operation screens, each opened on top of the dashboard. The
// headline and the school cards show built-in figures: the schools' own shares live on their machines.
class NgoDashboardPage : public QWidget {
  Q_OBJECT
 public:
  // The two sections in order, every tile whether its screen exists or not.
  static const QList<RouteTileSection>& tileSections();
  explicit NgoDashboardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  BrandHeroChip* ngoChip() const { return m_chip; }

 private:
  void _showUser();
  void _push(const QString& route);

  kit::ProviderContainer& m_container;
  BrandHeroChip* m_chip = nullptr;
};
