#pragma once

#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"

#include <QList>
#include <QWidget>

class AppListTile;
namespace kit {
class ProviderContainer;
}

// "/ngo_hub": the public entry to the NGO's programme pages, one row per page, each opened on top of
// the hub. A row whose screen is not built yet is left out. It holds no state.
class NgoEcosystemHubPage : public QWidget {
  Q_OBJECT
 public:
  struct Entry {
    AppIcon icon;
    BiText label;
    ScreenTarget route;
  };
  // Every row in its order, shown or not.
  static const QList<Entry>& entries();

  explicit NgoEcosystemHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The shown rows, in their order; each is named "hub:" + its route.
  const QList<AppListTile*>& rows() const { return m_rows; }

 private:
  QList<AppListTile*> m_rows;
};
