#pragma once

#include "core/export/erp_export_service.h"
#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// The NGO's yearly public transparency report as a PDF: A4 pages with 40-point margins, its content
// flowing over as many pages as it needs. Holds nothing. Nothing is caught: a failed load of the faces,
// write or share reaches the caller.
class NgoAnnualReportService {
 public:
  // "annual_transparency_<year>.pdf": a second export of a year replaces the first.
  static QString fileNameFor(int year);

  // Saves the report of these figures in the documents folder and hands it to the share sheet.
  QCoro::Task<ShareOutcome> generateAndShare(AnnualTransparencyData data);

  // The report's bytes; its five figure labels follow the language. The faces must be loaded.
  static QByteArray reportPdf(const AnnualTransparencyData& data);
};

extern const kit::Provider<NgoAnnualReportService> ngoAnnualReportServiceProvider;
