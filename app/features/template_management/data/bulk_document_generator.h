#pragma once

#include "core/people/student_profile.h"
#include "core/school_context/domain/school.h"
#include "features/template_management/domain/document_template.h"
#include "features/template_management/domain/school_branding_assets.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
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
  // Set from anywhere to stop an archive run after the card being drawn.
  using CancelFlag = std::shared_ptr<std::atomic_bool>;

  // As generateStudentIdCards, for a thousand cards and more: each student's images are fetched on the
  // calling (UI) thread through the generator's cache, so a logo or background shared by every card is
  // fetched once, then the card is painted on a worker and written into the ZIP file at `path` at once,
  // under the entry names archiveNames gives. Only the card in hand is held in memory. Gives the number
  // of cards; none when `cancel` was set, and then, as after a failure, no file is left at `path`.
  static QCoro::Task<std::optional<int>> writeStudentIdCardArchive(DynamicPdfGenerator& generator,
                                                                   SchoolBrandingAssets branding,
                                                                   Progress onProgress, School school,
                                                                   QList<StudentProfile> students,
                                                                   DocumentTemplate tmpl, QString path,
                                                                   CancelFlag cancel);
  // A ZIP archive in memory with one entry per document, in list order. Every name passes the file-name
  // sanitiser, so none leaves the archive's root, and a repeated name gets "_2", "_3" before ".pdf".
  static QByteArray zipPdfs(const QList<NamedPdf>& documents);
  // The entry names zipPdfs gives the names, in order.
  static QStringList archiveNames(const QStringList& names);
};
