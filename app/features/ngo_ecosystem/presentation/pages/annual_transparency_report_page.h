#pragma once

#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class CommonPrimaryButton;
class NgoAnnualReportService;
class PageColumn;
class QStackedLayout;
namespace kit {
class ProviderContainer;
}

// The public annual report at "/annual_report": the current year's figures and projects, and the
// button that saves and shares them as a PDF. It keeps the spinner while the figures cannot be read.
class AnnualTransparencyReportPage : public QWidget {
  Q_OBJECT
 public:
  explicit AnnualTransparencyReportPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  bool showsProgress() const;
  const std::optional<AnnualTransparencyData>& figures() const { return m_data; }
  // The label and value lines top to bottom (the five figures, then one per project).
  const QList<QStringList>& rows() const { return m_rows; }
  CommonPrimaryButton* downloadButton() const { return m_download; }
  // Where the last download was saved; empty before one ends.
  const QString& lastSaved() const { return m_lastSaved; }

 private:
  static QCoro::Task<> _share(QPointer<AnnualTransparencyReportPage> page, NgoAnnualReportService* reports,
                              AnnualTransparencyData data);
  static QCoro::Task<> _load(QPointer<AnnualTransparencyReportPage> page, kit::ProviderContainer* container);
  void _fill(const AnnualTransparencyData& data);
  void _row(const QString& label, const QString& value);
  void _download();

  kit::ProviderContainer& m_container;
  QStackedLayout* m_stack = nullptr;
  QWidget* m_loading = nullptr;
  PageColumn* m_column = nullptr;
  CommonPrimaryButton* m_download = nullptr;
  std::optional<AnnualTransparencyData> m_data;
  QList<QStringList> m_rows;
  QString m_lastSaved;
};
