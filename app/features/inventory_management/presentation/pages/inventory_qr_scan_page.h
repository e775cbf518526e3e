#pragma once

#include "features/inventory_management/domain/models/inventory_models.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppText;
class CommonPrimaryButton;
class QVBoxLayout;
class TextField;
class InventoryFirestoreService;

namespace kit {
class ProviderContainer;
}

// Finds one asset from the text of its QR code or its code, typed or pasted (there is no camera), in the
// effective school, and shows its details. Without any school it shows a notice and reads nothing.
class InventoryQrScanPage : public QWidget {
  Q_OBJECT
 public:
  explicit InventoryQrScanPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QString& schoolId() const { return m_schoolId; }
  TextField* field() const { return m_field; }
  CommonPrimaryButton* viewButton() const { return m_view; }
  bool busy() const { return m_busy; }
  const std::optional<QString>& message() const { return m_message; }
  const std::optional<SchoolAsset>& found() const { return m_found; }
  // The detail card of the asset found, or null.
  QWidget* detailCard() const { return m_card; }
  // The card's rows: each label and its value.
  const QList<QPair<QString, QString>>& detailRows() const { return m_rows; }

  // "View Asset Details" or Enter in the field.
  void lookUp();

 private:
  void _build();
  void _show();
  QWidget* _detailCard(const SchoolAsset& asset);
  static QCoro::Task<> _runLookUp(QPointer<InventoryQrScanPage> page, QPointer<QWidget> content,
                                  InventoryFirestoreService* service, QString schoolId, QString text);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  QWidget* m_content = nullptr;
  TextField* m_field = nullptr;
  CommonPrimaryButton* m_view = nullptr;
  AppText* m_messageLine = nullptr;
  QVBoxLayout* m_cardArea = nullptr;
  QWidget* m_card = nullptr;
  bool m_busy = false;
  std::optional<QString> m_message;
  std::optional<SchoolAsset> m_found;
  QList<QPair<QString, QString>> m_rows;
  kit::TaskScope m_tasks;  // last: the lookups, each checking that the page still shows
};
