#include "features/template_management/data/bulk_document_generator.h"

#include "features/template_management/data/dynamic_pdf_generator.h"
#include "features/template_management/domain/template_tag_resolver.h"
#include "kit/file_names.h"
#include "kit/zip_writer.h"

#include <QSet>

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

QStringList BulkDocumentGenerator::archiveNames(const QStringList& names) {
  static const QString kPdf = QStringLiteral(".pdf");
  QStringList out;
  QSet<QString> taken;
  for (const QString& name : names) {
    const QString safe = kit::sanitizeFileName(name);
    const bool isPdf = safe.endsWith(kPdf, Qt::CaseInsensitive);
    const QString stem = isPdf ? safe.left(safe.size() - kPdf.size()) : safe;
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
