/*
 * Builds the whole text in memory, each field escaped on its own, then encodes it as UTF-8.
 */
#include "core/export/csv_writer.h"

namespace CsvWriter {

QString field(const QString& value) {
  QString text = value;
  if (!text.isEmpty()) {
    const QChar first = text.front();
    if (first == u'=' || first == u'@' || first == u'\t' || first == u'\r') text.prepend(u'\'');
  }
  // Tested after the apostrophe is added, which therefore ends up inside the quotes: =A1,B1
  // becomes "'=A1,B1".
  const bool quoted = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
  if (!quoted) return text;
  text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + text + u'"';
}

QByteArray encode(const QList<QStringList>& lines) {
  QString out;
  for (const QStringList& line : lines) {
    for (qsizetype i = 0; i < line.size(); ++i) {
      if (i > 0) out += u',';
      out += field(line[i]);
    }
    out += QStringLiteral("\r\n");
  }
  return out.toUtf8();
}

}  // namespace CsvWriter
