/*
 * Offers permission keys as chips, collects the picked ones in `m_selected` and sends them with
 * the typed name to the service. Chip clicks go through `_toggle`, which changes the set and the
 * chip's look together. `create` starts the detached `_create`, and `m_creating` blocks a second
 * run until the first has ended. The saved roles come from a stream and are redrawn whole by
 * `_render`, so a new role appears when the stream delivers it, not through `_create`.
 */
#include "features/admin/presentation/custom_role_tab.h"

#include "core/admin/services/granular_permission_service.h"
#include "core/auth/domain/app_module.h"
#include "core/auth/domain/permission_action.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_refusal.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include <QVBoxLayout>

namespace {

const QString kCustomRoleTag = QStringLiteral("CustomRoleTab");
constexpr int kCreatedNoticeMs = 4000;
// The builder offers the modules a school most often splits off: attendance, exams, fees, library.
constexpr int kBuilderModules = 4;

}  // namespace

CustomRoleTab::CustomRoleTab(kit::ProviderContainer& container, AppUser actor, QString schoolId,
                             QWidget* parent)
    : QWidget(parent), m_container(container), m_actor(std::move(actor)), m_school(std::move(schoolId)) {
  setObjectName(QStringLiteral("customRoleTab"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("customRoleList")});
  column->add(
      new AppText(BiText("Custom Role Builder", "कस्टम भूमिका बिल्डर"), {.role = AppType::title.weighted(700)}));
  m_name = column->add(
      new TextField({.label = BiText("Role Name", "भूमिका नाम"), .name = QStringLiteral("customRoleName")}));
  const QList<AppModule>& modules = AppModuleX::values();
  // The second bound keeps the index in range if there are fewer than four modules.
  for (int i = 0; i < kBuilderModules && i < modules.size(); ++i) {
    const AppModule module = modules[i];
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, AppSpace::s, AppSpace::s);
    for (PermissionAction action : AppModuleX::availableActions(module)) {
      // The same key string serves as the chip's property, the click's argument and the index in
      // `m_chips`, which lets `_toggle` find the chip again.
      const QString key = permissionKey(module, action);
      auto* chip = new ChoiceChip(
          BiText(AppModuleX::labelEn(module) + QStringLiteral(".") + PermissionActionX::labelEn(action)),
          {.font = AppType::caption, .height = 28, .name = QStringLiteral("customRoleChip")});
      chip->setProperty("permissionKey", key);
      connect(chip, &QAbstractButton::clicked, this, [this, key] { _toggle(key); });
      flow->addWidget(chip);
      m_chips.insert(key, chip);
    }
    column->add(row);
  }
  m_createButton = column->add(
      new CommonPrimaryButton(BiText("Create Custom Role"), [this] { create(); }, {.icon = AppIcons::add}), 0,
      Qt::AlignLeft);
  m_createButton->setObjectName(QStringLiteral("customRoleCreate"));
  column->add(new AppDivider);
  column->add(new AppText(BiText("Saved Custom Roles"), {.role = AppType::title.weighted(700)}));
  auto* listBox = column->add(new QWidget);
  m_list = new QVBoxLayout(listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::xs);
  column->addStretch(1);
  l->addWidget(column);

  m_stream = m_container.read(granularPermissionServiceProvider).watchCustomRoles(m_school);
  // Becomes null with the tab, so an event that arrives later is dropped.
  const QPointer<CustomRoleTab> self(this);
  m_subscription = m_stream.listen([self](const AdminFeed<CustomRole>& feed) {
    if (!self) return;
    if (feed.error)
      AppLogger::warning(QStringLiteral("custom roles not loaded: ") + *feed.error, kCustomRoleTag);
    // Runs after an error too, so the list then shows whatever items that feed carries.
    self->_render(feed.items);
  });
}

// Builds the next set by copying every key but this one, then adds the key if it was not selected.
// With {a, b} selected, toggling b gives {a}; toggling it again gives {a, b}.
void CustomRoleTab::_toggle(const QString& key) {
  PermissionSet next;
  const bool adding = !m_selected.contains(key);
  for (const QString& k : m_selected) {
    if (k != key) next.insert(k);
  }
  if (adding) next.insert(key);
  m_selected = next;
  // The key must belong to a chip, as `value` returns null for an unknown one. The click handlers
  // pass only keys they have stored in `m_chips`.
  m_chips.value(key)->setSelected(adding);
}

void CustomRoleTab::create() {
  // The name goes as typed; the service refuses one that is only blanks.
  const QString name = m_name->text();
  // The flag makes a call during a running creation do nothing, so one role is not sent twice.
  if (name.isEmpty() || m_creating) return;
  m_creating = true;
  m_createButton->setLoading(true);
  // The selection is passed by value, so chips toggled while the call runs do not change what is
  // stored.
  kit::detached(_create(QPointer<CustomRoleTab>(this), name, m_selected), kCustomRoleTag);
}

QCoro::Task<> CustomRoleTab::_create(QPointer<CustomRoleTab> tab, QString name, PermissionSet keys) {
  // Service, actor and school are taken before the await, because the tab may not survive it.
  GranularPermissionService& service = tab->m_container.read(granularPermissionServiceProvider);
  const AppUser actor = tab->m_actor;
  const QString school = tab->m_school;
  std::optional<QString> failure;
  try {
    co_await service.createCustomRole(actor, school, name, keys);
  } catch (...) {
    failure = AdminRefusal::text(std::current_exception());
  }
  if (!tab) co_return;
  // Released before the failure is looked at; otherwise a refused creation would block `create`
  // for the rest of the tab's life.
  tab->m_creating = false;
  tab->m_createButton->setLoading(false);
  if (failure) {
    // The name and the choice stay for another try.
    AdminRefusal::show(tab, *failure);
    co_return;
  }
  AppSnackBar::show(tab, QStringLiteral("Custom role created"), {.durationMs = kCreatedNoticeMs});
  tab->m_name->setText(QString());
  // Must run before the set is emptied, since the set says which chips to reset. It goes by the
  // present selection, not the keys sent, so chips and set end up empty together.
  for (const QString& key : tab->m_selected) tab->m_chips.value(key)->setSelected(false);
  tab->m_selected = {};
}

// Fills `m_rows` along with the tiles, so `savedRows` matches the screen. A role "Clerk" with 3
// keys gives "Clerk · 3 permissions"; an empty list leaves the section blank.
void CustomRoleTab::_render(const QList<CustomRole>& roles) {
  LayoutTools::clearLater(m_list->parentWidget());
  m_rows.clear();
  for (const CustomRole& role : roles) {
    const QString count = QString::number(role.permissions.size()) + QStringLiteral(" permissions");
    m_rows << role.name + QStringLiteral(" · ") + count;
    m_list->addWidget(new AppListTile(
        BiText(role.name), {},
        {.lines = {BiText(count)}, .chevron = false, .name = QStringLiteral("customRoleRow")}));
  }
}
