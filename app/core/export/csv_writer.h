#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated text as RFC 4180 writes it, the counterpart of the CSV reader: a field is enclosed in
// '"' only when it holds a comma, a quote (doubled inside) or a line break, and every line ends in CR LF;
// the bytes are UTF-8 without a byte-order mark.
//
// A field that begins with "=", "@", a tab or a CR gets a leading apostrophe, so that a spreadsheet
// program opening the file shows the text instead of running it as a formula. "+" and "-" stay as
// written: mobiles such as "+91 98765 43210" are real data.
namespace CsvWriter {

QString field(const QString& value);
QByteArray encode(const QList<QStringList>& lines);

}  // namespace CsvWriter
