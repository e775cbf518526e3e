#pragma once

#include "core/people/student_profile.h"
#include "core/school_context/domain/school.h"
#include "features/template_management/domain/document_template.h"
#include "features/template_management/domain/school_branding_assets.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class DynamicPdfGenerator;

// Many documents at once: one ID card per student, and many PDFs in one archive. Keeps no state.
class BulkDocumentGenerator {
 public:
  // A document's bytes and its file name.
  using NamedPdf = std::pair<QByteArray, QString>;
  // (done so far, total, the name of the student just done).
  using Progress = std::function<void(int, int, const QString&)>;

  // The template filled for each student in list order, one after the other, named by the student's ID
  // code + ".pdf", with onProgress after each. A failure for one student ends the run with its error.
  static QCoro::Task<QList<NamedPdf>> generateStudentIdCards(DynamicPdfGenerator& generator,
                                                             SchoolBrandingAssets branding, Progress onProgress,
                                                             School school, QList<StudentProfile> students,
                                                             DocumentTemplate tmpl);
  // A ZIP archive in memory with one entry per document, in list order. Every name passes the file-name
  // sanitiser, so none leaves the archive's root, and a repeated name gets "_2", "_3" before ".pdf".
  static QByteArray zipPdfs(const QList<NamedPdf>& documents);
  // The entry names zipPdfs gives the names, in order.
  static QStringList archiveNames(const QStringList& names);
};
