#pragma once

#include "core/people/salary_slip.h"
#include "features/staff_payroll/data/payroll_firestore_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppDialog;
class AppText;
class CommonPrimaryButton;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The school's payroll ("/payroll"): makes a staff member's slip of the current month from the salary
// structure entered for them (kept, and offered again next time), lists the slips, shares a slip's PDF
// (saying where it was saved) and sends a slip's notice to its staff member. The school is the
// effective one, else the user's own.
class PayrollPage : public QWidget {
  Q_OBJECT
 public:
  explicit PayrollPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QString& schoolId() const { return m_schoolId; }
  CommonPrimaryButton* generateButton() const { return m_generate; }
  // The slips shown, in order: their ids, and their card lines ("<name> — <month>" and "Net: ₹<net>").
  QStringList shownSlipIds() const;
  QStringList slipLines() const;
  // Runs a card's PDF or send button, as pressing it does; false when no card of that id is shown.
  bool share(const QString& slipId);
  bool send(const QString& slipId);

  // "Net: ₹" and the net pay rounded to whole rupees.
  static QString netLine(double netPay);
  // The structure dialog for one staff member, filled from `structure` and a bonus of 0: "Save &
  // Generate" refuses an amount that is no rupee amount or a slip refusedSlip refuses (the dialog stays
  // and says why), else saves the structure and makes the month's slip. Opened after the staff choice.
  AppDialog* editStructure(const SalaryStructure& structure);
  // An amount as its field shows it: whole rupees bare ("35000"), else with two decimals ("1250.50").
  static QString amountFieldText(double rupees);

 private:
  void _render();
  void _generate();
  void _chooseStaff(const QList<StaffProfile>& staff);
  void _showError(const QString& text);

  static QCoro::Task<> _runGenerate(QPointer<PayrollPage> page);
  static QCoro::Task<> _runStructure(QPointer<PayrollPage> page, StaffProfile staff);
  static QCoro::Task<> _runSlip(QPointer<PayrollPage> page, QPointer<AppDialog> dialog,
                                QPointer<AppText> failure, SalaryStructure structure, double bonus);
  static QCoro::Task<> _runShare(QPointer<PayrollPage> page, SalarySlip slip);
  static QCoro::Task<> _runSend(QPointer<PayrollPage> page, SalarySlip slip);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  CommonPrimaryButton* m_generate = nullptr;
  QWidget* m_slipArea = nullptr;
  QVBoxLayout* m_slipLayout = nullptr;
  std::optional<kit::BroadcastStream<SalarySlipsFeed>> m_slipStream;
  std::optional<QList<SalarySlip>> m_slips;
  QStringList m_lines;
};
