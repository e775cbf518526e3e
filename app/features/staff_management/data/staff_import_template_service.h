#pragma once

#include "core/export/erp_export_service.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QStringList>

// The teacher and staff import templates: headers only, no sample row.
class StaffImportTemplateService {
 public:
  static const QStringList& staffHeaders();
  static const QStringList& teacherHeaders();

  // Tessaro_Staff_Import_Template.xlsx with the sheet "Staff Import".
  QCoro::Task<ShareOutcome> downloadStaffTemplate();
  // Tessaro_Teacher_Import_Template.xlsx with the sheet "Teacher Import".
  QCoro::Task<ShareOutcome> downloadTeacherTemplate();

 private:
  static QCoro::Task<ShareOutcome> _download(const QStringList& headers, const QString& kindWord);
};

extern const kit::Provider<StaffImportTemplateService> staffImportTemplateServiceProvider;
