/*
 * Looks up one asset in the current school and shows the outcome. A button press or Enter starts
 * lookUp, which hands the trimmed text to the coroutine _runLookUp; that stores a found asset or a
 * message in the members, and _show turns those members into widgets. A change of school rebuilds
 * the content widget, and its identity is what tells a running lookup whether its result still
 * belongs on the page.
 */
#include "features/inventory_management/presentation/pages/inventory_qr_scan_page.h"

#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "features/inventory_management/data/services/inventory_firestore_service.h"
#include "features/inventory_management/presentation/inventory_look.h"
#include "features/inventory_management/presentation/inventory_school.h"
#include "features/inventory_management/presentation/pages/inventory_management_page.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/text_field.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kInventoryScanTag = QStringLiteral("InventoryQrScanPage");
// Shared by the grid's first column and the labels in it, so both start from the same minimum
// width.
constexpr int kInventoryLabelColumn = 130;

}  // namespace

// The layout has to exist before _build, which adds the content to it, and the school has to be
// set before the first _build, which chooses between notice and form. Later school changes arrive
// through the callback and rebuild the page.
InventoryQrScanPage::InventoryQrScanPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("inventoryQrScanPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_schoolId = InventorySchool::follow(container, this, [this](const QString& school) {
    m_schoolId = school;
    _build();
  });
  _build();
}

// Starts over for the current school. The widget pointers are cleared first because what they
// point to goes away with the old content. Clearing m_busy matters as well: a lookup still running
// for the old content ends without touching the page, so nothing else would release the new form.
void InventoryQrScanPage::_build() {
  m_field = nullptr;
  m_view = nullptr;
  m_messageLine = nullptr;
  m_cardArea = nullptr;
  m_card = nullptr;
  m_busy = false;
  m_message.reset();
  m_found.reset();
  m_rows.clear();
  if (m_content) {
    m_content->hide();
    m_content->setParent(nullptr);
    // Deletion is deferred to the event loop, so the old content may still exist for a while after
    // it has been replaced.
    m_content->deleteLater();
  }
  m_content = new QWidget;
  layout()->addWidget(m_content);
  const BiText title("Scan Asset QR", "QR स्कैन");
  // This branch returns with m_field and m_view still null; lookUp and _show test these to do
  // nothing when there is no form.
  if (m_schoolId.isEmpty()) {
    auto* notice = new PageMessage(BiText("Select a school to look up its assets.",
                                          "संपत्ति खोजने के लिए स्कूल चुनें।"),
                                   AppColors::secondaryText);
    notice->setObjectName(QStringLiteral("inventoryScanNoSchool"));
    AppPageScaffold::fill(m_content, m_container, title, notice);
    return;
  }
  auto* column = new PageColumn({.width = PageColumn::Width::medium});
  column->add(new AppText(BiText("Enter asset code or scan QR payload", "संपत्ति कोड दर्ज करें या QR स्कैन करें"),
                          {.role = AppType::bodyLarge, .align = Qt::AlignCenter}));
  m_field = column->add(new TextField({.label = BiText("Asset Code / QR Data"),
                                       .leading = AppIcons::qrCode,
                                       .name = QStringLiteral("inventoryScanField")}));
  connect(m_field->edit(), &QLineEdit::returnPressed, this, [this] { lookUp(); });
  m_view = column->add(new CommonPrimaryButton(BiText("View Asset Details"), [this] { lookUp(); },
                                               {.labelWhileLoading = true, .fullWidth = true, .icon = AppIcons::search}));
  m_view->setObjectName(QStringLiteral("inventoryScanView"));
  m_messageLine = column->add(new AppText(BiText(), {.color = AppColors::danger, .name = QStringLiteral("inventoryScanMessage")}));
  // The line can carry the text of an exception, so markup in it is shown as typed characters.
  m_messageLine->setTextFormat(Qt::PlainText);
  m_messageLine->hide();
  auto* area = new QWidget;
  m_cardArea = new QVBoxLayout(area);
  m_cardArea->setContentsMargins(0, 0, 0, 0);
  column->add(area, 1);
  column->addStretch(1);
  AppPageScaffold::fill(m_content, m_container, title, column);
}

// Does nothing while a lookup is running, so at most one result is awaited for the current form.
// The first _show removes the previous card and message and disables the button before the work
// starts. Blank input, such as three spaces, trims to empty, releases the busy state and ends with
// a message without asking the service.
void InventoryQrScanPage::lookUp() {
  if (!m_field || m_busy) return;
  m_busy = true;
  m_message.reset();
  m_found.reset();
  _show();
  const QString text = m_field->text().trimmed();
  if (text.isEmpty()) {
    m_busy = false;
    m_message = QStringLiteral("Please enter asset code");
    _show();
    return;
  }
  m_tasks.spawn(_runLookUp(this, m_content, &m_container.read(inventoryFirestoreServiceProvider), m_schoolId, text),
                kInventoryScanTag);
}

// Static, with guarded pointers, because the page or its content can be destroyed while the
// service is awaited. The school and text are taken by value so that they outlive the caller and a
// later change of m_schoolId.
QCoro::Task<> InventoryQrScanPage::_runLookUp(QPointer<InventoryQrScanPage> page, QPointer<QWidget> content,
                                              InventoryFirestoreService* service, QString schoolId, QString text) {
  std::optional<SchoolAsset> found;
  std::optional<QString> failure;
  try {
    found = co_await service->getAssetByQrPayload(schoolId, text);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // Being alive is not enough, since replaced content is deleted late. If the school changes from
  // A to B during the lookup, m_content is already B's widget, so A's result is dropped and B's
  // busy state stays untouched.
  if (!page || !content || page->m_content != content) co_return;
  page->m_busy = false;
  // A failure also leaves found empty, so it has to be tested first or it would be reported as a
  // missing asset.
  if (failure) page->m_message = QStringLiteral("Error: ") + *failure;
  else if (!found) page->m_message = ::tr("Asset not found", "संपत्ति नहीं मिली");
  else page->m_found = found;
  page->_show();
}

// Brings the form in line with m_busy, m_message and m_found, so callers set these first. The card
// is rebuilt on each call rather than updated.
void InventoryQrScanPage::_show() {
  if (!m_view) return;
  m_view->setLoading(m_busy);
  m_view->setEnabled(!m_busy);
  m_messageLine->setVisible(m_message.has_value());
  m_messageLine->setText(m_message.value_or(QString()));
  if (m_card) {
    m_card->hide();
    m_card->deleteLater();
    m_card = nullptr;
  }
  // _detailCard appends to m_rows, so the list is emptied here to match the card it describes.
  m_rows.clear();
  if (m_found) {
    m_card = _detailCard(*m_found);
    m_cardArea->addWidget(m_card);
  }
}

QWidget* InventoryQrScanPage::_detailCard(const SchoolAsset& asset) {
  auto* card = new AppCard({.name = QStringLiteral("inventoryScanCard")});
  // An asset without a payload gets a card that begins with its name.
  if (asset.qrPayload) {
    auto* qr = new QrCodeView(140);
    qr->setObjectName(QStringLiteral("inventoryScanQr"));
    qr->setPayload(*asset.qrPayload);
    card->add(qr, 0, Qt::AlignHCenter);
    card->column()->addSpacing(16);
  }
  card->add(InventoryLook::plainText(asset.name, {.role = AppType::headline}));
  card->add(new AppText(BiText(asset.assetCode + QStringLiteral(" · ") + AssetCategoryX::english(asset.category),
                               asset.assetCode + QStringLiteral(" · ") + AssetCategoryX::hindi(asset.category)),
                        {.color = AppColors::secondaryText}));
  card->add(new AppDivider);
  auto* rows = new QWidget;
  auto* grid = new QGridLayout(rows);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(AppSpace::m);
  grid->setVerticalSpacing(AppSpace::s);
  grid->setColumnMinimumWidth(0, kInventoryLabelColumn);
  grid->setColumnStretch(1, 1);
  QList<QPair<BiText, BiText>> lines{
      {BiText("Location", "स्थान"), BiText(asset.assignedLocation)},
      {BiText("Assigned", "जिम्मेदार"), BiText(asset.assignedPerson)},
      {BiText("Condition", "स्थिति"),
       BiText(AssetConditionX::english(asset.condition), AssetConditionX::hindi(asset.condition))},
      {BiText("Purchase Cost"), BiText(QStringLiteral("₹") + kit::fixed(asset.purchaseCost, 0))},
      {BiText("Supplier"), BiText(asset.supplierName.isEmpty() ? QStringLiteral("—") : asset.supplierName)}};
  // The two dates are optional and add a row when present, so the card has five to seven rows.
  if (asset.warrantyExpiry)
    lines << QPair<BiText, BiText>{BiText("Warranty Expiry"), BiText(InventoryManagementPage::dayText(*asset.warrantyExpiry))};
  if (asset.nextServiceDue)
    lines << QPair<BiText, BiText>{BiText("Next Service"), BiText(InventoryManagementPage::dayText(*asset.nextServiceDue))};
  for (int i = 0; i < lines.size(); ++i) {
    // At least the column's width; the smart board's larger type widens it rather than wrapping a label.
    auto* label = new AppText(lines[i].first, {.color = AppColors::secondaryText, .wrap = false});
    label->setMinimumWidth(kInventoryLabelColumn);
    auto* value = new AppText(lines[i].second, {.role = AppType::body.weighted(500)});
    value->setTextFormat(Qt::PlainText);
    grid->addWidget(label, i, 0, Qt::AlignVCenter);
    grid->addWidget(value, i, 1);
    // Recorded in grid order, so index i in m_rows is row i on the card.
    m_rows << QPair<QString, QString>{lines[i].first.text(), lines[i].second.text()};
  }
  card->add(rows);
  return card;
}
