#pragma once

#include "core/auth/domain/app_user.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class CustomRoleTab;
class GranularMatrixTab;
class PermissionTemplatesTab;
class QTabBar;
class TempAccessTab;

struct PermissionManagementPageOptions {
  // Inside the super-administrator console: no app bar or drawer of its own; the tabs stand at the top.
  bool inConsole = false;
};

// Where an administrator hands out permissions finer than a role: keys lent to a teacher for a while
// ("Temp Access"), a module-by-action selection ("Matrix"), the school's custom roles ("Custom Role")
// and the ready-made templates ("Templates"). Only super and NGO administrators, principals and
// teacher administrators get past "Access Denied". The tabs work in the administrator's school: a
// principal's or teacher administrator's own, the chosen one for super and NGO administrators; without
// one they say so and offer nothing. The services make every check again.
class PermissionManagementPage : public QWidget {
  Q_OBJECT
 public:
  using Options = PermissionManagementPageOptions;

  explicit PermissionManagementPage(kit::ProviderContainer& container, Options options = {},
                                    QWidget* parent = nullptr);

  const Options& options() const { return m_options; }
  bool accessDenied() const { return m_denied; }
  // The school the tabs work in, or none.
  const std::optional<QString>& schoolId() const { return m_school; }
  QTabBar* tabBar() const { return m_tabs; }
  // Null while no school is chosen (the Matrix tab needs none).
  TempAccessTab* tempAccessTab() const { return m_tempAccess; }
  GranularMatrixTab* matrixTab() const { return m_matrix; }
  CustomRoleTab* customRoleTab() const { return m_customRole; }
  PermissionTemplatesTab* templatesTab() const { return m_templates; }
  // Permission key to ticked; lives as long as the screen, so ticks survive tab switches and rebuilds.
  const QHash<QString, bool>& moduleSelection() const { return m_moduleSelection; }

  // The school these tabs work in for `actor`: none when the actor has none or none is chosen.
  static std::optional<QString> workingSchool(kit::ProviderContainer& container, const AppUser& actor);

 private:
  void _build();

  kit::ProviderContainer& m_container;
  Options m_options;
  AppUser m_actor;
  std::optional<QString> m_school;
  bool m_denied = false;
  QWidget* m_frame = nullptr;
  QTabBar* m_tabs = nullptr;
  TempAccessTab* m_tempAccess = nullptr;
  GranularMatrixTab* m_matrix = nullptr;
  CustomRoleTab* m_customRole = nullptr;
  PermissionTemplatesTab* m_templates = nullptr;
  QHash<QString, bool> m_moduleSelection;
};
