/*
 * Holds the column headings of the two import templates and has writeImportTemplate produce the
 * workbooks. StaffExcelImportService looks for these headings when a filled template is uploaded,
 * so a renamed heading must still match a spelling listed there.
 */
#include "features/staff_management/data/staff_import_template_service.h"

#include "core/people/import_template_file.h"

// Includes what validation demands of staff: name, employee ID, mobile number, joining date and
// designation.
const QStringList& StaffImportTemplateService::staffHeaders() {
  static const QStringList list{
      QStringLiteral("Staff Name"),    QStringLiteral("Employee ID"),   QStringLiteral("Designation"),
      QStringLiteral("Mobile Number"), QStringLiteral("Joining Date"),  QStringLiteral("Qualification"),
      QStringLiteral("Address"),       QStringLiteral("Salary"),        QStringLiteral("Photo URL"),
      QStringLiteral("Emergency Contact"),
  };
  return list;
}

// Includes the columns validation demands of teachers only: gender, date of birth, qualification
// and subject. Designation is left out because teachers are not checked for one.
const QStringList& StaffImportTemplateService::teacherHeaders() {
  static const QStringList list{
      QStringLiteral("Teacher Name"),     QStringLiteral("Employee ID"),   QStringLiteral("Mobile Number"),
      QStringLiteral("Email"),            QStringLiteral("Gender"),        QStringLiteral("Date of Birth"),
      QStringLiteral("Qualification"),    QStringLiteral("Subject"),       QStringLiteral("Joining Date"),
      QStringLiteral("Aadhaar Number"),   QStringLiteral("Address"),       QStringLiteral("Experience"),
      QStringLiteral("Blood Group"),      QStringLiteral("Photo URL"),     QStringLiteral("Class Teacher Of"),
      QStringLiteral("Emergency Contact"),
  };
  return list;
}

QCoro::Task<ShareOutcome> StaffImportTemplateService::downloadStaffTemplate() {
  return _download(staffHeaders(), QStringLiteral("Staff"));
}

QCoro::Task<ShareOutcome> StaffImportTemplateService::downloadTeacherTemplate() {
  return _download(teacherHeaders(), QStringLiteral("Teacher"));
}

// Not a coroutine itself: the title and file name are put together before the task is returned, so
// the caller's temporary kindWord is not needed later. The headers are function-local statics and
// outlive the task.
QCoro::Task<ShareOutcome> StaffImportTemplateService::_download(const QStringList& headers, const QString& kindWord) {
  return writeImportTemplate(kindWord + QStringLiteral(" Import"), headers, {},
                             QStringLiteral("Tessaro_") + kindWord + QStringLiteral("_Import_Template.xlsx"), QString());
}

const kit::Provider<StaffImportTemplateService> staffImportTemplateServiceProvider{
    "staffImportTemplateServiceProvider", [](kit::Ref&) { return std::make_shared<StaffImportTemplateService>(); }};
