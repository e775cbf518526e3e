#include "features/inventory_management/presentation/pages/inventory_management_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/live_list.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_router.h"
#include "features/inventory_management/data/services/inventory_report_service.h"
#include "features/inventory_management/presentation/inventory_look.h"
#include "features/inventory_management/presentation/inventory_school.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "cloud/auth.h"
#include "cloud/cloud_app.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

const QString kInventoryPageTag = QStringLiteral("InventoryManagementPage");

QWidget* inventoryListArea(QVBoxLayout** layout) {
  auto* area = new QWidget;
  *layout = new QVBoxLayout(area);
  (*layout)->setContentsMargins(0, 0, 0, 0);
  (*layout)->setSpacing(AppSpace::s);
  return area;
}

QWidget* inventoryFieldColumn(const QList<QWidget*>& fields) {
  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(AppSpace::s);
  for (QWidget* f : fields) v->addWidget(f);
  return content;
}

TextField* inventoryField(BiText label, const QString& text, const char* name) {
  auto* field = new TextField({.label = std::move(label), .name = QString::fromLatin1(name)});
  field->setText(text);
  return field;
}

TextField* inventoryCostField(const QString& text) {
  TextField* field = inventoryField(BiText("Cost (₹)", "कीमत (₹)"), text, "inventoryCost");
  field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  return field;
}

// A label through the language switch after a fixed prefix ("AST-7 · Computer").
BiText inventoryPrefixed(const QString& prefix, const QString& english, const QString& hindi) {
  return BiText(prefix + english, prefix + hindi);
}

// A row of the detail column: the label and its value, typed by a person.
QWidget* inventoryDetailLine(const QString& text) {
  return InventoryLook::plainText(text, {.color = AppColors::onSurface});
}

}  // namespace

InventoryManagementPage::InventoryManagementPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("inventoryManagementPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_schoolId = InventorySchool::follow(container, this, [this](const QString& school) {
    m_schoolId = school;
    _build();
  });
  _build();
}

std::optional<double> InventoryManagementPage::costOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString InventoryManagementPage::costText(double cost) {
  QString text = kit::shortestDouble(cost);
  if (text.endsWith(QLatin1String(".0"))) text.chop(2);
  return text;
}

QString InventoryManagementPage::dayText(const kit::LocalDateTime& at) {
  return kit::formatDate(at, u"d/M/yyyy");
}

void InventoryManagementPage::_build() {
  m_assetStream.reset();
  m_reportStream.reset();
  m_maintenanceStream.reset();
  m_assets.clear();
  m_reportAssets.clear();
  m_maintenance.clear();
  m_maintenanceRows.clear();
  m_assetError.reset();
  m_tabs = nullptr;
  m_assetViews = nullptr;
  m_assetList = m_maintenanceList = nullptr;
  m_assetLoading = m_assetEmpty = m_assetFailed = m_assetListView = nullptr;
  m_failedError = m_failedDiagnostic = nullptr;
  m_assetsView = AssetsView::noSchool;
  if (m_content) {
    m_content->hide();
    m_content->setParent(nullptr);
    m_content->deleteLater();
  }
  m_content = new QWidget;
  layout()->addWidget(m_content);
  const BiText title("Inventory", "इन्वेंटरी");
  const QPointer<InventoryManagementPage> self(this);
  auto* scan = AppBarActions::icon(
      InventoryLook::scanner,
      [self] {
        if (self) kit::AppRouter::of(self)->push(QStringLiteral("/inventory_scan"));
      },
      BiText("Scan QR"));
  scan->setObjectName(QStringLiteral("inventoryScan"));

  if (m_schoolId.isEmpty()) {
    // The store needs a school: nothing is queried until there is one.
    auto* notice = new PageMessage(BiText("Select a school to see its inventory.",
                                          "इन्वेंटरी देखने के लिए स्कूल चुनें।"),
                                   AppColors::secondaryText);
    notice->setObjectName(QStringLiteral("inventoryNoSchool"));
    AppPageScaffold::fill(m_content, m_container, title, notice, {.actions = {scan}});
    return;
  }

  auto* add = new IconButton(AppIcons::add, BiText("Add Asset", "संपत्ति जोड़ें"), [this] { openAddAsset(); },
                             {.color = AppColors::onDark,
                              .fill = AppColors::primary,
                              .radius = 28,
                              .hover = IconButtonHover::lighten,
                              .iconSize = 26,
                              .boxSize = 56,
                              .fixedSize = true,
                              .name = QStringLiteral("inventoryAdd")});
  const QList<AdminTab> tabs{{BiText("Assets"), _assetsTab()},
                             {BiText("Maintenance"), _maintenanceTab()},
                             {BiText("Reports"), _reportsTab()}};
  const AdminTabFrame::Parts parts =
      AdminTabFrame::fill(m_content, m_container, title, tabs,
                          {.floatingActionButton = add, .actions = {scan}, .name = QStringLiteral("inventory")});
  m_tabs = parts.tabs;
  _watch();
}

void InventoryManagementPage::_watch() {
  InventoryFirestoreService& service = m_container.read(inventoryFirestoreServiceProvider);
  QObject* owner = m_content;
  m_assetsView = AssetsView::loading;
  _renderAssets();
  m_assetStream = service.watchAssets(m_schoolId);
  m_assetStream->listen(owner, [this](const InventoryFeed<SchoolAsset>& feed) {
    m_assets = feed.items;
    m_assetError = feed.error;
    m_assetsView = feed.error ? AssetsView::failed : (m_assets.isEmpty() ? AssetsView::empty : AssetsView::list);
    _renderAssets();
  });
  m_reportStream = service.watchAssets(m_schoolId, true);
  m_reportStream->listen(owner, [this](const InventoryFeed<SchoolAsset>& feed) { m_reportAssets = feed.items; });
  m_maintenanceStream = service.watchMaintenance(m_schoolId);
  m_maintenanceStream->listen(owner, [this](const InventoryFeed<AssetMaintenanceRecord>& feed) {
    m_maintenance = feed.items;  // a failed list shows as no records
    _renderMaintenance();
  });
}

QWidget* InventoryManagementPage::_assetsTab() {
  auto* tab = new QWidget;
  m_assetViews = new QStackedLayout(tab);
  const PageStates states = addPageStates(m_assetViews, QStringLiteral("inventoryAssets"));
  m_assetLoading = states.loading;
  states.setMessage(BiText("No assets yet. Tap + to add.", "अभी कोई संपत्ति नहीं — जोड़ने को + दबाएँ।"));
  m_assetEmpty = states.messageBox;

  m_assetFailed = new QWidget;
  m_assetFailed->setObjectName(QStringLiteral("inventoryAssetsFailed"));
  auto* failed = new QVBoxLayout(m_assetFailed);
  failed->setContentsMargins(AppSpace::xl, AppSpace::xl, AppSpace::xl, AppSpace::xl);
  failed->setSpacing(AppSpace::s);
  failed->addStretch(1);
  failed->addWidget(new AppIconView(AppIcons::cloudOff, {.size = 48, .color = InventoryLook::failedGrey}), 0,
                    Qt::AlignHCenter);
  failed->addWidget(new AppText(BiText("Could not load assets", "संपत्ति लोड नहीं हुई"),
                                {.role = AppType::title, .align = Qt::AlignCenter}));
  m_failedError = InventoryLook::plainText({}, {.role = AppType::caption, .color = InventoryLook::failedGrey, .align = Qt::AlignCenter});
  m_failedDiagnostic =
      InventoryLook::plainText({}, {.role = AppType::caption.sized(11), .color = InventoryLook::diagnosticInk, .align = Qt::AlignCenter});
  failed->addWidget(m_failedError);
  failed->addWidget(m_failedDiagnostic);
  failed->addStretch(1);
  m_assetViews->addWidget(m_assetFailed);

  auto* column = new PageColumn({.width = PageColumn::Width::extraWide});
  column->add(inventoryListArea(&m_assetList));
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  m_assetListView = column;
  m_assetViews->addWidget(column);
  return tab;
}

QString InventoryManagementPage::_diagnostic() const {
  const AppUser user = m_container.read(currentUserProvider);
  const std::optional<cloud::User> live = m_container.read(cloudAppProvider).auth().currentUser();
  const QString own = user.storedSchoolId().value_or(QString());
  const QString firebase = live ? QStringLiteral("uid ") + live->uid.left(6) + QStringLiteral("…")
                                : QStringLiteral("NOT signed in (offline) — re-login");
  return QStringLiteral("path school: ") + m_schoolId + QStringLiteral("\nyou: ") + UserRoleX::name(user.role) +
         QStringLiteral(" · school ") + (own.isEmpty() ? QStringLiteral("(none)") : own) + QStringLiteral(" · ") +
         UserAccountStatusX::name(user.status) + QStringLiteral("\nlive firebase: ") + firebase;
}

void InventoryManagementPage::_renderAssets() {
  if (!m_assetViews) return;
  switch (m_assetsView) {
    case AssetsView::noSchool:
    case AssetsView::loading: m_assetViews->setCurrentWidget(m_assetLoading); return;
    case AssetsView::empty: m_assetViews->setCurrentWidget(m_assetEmpty); return;
    case AssetsView::failed:
      m_failedError->setText(m_assetError.value_or(QString()));
      m_failedDiagnostic->setText(_diagnostic());
      m_assetViews->setCurrentWidget(m_assetFailed);
      return;
    case AssetsView::list: break;
  }
  LayoutTools::clearLater(m_assetList->parentWidget());
  for (const SchoolAsset& a : m_assets) m_assetList->addWidget(_card(a));
  m_assetViews->setCurrentWidget(m_assetListView);
}

QWidget* InventoryManagementPage::_card(const SchoolAsset& asset) {
  const QString id = asset.id;
  auto* card = new AppCard({.padding = {AppSpace::s, AppSpace::s, AppSpace::s, AppSpace::s},
                            .name = QStringLiteral("inventoryAsset_") + id});
  auto* details = new QWidget;
  details->setObjectName(QStringLiteral("inventoryDetails_") + id);
  auto* header = new AppListTile(
      BiText(asset.name),
      [this, id, details] {
        const bool open = !details->isVisible();
        details->setVisible(open);
        if (open) m_openCards.insert(id);
        else m_openCards.remove(id);
      },
      {.icon = InventoryLook::categoryIcon(asset.category),
       .iconColor = InventoryLook::categoryColor,
       .lines = {inventoryPrefixed(asset.assetCode + QStringLiteral(" · "), AssetCategoryX::english(asset.category),
                                   AssetCategoryX::hindi(asset.category))},
       .chevron = false,
       .trailingIcon = AppIcons::expandMore,
       .outline = 0,
       .outlineWidth = 0,
       .name = QStringLiteral("inventoryHeader_") + id});
  card->add(header);

  auto* row = new QHBoxLayout(details);
  row->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s);
  row->setSpacing(AppSpace::l);
  if (asset.qrPayload) {
    auto* qr = new QrCodeView(120);
    qr->setObjectName(QStringLiteral("inventoryQr_") + id);
    qr->setPayload(*asset.qrPayload);
    row->addWidget(qr, 0, Qt::AlignTop);
  }
  auto* lines = new QVBoxLayout;
  lines->setSpacing(AppSpace::xs);
  lines->addWidget(inventoryDetailLine(QStringLiteral("Location: ") + asset.assignedLocation));
  auto* condition = new AppText(inventoryPrefixed(QStringLiteral("Condition: "), AssetConditionX::english(asset.condition),
                                                        AssetConditionX::hindi(asset.condition)));
  lines->addWidget(condition);
  lines->addWidget(inventoryDetailLine(QStringLiteral("Cost: ₹") + kit::fixed(asset.purchaseCost, 0)));
  lines->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const struct {
    BiText label;
    const char* name;
    std::function<void()> action;
  } actions[] = {{BiText("Edit", "एडिट"), "inventoryEdit_", [this, id] { openEditAsset(id); }},
                 {BiText("Transfer"), "inventoryTransfer_", [this, id] { openTransfer(id); }},
                 {BiText("Dispose"), "inventoryDispose_", [this, id] { disposeAsset(id); }}};
  for (const auto& a : actions) {
    auto* button = new AppTextButton(a.label, a.action);
    button->setObjectName(QString::fromLatin1(a.name) + id);
    buttons->addWidget(button);
  }
  lines->addLayout(buttons);
  row->addLayout(lines, 1);
  details->setVisible(m_openCards.contains(id));
  card->add(details);
  return card;
}

QWidget* InventoryManagementPage::assetCard(const QString& assetId) const {
  return m_assetList ? m_assetList->parentWidget()->findChild<QWidget*>(QStringLiteral("inventoryAsset_") + assetId)
                     : nullptr;
}

void InventoryManagementPage::openAssetCard(const QString& assetId) {
  QWidget* card = assetCard(assetId);
  if (!card) return;
  auto* details = card->findChild<QWidget*>(QStringLiteral("inventoryDetails_") + assetId);
  if (details && !details->isVisible()) card->findChild<AppListTile*>()->click();
}

const SchoolAsset* InventoryManagementPage::_asset(const QString& assetId) const {
  for (const SchoolAsset& a : m_assets) {
    if (a.id == assetId) return &a;
  }
  return nullptr;
}

QWidget* InventoryManagementPage::_maintenanceTab() {
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide});
  auto* add = column->add(new CommonPrimaryButton(BiText("Add Maintenance Done", "करवाई मेंटेनेंस जोड़ें"),
                                                  [this] { addMaintenanceDone(); }, {.icon = AppIcons::add}),
                          0, Qt::AlignLeft);
  add->setObjectName(QStringLiteral("inventoryAddMaintenance"));
  auto* check = column->add(new CommonSecondaryButton(BiText("Check Warranty / Service Reminders"),
                                                      [this] { checkReminders(); },
                                                      {.icon = AppIcons::notifications}),
                            0, Qt::AlignLeft);
  check->setObjectName(QStringLiteral("inventoryReminders"));
  column->add(inventoryListArea(&m_maintenanceList));
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  _renderMaintenance();
  return column;
}

void InventoryManagementPage::_renderMaintenance() {
  if (!m_maintenanceList) return;
  LayoutTools::clearLater(m_maintenanceList->parentWidget());
  m_maintenanceRows.clear();
  if (m_maintenance.isEmpty()) {
    auto* none = new PageMessage(BiText("No maintenance records"));
    none->setObjectName(QStringLiteral("inventoryNoMaintenance"));
    m_maintenanceList->addWidget(none);
    return;
  }
  for (const AssetMaintenanceRecord& r : m_maintenance) {
    const BiText type = MaintenanceTypeX::label(r.type);
    const QString cost = QStringLiteral("₹") + kit::fixed(r.cost, 0);
    const QString detail = type.text() + QStringLiteral(": ") + r.description + QStringLiteral("\n") + dayText(r.performedAt);
    m_maintenanceRows << QStringList{r.assetName, detail, cost};
    auto* card = new AppCard({.padding = {AppSpace::l, AppSpace::m, AppSpace::m, AppSpace::m}});
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(AppSpace::m);
    h->addWidget(new AppIconView(InventoryLook::wrench, {.size = 26, .color = AppColors::primary}), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    texts->addWidget(InventoryLook::plainText(r.assetName, {.role = AppType::bodyLarge}));
    texts->addWidget(InventoryLook::plainText(detail, {.color = AppColors::secondaryText}));
    h->addLayout(texts, 1);
    h->addWidget(InventoryLook::plainText(cost, {.role = AppType::bodyLarge}), 0, Qt::AlignVCenter);
    card->add(row);
    m_maintenanceList->addWidget(card);
  }
}

QWidget* InventoryManagementPage::_reportsTab() {
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide});
  const struct {
    const char* title;
    AppIcon icon;
    InventoryReport report;
    const char* name;
  } cards[] = {{"Total Assets Report", AppIcons::inventory, InventoryReport::totalAssets, "inventoryReportTotal"},
               {"Asset Value Report", InventoryLook::money, InventoryReport::assetValue, "inventoryReportValue"},
               {"Damaged Assets", AppIcons::warning, InventoryReport::damagedAssets, "inventoryReportDamaged"},
               {"Maintenance Report", InventoryLook::wrench, InventoryReport::maintenance, "inventoryReportMaintenance"}};
  for (const auto& c : cards) {
    const InventoryReport report = c.report;
    column->add(new AppListTile(BiText(c.title), [this, report] { runReport(report); },
                                {.icon = c.icon,
                                 .lines = {},
                                 .chevron = false,
                                 .trailingIcon = AppIcons::download,
                                 .name = QString::fromLatin1(c.name)}));
  }
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  return column;
}

template <class T>
QCoro::Task<> InventoryManagementPage::_runSave(QPointer<AppDialog> dialog, QCoro::Task<T> write) {
  if (dialog) dialog->button(dialog->property("inventorySave").toInt())->setLoading(true);
  try {
    co_await std::move(write);
  } catch (const std::exception&) {
    // The dialog stays open with what was typed, for another try.
    if (dialog) dialog->button(dialog->property("inventorySave").toInt())->setLoading(false);
    throw;
  }
  if (dialog) dialog->done(0);
}

AppDialog* InventoryManagementPage::openAddAsset() {
  if (m_schoolId.isEmpty()) return nullptr;
  auto* name = inventoryField(BiText("Asset Name"), {}, "inventoryName");
  auto* category = new SelectBox({.label = BiText("Category"), .name = QStringLiteral("inventoryCategory")});
  QList<SelectOption> categories;
  for (AssetCategory c : AssetCategoryX::values()) categories << SelectOption{AssetCategoryX::name(c), AssetCategoryX::label(c)};
  category->setChoices(categories, AssetCategoryX::name(AssetCategory::computer));
  auto* location = inventoryField(BiText("Location"), QStringLiteral("Lab 1"), "inventoryLocation");
  auto* cost = inventoryCostField(QStringLiteral("0"));
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("Add Asset", "संपत्ति जोड़ें"),
             .content = inventoryFieldColumn({name, category, location, cost}),
             .buttons = {{.label = BiText("Save"), .tone = DialogTone::primary, .name = QStringLiteral("inventorySave"), .closes = false}},
             .name = QStringLiteral("inventoryAdd"),
             .minWidth = 440});
  dialog->setProperty("inventorySave", 0);
  const QPointer<AppDialog> guard(dialog);
  const QString school = m_schoolId;
  InventoryFirestoreService* service = &m_container.read(inventoryFirestoreServiceProvider);
  connect(dialog, &AppDialog::answered, this, [this, guard, service, school, name, category, location, cost](int index) {
    if (index != 0 || !guard || guard->button(0)->isLoading()) return;
    SchoolAsset asset;
    asset.schoolId = school;
    asset.name = name->text();
    asset.assignedLocation = location->text();
    asset.category = AssetCategoryX::fromName(category->value().value_or(QString()));
    const kit::LocalDateTime now = kit::LocalDateTime::now();
    asset.purchaseDate = now;
    asset.purchaseCost = costOf(cost->text()).value_or(0);
    asset.warrantyExpiry = now.addDays(365);
    m_tasks.spawn(_runSave(guard, service->addAsset(asset)),
                  kInventoryPageTag);
  });
  return dialog;
}

AppDialog* InventoryManagementPage::openEditAsset(const QString& assetId) {
  const SchoolAsset* found = _asset(assetId);
  if (!found) return nullptr;
  const SchoolAsset asset = *found;
  auto* name = inventoryField(BiText("Asset Name", "नाम"), asset.name, "inventoryName");
  auto* location = inventoryField(BiText("Location", "स्थान"), asset.assignedLocation, "inventoryLocation");
  auto* cost = inventoryCostField(costText(asset.purchaseCost));
  auto* condition = new SelectBox({.label = BiText("Condition", "स्थिति"), .name = QStringLiteral("inventoryCondition")});
  QList<SelectOption> conditions;
  for (AssetCondition c : AssetConditionX::values())
    conditions << SelectOption{AssetConditionX::name(c), BiText(AssetConditionX::bothLabels(c))};
  condition->setChoices(conditions, AssetConditionX::name(asset.condition));
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("Edit Asset", "संपत्ति संपादित करें"),
             .content = inventoryFieldColumn({name, location, cost, condition}),
             .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("inventoryCancel")},
                         {.label = BiText("Save", "सेव"), .tone = DialogTone::primary, .name = QStringLiteral("inventorySave"), .closes = false}},
             .name = QStringLiteral("inventoryEdit"),
             .minWidth = 440});
  dialog->setProperty("inventorySave", 1);
  const QPointer<AppDialog> guard(dialog);
  InventoryFirestoreService* service = &m_container.read(inventoryFirestoreServiceProvider);
  connect(dialog, &AppDialog::answered, this, [this, guard, service, asset, name, location, cost, condition](int index) {
    if (index != 1 || !guard || guard->button(1)->isLoading()) return;
    const SchoolAsset edited =
        asset.copyWith(name->text().trimmed(),
                       AssetConditionX::fromName(condition->value().value_or(AssetConditionX::name(asset.condition))),
                       location->text().trimmed(), costOf(cost->text()).value_or(asset.purchaseCost));
    m_tasks.spawn(_runSave(guard, service->updateAsset(edited)),
                  kInventoryPageTag);
  });
  return dialog;
}

AppDialog* InventoryManagementPage::openTransfer(const QString& assetId) {
  const SchoolAsset* found = _asset(assetId);
  if (!found) return nullptr;
  const SchoolAsset asset = *found;
  auto* place = inventoryField(BiText("New Location"), asset.assignedLocation, "inventoryNewLocation");
  auto* person = inventoryField(BiText("Assigned To"), asset.assignedPerson, "inventoryAssignedTo");
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("Transfer Asset"),
             .content = inventoryFieldColumn({place, person}),
             .buttons = {{.label = BiText("Transfer"), .tone = DialogTone::primary, .name = QStringLiteral("inventorySave"), .closes = false}},
             .name = QStringLiteral("inventoryTransfer"),
             .minWidth = 420});
  dialog->setProperty("inventorySave", 0);
  const QPointer<AppDialog> guard(dialog);
  InventoryFirestoreService* service = &m_container.read(inventoryFirestoreServiceProvider);
  connect(dialog, &AppDialog::answered, this, [this, guard, service, asset, place, person](int index) {
    if (index != 0 || !guard || guard->button(0)->isLoading()) return;
    const QString to = place->text();
    const QString who = person->text();
    m_tasks.spawn(_runSave(guard, service->transferAsset(asset.id, asset.schoolId, to, who)),
                  kInventoryPageTag);
  });
  return dialog;
}

void InventoryManagementPage::disposeAsset(const QString& assetId) {
  if (!_asset(assetId)) return;
  m_container.read(inventoryFirestoreServiceProvider).startDisposeAsset(m_schoolId, assetId);
}

void InventoryManagementPage::checkReminders() {
  if (m_schoolId.isEmpty()) return;
  m_tasks.spawn(_runReminders(this, m_content, &m_container.read(inventoryFirestoreServiceProvider), m_schoolId),
                kInventoryPageTag);
}

QCoro::Task<> InventoryManagementPage::_runReminders(QPointer<InventoryManagementPage> page, QPointer<QWidget> content,
                                                     InventoryFirestoreService* service, QString schoolId) {
  const QList<SchoolAsset> due = co_await service->assetsNeedingReminder(schoolId);
  if (!page || !content || page->m_content != content) co_return;
  AppSnackBar::show(page, QString::number(due.size()) + QStringLiteral(" assets need warranty/service attention"));
}

void InventoryManagementPage::addMaintenanceDone() {
  if (m_schoolId.isEmpty()) return;
  m_tasks.spawn(_runAddMaintenanceDone(this, m_content, &m_container.read(inventoryFirestoreServiceProvider), m_schoolId),
                kInventoryPageTag);
}

QCoro::Task<> InventoryManagementPage::_runAddMaintenanceDone(QPointer<InventoryManagementPage> page,
                                                              QPointer<QWidget> content,
                                                              InventoryFirestoreService* service, QString schoolId) {
  const kit::BroadcastStream<InventoryFeed<SchoolAsset>> stream = service->watchAssets(schoolId);
  const InventoryFeed<SchoolAsset> first = co_await firstDelivery(stream);
  if (!page || !content || page->m_content != content) co_return;
  if (first.error) throw std::runtime_error(first.error->toStdString());
  if (first.items.isEmpty()) {
    AppSnackBar::show(page, ::tr("Add an asset first", "पहले कोई संपत्ति जोड़ें"));
    co_return;
  }
  page->_openMaintenanceDialog(first.items);
}

void InventoryManagementPage::_openMaintenanceDialog(const QList<SchoolAsset>& assets) {
  auto* asset = new SelectBox({.label = BiText("Asset"), .name = QStringLiteral("inventoryMaintenanceAsset")});
  QList<SelectOption> choices;
  for (const SchoolAsset& a : assets)
    choices << SelectOption{a.id, BiText(a.name + QStringLiteral(" (") + a.assetCode + QStringLiteral(")"))};
  asset->setChoices(choices, assets.first().id);
  asset->comboBox()->setMinimumContentsLength(20);
  asset->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* type = new SelectBox({.label = BiText("Type"), .name = QStringLiteral("inventoryMaintenanceType")});
  QList<SelectOption> types;
  for (MaintenanceType t : MaintenanceTypeX::values()) types << SelectOption{MaintenanceTypeX::name(t), MaintenanceTypeX::label(t)};
  type->setChoices(types, MaintenanceTypeX::name(MaintenanceType::service));
  auto* what = inventoryField(BiText("What was done", "क्या काम हुआ"), {}, "inventoryWhatDone");
  auto* cost = inventoryCostField(QStringLiteral("0"));
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("Add Maintenance", "मेंटेनेंस जोड़ें"),
             .content = inventoryFieldColumn({asset, type, what, cost}),
             .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("inventoryCancel")},
                         {.label = BiText("Save", "सेव"), .tone = DialogTone::primary, .name = QStringLiteral("inventorySave"), .closes = false}},
             .name = QStringLiteral("inventoryMaintenance"),
             .minWidth = 440});
  dialog->setProperty("inventorySave", 1);
  const QPointer<AppDialog> guard(dialog);
  const QString school = m_schoolId;
  InventoryFirestoreService* service = &m_container.read(inventoryFirestoreServiceProvider);
  connect(dialog, &AppDialog::answered, this, [this, guard, service, school, assets, asset, type, what, cost](int index) {
    if (index != 1 || !guard || guard->button(1)->isLoading()) return;
    const QString chosen = asset->value().value_or(QString());
    AssetMaintenanceRecord record;
    for (const SchoolAsset& a : assets) {
      if (a.id != chosen) continue;
      record.assetId = a.id;
      record.assetName = a.name;
    }
    record.type = MaintenanceTypeX::fromName(type->value().value_or(QString()));
    record.description = what->text().trimmed();
    record.cost = costOf(cost->text()).value_or(0);
    record.performedAt = kit::LocalDateTime::now();
    m_tasks.spawn(_runSave(guard, service->addMaintenance(school, record)),
                  kInventoryPageTag);
  });
}

void InventoryManagementPage::runReport(InventoryReport report) {
  if (m_schoolId.isEmpty()) return;
  m_tasks.spawn(_runReport(&m_container, report, m_reportAssets, m_schoolId), kInventoryPageTag);
}

QCoro::Task<> InventoryManagementPage::_runReport(kit::ProviderContainer* container, InventoryReport report,
                                                  QList<SchoolAsset> assets, QString schoolId) {
  InventoryReportService& reports = container->read(inventoryReportServiceProvider);
  switch (report) {
    case InventoryReport::totalAssets: co_await reports.exportTotalAssets(assets); co_return;
    case InventoryReport::assetValue: co_await reports.exportAssetValue(assets); co_return;
    case InventoryReport::damagedAssets: co_await reports.exportDamagedAssets(assets); co_return;
    case InventoryReport::maintenance: break;
  }
  InventoryFirestoreService& service = container->read(inventoryFirestoreServiceProvider);
  const kit::BroadcastStream<InventoryFeed<AssetMaintenanceRecord>> stream = service.watchMaintenance(schoolId);
  const InventoryFeed<AssetMaintenanceRecord> first = co_await firstDelivery(stream);
  if (first.error) throw std::runtime_error(first.error->toStdString());
  co_await reports.exportMaintenanceReport(first.items);
}
