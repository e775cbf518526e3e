/*
 * Supplies the column headers and one example row of the student import sheet and writes both into
 * an Excel file for sharing. The two lists are parallel: value n of the sample belongs under
 * header n, so adding, dropping or moving a column means changing both in the same place. Each
 * list is built once, on first use, and returned by reference from then on.
 */
#include "features/student_management/data/student_import_template_service.h"

#include "core/people/import_template_file.h"

const QStringList& StudentImportTemplateService::headers() {
  static const QStringList list{
      QStringLiteral("Student Name"),      QStringLiteral("Father's Name"),
      QStringLiteral("Mother's Name"),     QStringLiteral("Gender"),
      QStringLiteral("Date of Birth"),     QStringLiteral("Mobile Number"),
      QStringLiteral("Parent Mobile Number"), QStringLiteral("Class"),
      QStringLiteral("Section"),           QStringLiteral("Roll Number"),
      QStringLiteral("Admission Number"),  QStringLiteral("Student Photo URL"),
      QStringLiteral("Aadhaar Number"),    QStringLiteral("Address"),
      QStringLiteral("Blood Group"),       QStringLiteral("Email"),
      QStringLiteral("Category"),          QStringLiteral("Religion"),
      QStringLiteral("Previous School"),   QStringLiteral("Transport Required"),
      QStringLiteral("Hostel Required"),
  };
  return list;
}

const QStringList& StudentImportTemplateService::sampleRow() {
  // The four empty strings hold the places of Student Photo URL, Aadhaar Number, Email and
  // Previous School; without one of them, the values after it would stand one column too far left.
  // The filled values pass the format checks of StudentImportValidator, for example Class_8,
  // 2012-05-15 and a ten-digit parent mobile.
  static const QStringList row{
      QStringLiteral("Priya Sharma"),  QStringLiteral("Ramesh Sharma"), QStringLiteral("Sunita Sharma"),
      QStringLiteral("Female"),        QStringLiteral("2012-05-15"),    QStringLiteral("9876543210"),
      QStringLiteral("9876501234"),    QStringLiteral("Class_8"),       QStringLiteral("A"),
      QStringLiteral("1"),             QStringLiteral("ADM001"),        QString(),
      QString(),                       QStringLiteral("Village Rampur, District Sitapur"),
      QStringLiteral("B+"),            QString(),                       QStringLiteral("General"),
      QStringLiteral("Hindu"),         QString(),                       QStringLiteral("No"),
      QStringLiteral("No"),
  };
  return row;
}

QCoro::Task<ShareOutcome> StudentImportTemplateService::downloadSampleTemplate() {
  return writeImportTemplate(QStringLiteral("Student Import"), headers(), sampleRow(),
                             QStringLiteral("Tessaro_Student_Import_Template.xlsx"),
                             QStringLiteral("Lumora Student Import Template"));
}

const kit::Provider<StudentImportTemplateService> studentImportTemplateServiceProvider{
    "studentImportTemplateServiceProvider",
    [](kit::Ref&) { return std::make_shared<StudentImportTemplateService>(); }};
