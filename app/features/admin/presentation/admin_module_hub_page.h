#pragma once

#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AdminCardGrid;

namespace kit {
class ProviderContainer;
}

// One card of a console hub: where a task lives.
struct AdminModuleAction {
  AppIcon icon;
  QString title;
  QString titleHi;
  ScreenTarget route;
  std::optional<QString> description = std::nullopt;
  std::optional<QString> descriptionHi = std::nullopt;
};

// What a hub shows: its header and its cards.
struct AdminModuleHub {
  QString title;
  QString titleHi;
  QString subtitle;
  QString subtitleHi;
  AppIcon icon;
  QColor accentColor;
  QList<AdminModuleAction> actions;

  // Whether any of its cards is shown (see ScreenEntries): a hub none of whose cards shows is hidden
  // wherever it is offered, as an empty drawer group is.
  bool showsAnyAction() const;
};

// The generic console hub: a header with the hub's icon, title and subtitle, and a grid of action cards
// (3 columns from 900 px, 2 from 600, else 1) each of which replaces the location with its route.
class AdminModuleHubPage : public QWidget {
  Q_OBJECT
 public:
  AdminModuleHubPage(kit::ProviderContainer& container, AdminModuleHub hub, QWidget* parent = nullptr);

  static int columnsForWidth(int width);

  const AdminModuleHub& hub() const { return m_hub; }
  AdminCardGrid* grid() const { return m_grid; }

 private:
  AdminModuleHub m_hub;
  AdminCardGrid* m_grid = nullptr;
};
