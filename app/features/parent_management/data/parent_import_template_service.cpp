/*
 * Offers an empty workbook for the school to fill in. Its headings have to stay in step with
 * ParentExcelImportService::_mapColumns, which finds the columns by them: "Alternate Mobile", for
 * one, is read as altMobile.
 */
#include "features/parent_management/data/parent_import_template_service.h"

#include "core/people/import_template_file.h"

const QStringList& ParentImportTemplateService::headers() {
  // Built at the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const QStringList list{
      QStringLiteral("Parent Name"),         QStringLiteral("Mobile Number"),
      QStringLiteral("Relation"),            QStringLiteral("Student Admission Number"),
      QStringLiteral("Student Roll Number"), QStringLiteral("Student ID"),
      QStringLiteral("Email"),               QStringLiteral("Address"),
      QStringLiteral("Occupation"),          QStringLiteral("Alternate Mobile"),
  };
  return list;
}

QCoro::Task<ShareOutcome> ParentImportTemplateService::downloadTemplate() {
  return writeImportTemplate(QStringLiteral("Parent Import"), headers(), {},
                             QStringLiteral("Tessaro_Parent_Import_Template.xlsx"), QString());
}

const kit::Provider<ParentImportTemplateService> parentImportTemplateServiceProvider{
    "parentImportTemplateServiceProvider", [](kit::Ref&) { return std::make_shared<ParentImportTemplateService>(); }};
