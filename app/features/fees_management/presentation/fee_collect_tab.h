#pragma once

#include "features/fees_management/data/fees_firestore_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CommonPrimaryButton;
class PageMessage;
class SelectBox;
class TextField;

namespace kit {
class ProviderContainer;
}

// The fee desk: a structure, the student as typed, the amount (its instalment at first) and the mode;
// "Collect & Receipt" records the payment with the late fee owed now and shares its receipt.
class FeeCollectTab : public QWidget {
  Q_OBJECT
 public:
  FeeCollectTab(kit::ProviderContainer& container, QString schoolId, QString collectorName,
                QWidget* parent = nullptr);

  // The structure chosen, as it was when chosen.
  const std::optional<FeeStructure>& selected() const { return m_selected; }
  bool showsForm() const;
  QString hintText() const;
  SelectBox* structureBox() const { return m_structureBox; }
  SelectBox* modeBox() const { return m_modeBox; }
  TextField* nameField() const { return m_name; }
  TextField* idField() const { return m_id; }
  TextField* amountField() const { return m_amount; }
  CommonPrimaryButton* collectButton() const { return m_collect; }
  void _collectPayment();

 private:
  void _structuresArrived(const QList<FeeStructure>& structures);
  void _select(const QString& structureId);
  void _setBusy(bool busy);
  static QCoro::Task<> _runCollect(QPointer<FeeCollectTab> tab, FeePayment payment, FeeStructure structure);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  QString m_collectorName;
  std::optional<kit::BroadcastStream<FeeStructuresFeed>> m_stream;
  kit::Subscription m_subscription;
  QList<FeeStructure> m_structures;
  std::optional<FeeStructure> m_selected;
  PaymentMode m_mode = PaymentMode::cash;
  bool m_busy = false;
  PageMessage* m_hint = nullptr;
  QWidget* m_form = nullptr;
  SelectBox* m_structureBox = nullptr;
  TextField* m_name = nullptr;
  TextField* m_id = nullptr;
  TextField* m_amount = nullptr;
  SelectBox* m_modeBox = nullptr;
  CommonPrimaryButton* m_collect = nullptr;
};
