/*
 * Turns a list of students into ID card PDFs, either as documents in memory or as a ZIP file
 * written card by card. Both runs resolve each student's merge data first and handle one student
 * at a time, so progress follows list order. The archive run loads images in the coroutine and
 * leaves only painting and writing to a worker. archiveNames gives both ZIP paths their unique
 * entry names.
 */
#include "features/template_management/data/bulk_document_generator.h"

#include "features/template_management/data/dynamic_pdf_generator.h"
#include "features/template_management/domain/template_tag_resolver.h"
#include "kit/async.h"
#include "kit/file_names.h"
#include "kit/zip_writer.h"

#include "core/pdf/pdf_font_service.h"

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent>

#include <exception>

// The lists and the template are taken by value because the coroutine suspends between students;
// the generator is a reference and must outlive the run. Repeated ID codes stay repeated here, and
// zipPdfs separates them.
QCoro::Task<QList<BulkDocumentGenerator::NamedPdf>> BulkDocumentGenerator::generateStudentIdCards(
    DynamicPdfGenerator& generator, SchoolBrandingAssets branding, Progress onProgress, School school,
    QList<StudentProfile> students, DocumentTemplate tmpl) {
  QList<NamedPdf> out;
  const int total = int(students.size());
  for (const StudentProfile& student : students) {
    const MergeMap merge = TemplateTagResolver::forStudent(school, student, branding);
    QByteArray bytes = co_await generator.generate(branding, merge, tmpl);
    out.append({std::move(bytes), student.studentIdCode + QStringLiteral(".pdf")});
    if (onProgress) onProgress(int(out.size()), total, student.name);
  }
  co_return out;
}

QCoro::Task<std::optional<int>> BulkDocumentGenerator::writeStudentIdCardArchive(
    DynamicPdfGenerator& generator, SchoolBrandingAssets branding, Progress onProgress, School school,
    QList<StudentProfile> students, DocumentTemplate tmpl, QString path, CancelFlag cancel) {
  // A null flag means the run cannot be cancelled.
  const auto cancelled = [&cancel] { return cancel && cancel->load(); };
  // Fonts are loaded before the first card, since painting happens on a worker and does not wait
  // for them there.
  co_await PdfFontService::ensureLoaded();
  if (!PdfFontService::isLoaded()) throw PdfFontError("Call PdfFontService.ensureLoaded() before generating PDFs.");
  QStringList names;
  for (const StudentProfile& student : students) names << student.studentIdCode + QStringLiteral(".pdf");
  // All names are settled before drawing, so duplicates are found across the whole list and
  // entries[i] belongs to students[i].
  const QStringList entries = archiveNames(names);
  // Shared with each worker job; the jobs run one after the other, never two at once.
  auto writer = std::make_shared<kit::ZipFileWriter>(path);
  const int total = int(students.size());
  for (int i = 0; i < total; ++i) {
    if (cancelled()) {
      writer->discard();
      co_return std::nullopt;
    }
    const StudentProfile& student = students[i];
    const MergeMap merge = TemplateTagResolver::forStudent(school, student, branding);
    const TemplateImages images = co_await generator.loadImages(branding, merge, tmpl);
    const QString entry = entries[i];
    // The worker's failure comes back as its text: an exception does not cross QtConcurrent as itself.
    auto job = [writer, tmpl, merge, images, entry]() -> QString {
      try {
        writer->add(entry, DynamicPdfGenerator::paint(tmpl, merge, images));
        return {};
      } catch (...) {
        return kit::describeException(std::current_exception());
      }
    };
    QFuture<QString> drawing = QtConcurrent::run(job);
    // Waiting here before the next card starts is what keeps the writer in use by one job at a
    // time.
    const QString failure = co_await drawing;
    if (!failure.isEmpty()) {
      writer->discard();
      throw std::runtime_error(failure.toStdString());
    }
    if (onProgress) onProgress(i + 1, total, student.name);
  }
  // Catches a cancel set while the last card was drawn, which the check at the top of the loop no
  // longer sees.
  if (cancelled()) {
    writer->discard();
    co_return std::nullopt;
  }
  writer->finish();
  co_return total;
}

// Numbering goes on until a name is free, also against names given earlier: "A.pdf", "A.pdf",
// "A_2.pdf" become "A.pdf", "A_2.pdf", "A_2_2.pdf".
QStringList BulkDocumentGenerator::archiveNames(const QStringList& names) {
  static const QString kPdf = QStringLiteral(".pdf");
  QStringList out;
  QSet<QString> taken;
  for (const QString& name : names) {
    const QString safe = kit::sanitizeFileName(name);
    const bool isPdf = safe.endsWith(kPdf, Qt::CaseInsensitive);
    const QString stem = isPdf ? safe.left(safe.size() - kPdf.size()) : safe;
    // The extension is cut from the name itself, so its case survives: a second "B.PDF" becomes
    // "B_2.PDF".
    const QString extension = isPdf ? safe.right(kPdf.size()) : QString();
    QString entry = safe;
    for (int n = 2; taken.contains(entry); ++n) entry = stem + u'_' + QString::number(n) + extension;
    taken.insert(entry);
    out << entry;
  }
  return out;
}

QByteArray BulkDocumentGenerator::zipPdfs(const QList<NamedPdf>& documents) {
  QStringList names;
  for (const NamedPdf& document : documents) names << document.second;
  const QStringList entries = archiveNames(names);
  QList<kit::ZipFile> files;
  for (qsizetype i = 0; i < documents.size(); ++i) files.append({entries[i], documents[i].first});
  return kit::encodeZip(files);
}
