#pragma once

#include "core/theme/app_tokens.h"
#include "core/auth/domain/user_role.h"
#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace kit {
class ProviderContainer;
}

// One entry of the drawer: a label, the path it opens, its picture and colour, and whether it replaces
// the page stack (go) or goes on top of it (push).
struct DrawerLeaf {
  static constexpr QRgb kDefaultColor = AppColors::primary;
  static constexpr QRgb kMutedColor = AppColors::mutedText;

  BiText label;
  QString path;
  AppIcon icon;
  QRgb color = kDefaultColor;
  bool go = false;
};

struct DrawerGroup {
  BiText title;
  AppIcon icon;
  std::vector<DrawerLeaf> leaves;
};

// What a role is offered before the route guard's filter.
struct DrawerMenu {
  DrawerLeaf dashboard;
  std::vector<DrawerGroup> groups;
  std::vector<DrawerLeaf> common;  // after the divider
};

// The role drawer the page frame attaches while someone is signed in: the user's header, dashboard,
// the role's groups, the common entries and the wide logout button, for the user signed in to
// `container`. Leaves the user's role may not open, and leaves whose screen is not built yet, take no
// space; so does a group left without leaves.
class AppNavigationDrawer : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 304;

  explicit AppNavigationDrawer(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Everything `role` is offered, in order.
  static DrawerMenu menuFor(UserRole role);
  // Whether a leaf of `path` is shown to `role`: the guard lets the role open it and its screen is
  // built (ScreenEntries).
  static bool isShown(UserRole role, const QString& path);
  // The leaf of `path` is selected on `location`: the same path, or a location below it.
  static bool isSelected(const QString& location, const QString& path);

  // The role the drawer was last built for.
  UserRole role() const { return m_role; }
  // The location the drawer marks leaves selected for.
  QString location() const { return m_location; }

 signals:
  // A leaf was tapped; the frame closes the drawer before the navigation runs.
  void leafActivated(const QString& path);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _build();
  QWidget* _leafRow(const DrawerLeaf& leaf, QWidget* parent);
  void _open(const DrawerLeaf& leaf);

  kit::ProviderContainer& m_container;
  UserRole m_role = UserRole::student;
  QString m_location;
};
