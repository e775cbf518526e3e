#pragma once

// What poppler's pdfinfo says of a written PDF, for the tests that hold a page to its exact size.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lumora::test {

// The "Page size:" value pdfinfo prints ("595.276 x 841.89 pts (A4)"), or a text in angle brackets saying
// why there is none.
inline QString pdfinfoPageSize(const QString& path) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {path});
  if (!info.waitForFinished(20000)) return QStringLiteral("<pdfinfo did not finish>");
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("Page size:"))) return line.section(u':', 1).trimmed();
  }
  return QStringLiteral("<no page size>");
}

}  // namespace lumora::test
