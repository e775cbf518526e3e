#include "core/export/xlsx_reader.h"

#include "kit/zip_reader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>
#include <stdexcept>

namespace {

// Sheet bounds of the format; a reference beyond them is damage, not data.
constexpr int kMaxRows = 1'048'576;
constexpr int kMaxColumns = 16'384;

struct ReadError : std::runtime_error {
  explicit ReadError(const std::string& what, XlsxReadFailure kind = XlsxReadFailure::damaged)
      : std::runtime_error(what), failure(kind) {}
  XlsxReadFailure failure;
};

ReadError xlsxBeyondLimits(const std::string& what) { return ReadError(what, XlsxReadFailure::beyondLimits); }

// A part as the XML parser reads it: inflated only as far as the parser has got, so that a limit met
// half-way stops the inflating too. A failure of the archive ends the data; `failure` tells it apart
// from the end of the part.
class PartDevice final : public QIODevice {
 public:
  explicit PartDevice(kit::ZipEntryStream stream) : m_stream(std::move(stream)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

  bool isSequential() const override { return true; }
  const std::optional<kit::ZipError>& failure() const { return m_failure; }

 protected:
  qint64 readData(char* data, qint64 size) override {
    if (m_failure || m_ended) return -1;
    try {
      const qint64 n = m_stream.read(data, size);
      if (n == 0) m_ended = true;
      return n == 0 ? -1 : n;
    } catch (const kit::ZipError& e) {
      m_failure = e;
      return -1;
    }
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  kit::ZipEntryStream m_stream;
  std::optional<kit::ZipError> m_failure;
  bool m_ended = false;
};

class Package {
 public:
  Package(const QByteArray& bytes, const XlsxLimits& limits)
      : m_zip(open(bytes, limits)), m_limits(limits) {}

  const XlsxLimits& limits() const { return m_limits; }
  // Counts one more cell with a value against the workbook's limit.
  void countCell(const QString& part) {
    if (++m_cells > m_limits.maxCells)
      throw xlsxBeyondLimits(
          ("more cells than allowed (" + QString::number(m_limits.maxCells) + ") in " + part).toStdString());
  }

  bool has(const QString& name) const { return m_zip.find(name) != nullptr; }

  // The part as a stream for the parser, inflated no further than the limits allow whatever its header
  // claims.
  std::unique_ptr<PartDevice> stream(const QString& name) {
    const kit::ZipEntry* entry = m_zip.find(name);
    if (!entry) throw ReadError(("missing part " + name).toStdString());
    try {
      return std::make_unique<PartDevice>(m_zip.open(*entry, {.maxBytes = m_limits.maxEntryBytes}));
    } catch (const kit::ZipError& e) {
      throw failureOf(e, name);
    }
  }

  // After the parser has stopped: the archive's failure, if that is what stopped it.
  static void checkStream(const PartDevice& device, const QString& name) {
    if (device.failure()) throw failureOf(*device.failure(), name);
  }

 private:
  static kit::ZipReader open(const QByteArray& bytes, const XlsxLimits& limits) {
    try {
      return kit::ZipReader::openBytes(bytes, {.maxEntries = limits.maxEntries, .maxTotalBytes = limits.maxTotalBytes});
    } catch (const kit::ZipError& e) {
      if (e.kind() == kit::ZipFailure::TooManyEntries) throw xlsxBeyondLimits("too many entries in the package");
      if (e.kind() == kit::ZipFailure::TooLarge) throw xlsxBeyondLimits("the package is larger than allowed when unpacked");
      throw ReadError("not an xlsx file (no ZIP package)", XlsxReadFailure::notWorkbook);
    }
  }

  static ReadError failureOf(const kit::ZipError& e, const QString& name) {
    if (e.kind() == kit::ZipFailure::TooLarge) return xlsxBeyondLimits("the package is larger than allowed when unpacked");
    return ReadError(("damaged part " + name).toStdString());
  }

  kit::ZipReader m_zip;
  XlsxLimits m_limits;
  qint64 m_cells = 0;
};

QString attribute(const QXmlStreamReader& xml, QStringView localName) {
  // Walked as a const list: the non-const iterators of the copy that attributes() returns would
  // make a deep copy of it for every lookup (of every cell).
  const QXmlStreamAttributes attributes = xml.attributes();
  for (const QXmlStreamAttribute& a : attributes) {
    if (a.name() == localName) return a.value().toString();
  }
  return {};
}

// Where the parser stopped: the archive's failure first, then the XML's own.
void check(const QXmlStreamReader& xml, const PartDevice& device, const QString& part) {
  Package::checkStream(device, part);
  if (xml.hasError()) throw ReadError(("damaged XML in " + part + ": " + xml.errorString()).toStdString());
}

// Text of the <t> elements inside the current element, phonetic runs left out.
QString xmlTextOf(QXmlStreamReader& xml) {
  const QString end = xml.name().toString();
  QString text;
  int phonetic = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == u"rPh") ++phonetic;
      if (xml.name() == u"t" && phonetic == 0)
        text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else if (xml.isEndElement()) {
      if (xml.name() == u"rPh") --phonetic;
      if (xml.name() == end) break;
    }
  }
  return text;
}

QStringList sharedStrings(Package& package) {
  const QString part = QStringLiteral("xl/sharedStrings.xml");
  QStringList strings;
  if (!package.has(part)) return strings;
  const std::unique_ptr<PartDevice> device = package.stream(part);
  QXmlStreamReader xml(device.get());
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"si") {
      if (strings.size() >= package.limits().maxCells)
        throw xlsxBeyondLimits(("more shared strings than allowed in " + part).toStdString());
      strings << xmlTextOf(xml);
    }
  }
  check(xml, *device, part);
  return strings;
}

// "FF1565C0" (alpha first) or "1565C0" -> the opaque colour; none for anything else (theme and indexed
// colours are not read).
std::optional<QRgb> argbOf(const QString& text) {
  if (text.size() != 8 && text.size() != 6) return std::nullopt;
  bool ok = false;
  const uint value = text.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return 0xFF000000u | (value & 0xFFFFFFu);
}

// True for a number format code that shows a date: one with a day or a year field once quoted text,
// bracketed parts ([Red], [$-409], [h]), escaped characters and fill or padding characters are left out.
bool xlsxIsDateFormatCode(QStringView code) {
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'"') {
      const qsizetype close = code.indexOf(u'"', i + 1);
      if (close < 0) return false;
      i = close;
    } else if (c == u'[') {
      const qsizetype close = code.indexOf(u']', i + 1);
      if (close < 0) return false;
      i = close;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u'd' || c == u'D' || c == u'y' || c == u'Y') {
      return true;
    }
  }
  return false;
}

// The built-in number formats that show a date in every locale: m/d/yyyy, d-mmm-yy, d-mmm, mmm-yy and
// m/d/yyyy h:mm.
bool xlsxIsBuiltInDateFormat(int id) { return (id >= 14 && id <= 17) || id == 22; }

struct XlsxCellStyles {
  std::vector<XlsxCellFormat> looks;
  std::vector<bool> dates;  // by the same index: the format shows numbers as dates
};

// The looks of the style part's cell formats (cellXfs), by index: bold, size and colour of their font,
// a solid fill, horizontal centring, and whether their number format is a date. Looks the model has no
// word for are left out.
XlsxCellStyles cellFormats(Package& package) {
  const QString part = QStringLiteral("xl/styles.xml");
  XlsxCellStyles styles;
  std::vector<XlsxCellFormat>& looks = styles.looks;
  if (!package.has(part)) return styles;
  QHash<int, bool> customDates;  // numFmtId -> shows a date
  std::vector<XlsxCellFormat> fonts;
  std::vector<std::optional<QRgb>> fills;
  const std::unique_ptr<PartDevice> device = package.stream(part);
  QXmlStreamReader xml(device.get());
  QString list;  // the list being read: fonts, fills or cellXfs
  auto tooMany = [&](size_t n) {
    if (static_cast<qint64>(n) >= package.limits().maxCells)
      throw xlsxBeyondLimits(("more styles than allowed in " + part).toStdString());
  };
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isEndElement() && xml.name() == list) list.clear();
    if (!xml.isStartElement()) continue;
    const QStringView name = xml.name();
    if (name == u"fonts" || name == u"fills" || name == u"cellXfs" || name == u"cellStyleXfs" ||
        name == u"dxfs" || name == u"numFmts") {
      list = name.toString();
    } else if (list == u"numFmts" && name == u"numFmt") {
      tooMany(static_cast<size_t>(customDates.size()));
      bool ok = false;
      const int id = attribute(xml, u"numFmtId").toInt(&ok);
      if (ok) customDates.insert(id, xlsxIsDateFormatCode(attribute(xml, u"formatCode")));
    } else if (list == u"fonts" && name == u"font") {
      tooMany(fonts.size());
      fonts.emplace_back();
    } else if (list == u"fonts" && !fonts.empty()) {
      if (name == u"b") fonts.back().bold = attribute(xml, u"val") != u"0";
      if (name == u"sz") {
        bool ok = false;
        const double size = attribute(xml, u"val").toDouble(&ok);
        if (ok) fonts.back().fontSize = size;
      }
      if (name == u"color") fonts.back().fontColor = argbOf(attribute(xml, u"rgb"));
    } else if (list == u"fills" && name == u"fill") {
      tooMany(fills.size());
      fills.emplace_back();
    } else if (list == u"fills" && !fills.empty() && name == u"fgColor") {
      fills.back() = argbOf(attribute(xml, u"rgb"));
    } else if (list == u"fills" && !fills.empty() && name == u"patternFill" &&
               attribute(xml, u"patternType") != u"solid") {
      fills.back() = std::nullopt;
      xml.skipCurrentElement();
    } else if (list == u"cellXfs" && name == u"xf") {
      tooMany(looks.size());
      XlsxCellFormat look;
      bool ok = false;
      const int font = attribute(xml, u"fontId").toInt(&ok);
      if (ok && font >= 0 && font < static_cast<int>(fonts.size())) {
        look.bold = fonts[font].bold;
        look.fontSize = fonts[font].fontSize;
        look.fontColor = fonts[font].fontColor;
      }
      const int fill = attribute(xml, u"fillId").toInt(&ok);
      if (ok && fill >= 0 && fill < static_cast<int>(fills.size())) look.fill = fills[fill];
      looks.push_back(look);
      const int format = attribute(xml, u"numFmtId").toInt(&ok);
      styles.dates.push_back(ok && (customDates.contains(format) ? customDates.value(format)
                                                                 : xlsxIsBuiltInDateFormat(format)));
    } else if (list == u"cellXfs" && !looks.empty() && name == u"alignment") {
      looks.back().centred = attribute(xml, u"horizontal") == u"center";
    }
  }
  check(xml, *device, part);
  // The workbook's default font and size belong to every cell: only what differs from the first format
  // (the default look) is a look of the cell's own.
  if (!looks.empty()) {
    const XlsxCellFormat base = looks.front();
    for (XlsxCellFormat& look : looks) {
      if (look.fontSize == base.fontSize) look.fontSize.reset();
      if (look.fontColor == base.fontColor) look.fontColor.reset();
    }
  }
  return styles;
}

// A date-formatted number as the day (and time of day) it shows; none for a serial no calendar day has
// (negative, past 9999-12-31, or the 1900 system's 29 February 1900 and day 0).
std::optional<QVariant> xlsxDateOfSerial(double serial, bool base1904) {
  if (!std::isfinite(serial) || serial < 0 || serial >= 2'958'466) return std::nullopt;
  const double whole = std::floor(serial);
  QDate day;
  if (base1904) {
    day = QDate(1904, 1, 1).addDays(static_cast<qint64>(whole));
  } else {
    // The 1900 system counts a 29 February 1900 that never was.
    if (whole < 1 || whole == 60) return std::nullopt;
    day = whole < 60 ? QDate(1899, 12, 31).addDays(static_cast<qint64>(whole))
                     : QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
  }
  qint64 ms = std::llround((serial - whole) * 86'400'000.0);
  if (ms >= 86'400'000) {
    day = day.addDays(1);
    ms = 0;
  }
  if (ms == 0) return QVariant(day);
  // The wall time the cell shows, kept in UTC so that no time-zone gap moves it.
  return QVariant(QDateTime(day, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC));
}

// A column's stored width (the width of its pixels, with the cell padding) as the characters typed into
// a spreadsheet program, the figure a writer gives.
double columnCharacters(double stored) {
  constexpr double digit = 7;  // pixels of the default font's widest digit
  const double pixels = std::trunc((256 * stored + std::trunc(128 / digit)) / 256 * digit);
  if (pixels <= digit + 5) return pixels / (digit + 5);
  return std::round((pixels - 5) / digit * 100) / 100;
}

// Relationship id -> part name, resolved against the workbook's folder and kept inside the package.
QHash<QString, QString> workbookTargets(Package& package) {
  const QString part = QStringLiteral("xl/_rels/workbook.xml.rels");
  QHash<QString, QString> targets;
  const std::unique_ptr<PartDevice> device = package.stream(part);
  QXmlStreamReader xml(device.get());
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
    const QString target = attribute(xml, u"Target");
    QString resolved = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    resolved = QDir::cleanPath(resolved);
    if (resolved.startsWith(QStringLiteral("../")) || resolved == QStringLiteral("..") ||
        resolved.startsWith(u'/')) {
      continue;
    }
    targets.insert(attribute(xml, u"Id"), resolved);
  }
  check(xml, *device, part);
  return targets;
}

// "B12" -> (11, 1); false when the text is no cell reference inside the sheet's bounds.
bool parseReference(QStringView ref, int& row, int& column) {
  qsizetype i = 0;
  qint64 col = 0;
  while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
    col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    if (col > kMaxColumns) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  bool ok = false;
  const qint64 r = ref.mid(i).toLongLong(&ok);
  if (!ok || r < 1 || r > kMaxRows) return false;
  row = static_cast<int>(r - 1);
  column = static_cast<int>(col - 1);
  return true;
}

void readSheet(Package& package, const QString& part, const QStringList& strings, const XlsxCellStyles& styles,
               bool base1904, XlsxSheet& sheet) {
  const std::vector<XlsxCellFormat>& looks = styles.looks;
  const std::unique_ptr<PartDevice> device = package.stream(part);
  QXmlStreamReader xml(device.get());
  int row = -1;
  int column = -1;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"col") {
      bool okMin = false, okMax = false, okWidth = false;
      const int first = attribute(xml, u"min").toInt(&okMin);
      const int last = attribute(xml, u"max").toInt(&okMax);
      const double width = attribute(xml, u"width").toDouble(&okWidth);
      if (!okMin || !okMax || !okWidth || first < 1 || last < first || last > kMaxColumns || width < 0)
        continue;
      for (int c = first; c <= last; ++c) {
        package.countCell(part);
        sheet.setColumnWidth(c - 1, columnCharacters(width));
      }
      continue;
    }
    if (xml.name() == u"row") {
      bool ok = false;
      const int r = attribute(xml, u"r").toInt(&ok);
      row = ok && r >= 1 && r <= kMaxRows ? r - 1 : row + 1;
      column = -1;
      continue;
    }
    if (xml.name() != u"c") continue;
    const QString ref = attribute(xml, u"r");
    int r = std::max(row, 0), c = column + 1;
    if (!ref.isEmpty() && !parseReference(ref, r, c)) {
      throw ReadError(("bad cell reference " + ref + " in " + part).toStdString());
    }
    if (c >= kMaxColumns) throw ReadError(("too many columns in " + part).toStdString());
    row = r;
    column = c;
    const QString type = attribute(xml, u"t");
    bool styled = false;
    const int style = attribute(xml, u"s").toInt(&styled);
    const bool dated = styled && style >= 0 && style < static_cast<int>(styles.dates.size()) && styles.dates[style];
    if (styled && style >= 0 && style < static_cast<int>(looks.size()) && !looks[style].isPlain()) {
      package.countCell(part);
      sheet.setFormat(r, c, looks[style]);
    }
    QString raw;
    bool hasValue = false;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement() && xml.name() == u"c") break;
      if (!xml.isStartElement()) continue;
      if (xml.name() == u"v") {
        raw = xml.readElementText();
        hasValue = true;
      } else if (xml.name() == u"is") {
        raw = xmlTextOf(xml);
        hasValue = true;
      }
    }
    if (!hasValue) continue;
    QVariant value;
    if (type == u"s") {
      bool ok = false;
      const int index = raw.trimmed().toInt(&ok);
      if (!ok || index < 0 || index >= strings.size()) {
        throw ReadError(("bad shared string index in " + part).toStdString());
      }
      value = strings[index];
    } else if (type == u"inlineStr" || type == u"str" || type == u"e") {
      value = raw;
    } else if (type == u"b") {
      value = raw.trimmed() == u"1";
    } else {
      bool ok = false;
      const double number = raw.trimmed().toDouble(&ok);
      value = ok ? QVariant(number) : QVariant(raw);
      if (ok && dated) {
        if (std::optional<QVariant> date = xlsxDateOfSerial(number, base1904)) value = *date;
      }
    }
    package.countCell(part);
    sheet.setCell(r, c, value);
  }
  check(xml, *device, part);
}

}  // namespace

XlsxReadResult readXlsx(const QByteArray& bytes, const XlsxLimits& limits) {
  if (bytes.isEmpty()) return {std::nullopt, QStringLiteral("empty file"), XlsxReadFailure::notWorkbook};
  try {
    Package package(bytes, limits);
    const QHash<QString, QString> targets = workbookTargets(package);
    // Every sheet's part first, so that a shared one is refused before any sheet is read.
    std::vector<std::pair<QString, QString>> sheets;  // name, part
    QHash<QString, QString> sheetOfPart;
    bool base1904 = false;
    const QString part = QStringLiteral("xl/workbook.xml");
    const std::unique_ptr<PartDevice> device = package.stream(part);
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == u"workbookPr") {
        const QString flag = attribute(xml, u"date1904");
        base1904 = flag == u"1" || flag == u"true";
      }
      if (!xml.isStartElement() || xml.name() != u"sheet") continue;
      const QString name = attribute(xml, u"name");
      const QString target = targets.value(attribute(xml, u"id"));
      if (target.isEmpty() || !package.has(target)) {
        throw ReadError(("sheet " + name + " has no part").toStdString());
      }
      if (sheetOfPart.contains(target)) {
        throw ReadError(("sheets " + sheetOfPart.value(target) + " and " + name + " share the part " + target)
                            .toStdString());
      }
      sheetOfPart.insert(target, name);
      sheets.emplace_back(name, target);
    }
    check(xml, *device, part);
    const QStringList strings = sharedStrings(package);
    const XlsxCellStyles styles = cellFormats(package);
    XlsxWorkbook workbook;
    for (const auto& [name, target] : sheets) {
      workbook.sheets().emplace_back(name);
      readSheet(package, target, strings, styles, base1904, workbook.sheets().back());
    }
    return {std::move(workbook), {}, XlsxReadFailure::none};
  } catch (const ReadError& e) {
    return {std::nullopt, QString::fromUtf8(e.what()), e.failure};
  }
}

XlsxReadResult readXlsxFile(const QString& path, const XlsxLimits& limits) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, file.errorString(), XlsxReadFailure::damaged};
  if (file.size() > limits.maxTotalBytes)
    return {std::nullopt, QStringLiteral("file too large"), XlsxReadFailure::beyondLimits};
  return readXlsx(file.readAll(), limits);
}
