/*
 * Picks the school to work in, builds the tabs for the current user and that school, and builds
 * them again when either changes. The school is handed to the tabs when they are made, so a change
 * replaces the whole frame instead of updating it. _build relies on m_actor and m_school being set
 * first. Only the module selection is carried over from one build to the next, because it belongs
 * to the page and the matrix tab works on it through a pointer.
 */
#include "features/admin/presentation/permission_management_page.h"

#include "core/auth/domain/role_hierarchy.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/admin_tab_frame.h"
#include "features/admin/presentation/admin_user_reads.h"
#include "features/admin/presentation/custom_role_tab.h"
#include "features/admin/presentation/granular_matrix_tab.h"
#include "features/admin/presentation/permission_templates_tab.h"
#include "features/admin/presentation/temp_access_tab.h"
#include "kit/provider.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"

#include <QStackedWidget>
#include <QTabBar>

namespace {

// Stands in a tab that needs a school while none is chosen.
QWidget* chooseSchoolFirst(const QString& name) {
  // Takes the object name passed in, and _build passes names for the tabs this column stands in
  // for, so each placeholder can be told apart by name.
  auto* column = new PageColumn({.width = PageColumn::Width::card, .centreVertically = true, .name = name});
  column->add(new AppText(BiText("Choose a school first", "पहले स्कूल चुनें"),
                          {.role = AppType::bodyLarge,
                           .color = AppColors::secondaryText,
                           .align = Qt::AlignCenter,
                           .name = QStringLiteral("chooseSchoolFirst")}));
  return column;
}

}  // namespace

std::optional<QString> PermissionManagementPage::workingSchool(kit::ProviderContainer& container,
                                                               const AppUser& actor) {
  // For these roles the chosen school plays no part: a principal who has another school selected
  // still gets the stored one.
  if (actor.role != UserRole::superAdmin && actor.role != UserRole::ngoAdmin) return actor.storedSchoolId();
  const std::optional<QString> chosen = container.read(effectiveSchoolIdProvider);
  // An id of blanks only counts as no choice; any other id is returned untrimmed.
  if (chosen && chosen->trimmed().isEmpty()) return std::nullopt;
  return chosen;
}

PermissionManagementPage::PermissionManagementPage(kit::ProviderContainer& container, Options options,
                                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_options(options) {
  setObjectName(QStringLiteral("PermissionManagementPage"));
  m_actor = m_container.read(currentUserProvider);
  m_school = workingSchool(m_container, m_actor);
  _build();
  // Shared by both listeners, since a new user can also mean a new school. It rebuilds only on a
  // real difference: when a principal's selected school changes, workingSchool still gives the
  // stored one, and the tabs keep what was typed in them.
  const auto refresh = [this] {
    const AppUser now = m_container.read(currentUserProvider);
    const std::optional<QString> school = workingSchool(m_container, now);
    if (AdminUserReads::sameActor(now, m_actor) && school == m_school) return;
    // Both must be stored before _build, which reads the members and takes no arguments.
    m_actor = now;
    m_school = school;
    _build();
  };
  m_container.listen(currentUserProvider, this, refresh);
  m_container.listen(effectiveSchoolIdProvider, this, refresh);
}

void PermissionManagementPage::_build() {
  if (m_frame) {
    // deleteLater only deletes once control is back in the event loop, so the old frame is hidden
    // at once to keep it from showing beside the new one.
    m_frame->hide();
    m_frame->deleteLater();
  }
  // Cleared before the role is tested, because the denied path returns early and the accessors
  // would otherwise point into the frame being deleted.
  m_tabs = nullptr;
  m_tempAccess = nullptr;
  m_matrix = nullptr;
  m_customRole = nullptr;
  m_templates = nullptr;
  m_denied = !RoleHierarchy::canAccessHierarchicalAdmin(m_actor.role);
  if (m_denied) {
    auto* column = new PageColumn({.width = PageColumn::Width::card, .centreVertically = true});
    column->add(new AppText(
        BiText("Access Denied", "पहुँच अस्वीकृत"),
        {.role = AppType::title, .align = Qt::AlignCenter, .name = QStringLiteral("accessDenied")}));
    // The refusal keeps the app bar and drawer wherever it is shown.
    m_frame = AppPageScaffold::fill(this, m_container, BiText("Permissions"), column);
    return;
  }
  QWidget* temp = nullptr;
  QWidget* custom = nullptr;
  QWidget* templates = nullptr;
  if (m_school) {
    // The chained assignment keeps the typed pointer for the accessor and a plain QWidget pointer
    // for the tab list, which takes real tabs and placeholders alike. In the other branch the
    // members stay null.
    temp = m_tempAccess = new TempAccessTab(m_container, m_actor, *m_school);
    custom = m_customRole = new CustomRoleTab(m_container, m_actor, *m_school);
    templates = m_templates = new PermissionTemplatesTab(m_container, m_actor, *m_school);
  } else {
    temp = chooseSchoolFirst(QStringLiteral("tempAccessTab"));
    custom = chooseSchoolFirst(QStringLiteral("customRoleTab"));
    templates = chooseSchoolFirst(QStringLiteral("templatesTab"));
  }
  // Built with or without a school. The tab gets the address of the page's own hash, so a newly
  // built tab finds the earlier ticks there.
  m_matrix = new GranularMatrixTab(m_container, &m_moduleSelection);
  const AdminTabFrame::Parts parts =
      AdminTabFrame::fill(this, m_container, BiText("Permission Management", "अनुमति प्रबंधन"),
                          {{BiText("Temp Access", "अस्थायी"), temp},
                           {BiText("Matrix", "मैट्रिक्स"), m_matrix},
                           {BiText("Custom Role", "कस्टम"), custom},
                           {BiText("Templates", "टेम्पलेट"), templates}},
                          {.inConsole = m_options.inConsole, .name = QStringLiteral("permissions")});
  m_tabs = parts.tabs;
  // The next _build removes the page through this pointer, so it has to be the outermost widget of
  // what was just filled in, as on the denied path.
  m_frame = AppPageScaffold::of(parts.views);
}
