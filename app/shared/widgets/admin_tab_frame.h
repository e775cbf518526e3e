#pragma once

#include "core/l10n/bi_text.h"

#include <QList>
#include <QString>

class QStackedWidget;
class QTabBar;
class QWidget;
namespace kit {
class ProviderContainer;
}

// One tab of an administration screen: its label and the view it shows.
struct AdminTab {
  BiText label;
  QWidget* view = nullptr;
};

struct AdminTabFrameOptions {
  // Inside the super-administrator console: no app bar or drawer of its own (the console gives the
  // title), so the tab strip stands at the top of the screen's area.
  bool inConsole = false;
  // Stands over the views in both places. The frame owns it.
  QWidget* floatingActionButton = nullptr;
  // App-bar buttons of the screen on its own route (the console's frame has no app bar). The frame owns them.
  QList<QWidget*> actions = {};
  // Names the strip (`name`Tabs) and the stack of views (`name`Views).
  QString name = {};
};

// The frame of an administration screen made of tabs, on its own route and inside the console: on
// its own route the scrollable strip sits under the app bar, inside the console at the top of the
// body (the embedded frame has no app bar to carry it). The first tab is shown at the start; the
// labels follow the language switch.
class AdminTabFrame {
 public:
  using Options = AdminTabFrameOptions;
  // Room a tab leaves below its content so that the floating button never covers the last of it.
  static constexpr int kFloatingButtonRoom = 88;

  struct Parts {
    QTabBar* tabs = nullptr;
    QStackedWidget* views = nullptr;
  };

  static Parts fill(QWidget* page, kit::ProviderContainer& container, BiText title, QList<AdminTab> tabs,
                    Options options = {});
};
