#pragma once

#include "core/export/erp_export_service.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QStringList>

// The student import template: the 21 headers the student reader recognises and one sample row.
class StudentImportTemplateService {
 public:
  static const QStringList& headers();
  static const QStringList& sampleRow();

  // Writes Tessaro_Student_Import_Template.xlsx to the temporary folder and opens the share sheet.
  QCoro::Task<ShareOutcome> downloadSampleTemplate();
};

extern const kit::Provider<StudentImportTemplateService> studentImportTemplateServiceProvider;
