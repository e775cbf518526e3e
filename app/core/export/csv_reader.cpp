/*
 * Turns CSV bytes into lines of text fields in one pass over the decoded text. Size and encoding
 * are checked first; then characters gather in a field, a comma moves it into the current line,
 * and a line end moves that line into the result. A failed result carries no lines, so a caller
 * never gets half a table.
 */
#include "core/export/csv_reader.h"

#include <QStringDecoder>

CsvReadResult readCsv(const QByteArray& bytes, const CsvLimits& limits) {
  CsvReadResult result;
  if (bytes.size() > limits.maxBytes) {
    result.failure = CsvReadFailure::beyondLimits;
    return result;
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    result.failure = CsvReadFailure::notUtf8;
    return result;
  }
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (n > 0 && text[0] == QChar(0xFEFF)) i = 1;
  qint64 fields = 0;
  int lineNumber = 1;
  QStringList line;
  QString field;
  // False once the count passes the limit; the loop then stops and the check after it reports
  // beyondLimits.
  auto endField = [&] {
    line << field;
    field.clear();
    return ++fields <= limits.maxFields;
  };
  auto endLine = [&] {
    result.lines << line;
    line.clear();
    ++lineNumber;
  };
  while (i < n) {
    const QChar c = text[i];
    if (c == u'"' && field.isEmpty()) {
      // A quoted field, up to its closing quote; what follows the quote up to the next comma or line end
      // is kept as written.
      const int opened = lineNumber;
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        // A CR LF pair counts once, at its LF, so that failedLine stays right after breaks inside
        // quoted fields.
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= n || text[i + 1] != u'\n'))) ++lineNumber;
        field += text[i++];
      }
      if (!closed) {
        result.lines.clear();
        result.failure = CsvReadFailure::openQuote;
        result.failedLine = opened;
        return result;
      }
      continue;
    }
    if (c == u',') {
      if (!endField()) break;
      ++i;
      continue;
    }
    if (c == u'\r' || c == u'\n') {
      if (!endField()) break;
      endLine();
      i += c == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
      continue;
    }
    field += c;
    ++i;
  }
  if (fields > limits.maxFields) {
    result.lines.clear();
    result.failure = CsvReadFailure::beyondLimits;
    return result;
  }
  // The last line when the text does not end with a line end.
  if (!field.isEmpty() || !line.isEmpty()) {
    // "a," leaves an empty field but a started line, and yields two fields; "a" with a line end
    // leaves neither and adds nothing.
    endField();
    endLine();
  }
  return result;
}
