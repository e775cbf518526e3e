#pragma once

#include "core/donations/donation_firestore_service.h"
#include "features/payment_reconciliation/data/services/reconciliation_service.h"
#include "features/payment_reconciliation/presentation/report_period.h"
#include "kit/stream.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppButton;
class QVBoxLayout;
class SegmentedChoice;

namespace kit {
class ProviderContainer;
}

// "/reconciliation_reports": the NGO's finance view of its donations by day, month or year with their
// totals, the server's reconciliation log and the gateway's webhook events, and the PDF and spreadsheet
// of a period. Reads only.
class ReconciliationReportsPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kListedDonations = 50;
  static constexpr int kPrintedDonations = 100;
  static constexpr int kListedEvents = 20;

  explicit ReconciliationReportsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  ReportPeriod period() const { return m_period; }
  void setPeriod(ReportPeriod period);
  bool exporting() const { return m_exporting; }

  // The period the exports cover: the reconciliation view exports the current month.
  static ReportPeriod exportedPeriod(ReportPeriod chosen);
  // "<period name>_donation_report.pdf", named after the chosen period.
  static QString pdfFileName(ReportPeriod chosen);
  // The report of `donations` (already filtered) titled after the chosen period: the totals count them
  // all, the lines the first kPrintedDonations, flowing onto further A4 pages. The faces must be loaded.
  static QByteArray reportPdf(ReportPeriod chosen, const QList<DonationRecord>& donations);

 private:
  void _showMiddle();
  void _showDonations(QVBoxLayout* into);
  void _showLogs(QVBoxLayout* into);
  void _showEvents();
  void _setExporting(bool exporting);
  void _startExport(bool pdf);
  static QCoro::Task<> _exportPdf(QPointer<ReconciliationReportsPage> page, ReportPeriod chosen);
  static QCoro::Task<> _exportExcel(QPointer<ReconciliationReportsPage> page, ReportPeriod chosen);

  kit::ProviderContainer& m_container;
  ReportPeriod m_period = ReportPeriod::monthly;
  bool m_exporting = false;
  kit::BroadcastStream<DonationFeed<DonationRecord>> m_donationStream;
  kit::BroadcastStream<ReconciliationFeed<ReconciliationLog>> m_logStream;
  kit::BroadcastStream<ReconciliationFeed<WebhookEvent>> m_eventStream;
  std::optional<DonationFeed<DonationRecord>> m_donations;
  std::optional<ReconciliationFeed<ReconciliationLog>> m_logs;
  std::optional<ReconciliationFeed<WebhookEvent>> m_events;
  SegmentedChoice* m_periods = nullptr;
  QWidget* m_middle = nullptr;
  QWidget* m_eventList = nullptr;
  AppButton* m_exportPdf = nullptr;
  AppButton* m_exportExcel = nullptr;
};
