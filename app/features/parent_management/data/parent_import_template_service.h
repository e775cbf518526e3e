#pragma once

#include "core/export/erp_export_service.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QStringList>

// The parent import template: headers only, no sample row.
class ParentImportTemplateService {
 public:
  static const QStringList& headers();

  // Tessaro_Parent_Import_Template.xlsx with the sheet "Parent Import".
  QCoro::Task<ShareOutcome> downloadTemplate();
};

extern const kit::Provider<ParentImportTemplateService> parentImportTemplateServiceProvider;
