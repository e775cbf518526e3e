#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CommonSecondaryButton;

namespace kit {
class ProviderContainer;
}

// "/erp_reports": six office reports of the effective school, each made on the spot from its records,
// saved in the documents folder and shared: the student, staff, fee, today's attendance and this month's
// payroll sheets, and the balance sheet. A report that cannot be made says why.
class ErpReportsPage : public QWidget {
  Q_OBJECT
 public:
  enum class Report { students, staff, fees, attendance, payroll, performance };

  explicit ErpReportsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The card's "Export" button.
  CommonSecondaryButton* exportButton(Report report) const;
  // Makes the report as its button does; completes once it is shared or has failed.
  QCoro::Task<> exportReport(Report report);
  // How the last export ended: none while it went well, else why it failed.
  const std::optional<QString>& lastFailure() const { return m_lastFailure; }
  int finishedExports() const { return m_finished; }

  // The file each report is saved as.
  static QString fileName(Report report, const QString& schoolId);

 private:
  static QCoro::Task<> _run(QPointer<ErpReportsPage> page, Report report);
  // Writes the report and gives the path of the file shared (the balance sheet's is its own).
  QCoro::Task<QString> _make(Report report);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  std::optional<QString> m_lastFailure;
  int m_finished = 0;
};
