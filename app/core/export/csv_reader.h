#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Bounds on what a CSV file from outside may make the reader do.
struct CsvLimits {
  qint64 maxBytes = 256ll << 20;
  qint64 maxFields = 1'000'000;  // as many as the workbook reader's cells
};

enum class CsvReadFailure {
  none,
  notUtf8,       // malformed UTF-8 bytes
  beyondLimits,  // more bytes or fields than the limits allow
  openQuote,     // a quoted field that never closes
};

struct CsvReadResult {
  QList<QStringList> lines;
  CsvReadFailure failure = CsvReadFailure::none;
  int failedLine = 0;  // 1-based, where a quoted field opened that never closes
};

// Reads comma-separated text as RFC 4180 writes it: strict UTF-8, '"' around a field that holds a
// comma, a quote (doubled) or a line break, lines ended by CR LF, LF or CR. Every field stays text, so
// "08" stays "08". A byte-order mark opening the file is dropped; a last line end adds no line, and an
// empty file has no lines.
CsvReadResult readCsv(const QByteArray& bytes, const CsvLimits& limits = {});
