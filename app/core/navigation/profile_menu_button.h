#pragma once

#include "core/navigation/app_bar_actions.h"

#include <QPointer>

class QMenu;

namespace kit {
class ProviderContainer;
}

// The app bar's account button and its menu: the signed-in user's name, dashboard, the other language,
// my profile, settings and an immediate logout (the one sign-out that does not ask), all on
// `container`'s session and locale.
class ProfileMenuButton : public AppBarIconButton {
  Q_OBJECT
 public:
  explicit ProfileMenuButton(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // A fresh menu for the session and language of the moment; the caller owns it. Each entry but the
  // header carries its value ("home", "lang", "profile", "settings", "logout") as the action's data.
  QMenu* buildMenu();
  // Runs the entry of `value` as if it had been chosen.
  void choose(const QString& value);

 private:
  void _popup();

  kit::ProviderContainer& m_container;
};
