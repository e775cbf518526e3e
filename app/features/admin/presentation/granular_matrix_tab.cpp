/*
 * Draws a checkbox for each action of each module over a selection hash owned by the caller. The
 * boxes read the hash once, when they are built, and write each change straight back, so a rebuilt
 * tab shows the earlier ticks. Saving only counts the ticked entries and reports the number. The
 * effective count is separate: it comes from a provider and follows its changes through a
 * listener.
 */
#include "features/admin/presentation/granular_matrix_tab.h"

#include "core/admin/services/granular_permission_service.h"
#include "core/auth/domain/app_module.h"
#include "core/auth/domain/permission_action.h"
#include "core/theme/app_tokens.h"
#include "kit/provider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/folding_card.h"
#include "shared/widgets/page_column.h"

#include <QCheckBox>
#include <QVBoxLayout>

// `selection` must not be null and must outlive the tab, because the checkboxes write through this
// pointer on every change.
GranularMatrixTab::GranularMatrixTab(kit::ProviderContainer& container, QHash<QString, bool>* selection,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_selection(selection) {
  setObjectName(QStringLiteral("matrixTab"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("matrixList")});
  column->add(new AppText(BiText("Module Permission Matrix", "मॉड्यूल अनुमति मैट्रिक्स"),
                          {.role = AppType::title.weighted(700)}));
  for (AppModule module : AppModuleX::values()) {
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(AppSpace::xs);
    for (PermissionAction action : AppModuleX::availableActions(module)) {
      const QString key = permissionKey(module, action);
      // Both languages side by side, whatever the screen's language.
      auto* check = new QCheckBox(PermissionActionX::labelEn(action) + QStringLiteral(" / ") +
                                  PermissionActionX::labelHi(action));
      check->setObjectName(QStringLiteral("matrixCheck"));
      check->setProperty("permissionKey", key);
      // A key absent from the hash counts as unticked. The state is set before `toggled` is
      // connected, so restoring a tick does not write to the hash.
      check->setChecked(m_selection->value(key, false));
      // Unticking stores false and leaves the key in place, so the size of the hash is not the
      // number of ticks.
      connect(check, &QCheckBox::toggled, this, [this, key](bool on) { m_selection->insert(key, on); });
      rowsLayout->addWidget(check);
      m_checks.insert(key, check);
    }
    auto* card = new FoldingCard(
        BiText(AppModuleX::labelEn(module) + QStringLiteral(" / ") + AppModuleX::labelHi(module)), rows,
        QStringLiteral("matrixModule"));
    m_cards << card;
    column->add(card);
  }
  auto* save = new CommonPrimaryButton(BiText("Save Selection", "चयन सहेजें"), [this] { saveSelection(); },
                                       {.icon = AppIcons::save});
  save->setObjectName(QStringLiteral("matrixSave"));
  column->add(save, 0, Qt::AlignLeft);
  column->addSpacing(AppSpace::m);
  column->add(new AppText(BiText("Your Effective Permissions", "आपकी प्रभावी अनुमतियाँ"),
                          {.role = AppType::title.weighted(700)}));
  m_effective = column->add(
      new AppText(QString(), {.color = AppColors::secondaryText, .name = QStringLiteral("matrixEffective")}));
  column->addStretch(1);
  l->addWidget(column);
  // The text was created empty, so it is filled once here; the listener below takes care of later
  // changes.
  _showEffective();
  m_container.listen(effectivePermissionsProvider, this, [this] { _showEffective(); });
}

void GranularMatrixTab::saveSelection() {
  int ticked = 0;
  // Adds up the values and not the entries: {a: true, b: false, c: true} has three entries and
  // gives 2.
  for (auto it = m_selection->cbegin(); it != m_selection->cend(); ++it) ticked += it.value() ? 1 : 0;
  AppSnackBar::show(this, QString::number(ticked) +
                              QStringLiteral(" permissions selected — assign via Custom Role or Template"));
}

QString GranularMatrixTab::effectiveLine() const {
  return m_effective->text();
}

// Reads the provider afresh on each call, as the listener hands over no value.
void GranularMatrixTab::_showEffective() {
  m_effective->setText(BiText(QString::number(m_container.read(effectivePermissionsProvider).size()) +
                              QStringLiteral(" active keys")));
}
