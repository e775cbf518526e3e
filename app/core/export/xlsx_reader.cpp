#include "core/export/xlsx_reader.h"

#include "kit/zip_reader.h"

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
  using std::runtime_error::runtime_error;
};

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
      throw ReadError(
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
      if (e.kind() == kit::ZipFailure::TooManyEntries) throw ReadError("too many entries in the package");
      if (e.kind() == kit::ZipFailure::TooLarge) throw ReadError("the package is larger than allowed when unpacked");
      throw ReadError("not an xlsx file (no ZIP package)");
    }
  }

  static ReadError failureOf(const kit::ZipError& e, const QString& name) {
    if (e.kind() == kit::ZipFailure::TooLarge) return ReadError("the package is larger than allowed when unpacked");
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
        throw ReadError(("more shared strings than allowed in " + part).toStdString());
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

// The looks of the style part's cell formats (cellXfs), by index: bold, size and colour of their font,
// a solid fill, horizontal centring. Looks the model has no word for are left out.
std::vector<XlsxCellFormat> cellFormats(Package& package) {
  const QString part = QStringLiteral("xl/styles.xml");
  std::vector<XlsxCellFormat> looks;
  if (!package.has(part)) return looks;
  std::vector<XlsxCellFormat> fonts;
  std::vector<std::optional<QRgb>> fills;
  const std::unique_ptr<PartDevice> device = package.stream(part);
  QXmlStreamReader xml(device.get());
  QString list;  // the list being read: fonts, fills or cellXfs
  auto tooMany = [&](size_t n) {
    if (static_cast<qint64>(n) >= package.limits().maxCells)
      throw ReadError(("more styles than allowed in " + part).toStdString());
  };
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isEndElement() && xml.name() == list) list.clear();
    if (!xml.isStartElement()) continue;
    const QStringView name = xml.name();
    if (name == u"fonts" || name == u"fills" || name == u"cellXfs" || name == u"cellStyleXfs" ||
        name == u"dxfs") {
      list = name.toString();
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
  return looks;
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

void readSheet(Package& package, const QString& part, const QStringList& strings,
               const std::vector<XlsxCellFormat>& looks, XlsxSheet& sheet) {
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
    }
    package.countCell(part);
    sheet.setCell(r, c, value);
  }
  check(xml, *device, part);
}

}  // namespace

XlsxReadResult readXlsx(const QByteArray& bytes, const XlsxLimits& limits) {
  if (bytes.isEmpty()) return {std::nullopt, QStringLiteral("empty file")};
  try {
    Package package(bytes, limits);
    const QHash<QString, QString> targets = workbookTargets(package);
    // Every sheet's part first, so that a shared one is refused before any sheet is read.
    std::vector<std::pair<QString, QString>> sheets;  // name, part
    QHash<QString, QString> sheetOfPart;
    const QString part = QStringLiteral("xl/workbook.xml");
    const std::unique_ptr<PartDevice> device = package.stream(part);
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
      xml.readNext();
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
    const std::vector<XlsxCellFormat> looks = cellFormats(package);
    XlsxWorkbook workbook;
    for (const auto& [name, target] : sheets) {
      workbook.sheets().emplace_back(name);
      readSheet(package, target, strings, looks, workbook.sheets().back());
    }
    return {std::move(workbook), {}};
  } catch (const ReadError& e) {
    return {std::nullopt, QString::fromUtf8(e.what())};
  }
}

XlsxReadResult readXlsxFile(const QString& path, const XlsxLimits& limits) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, file.errorString()};
  if (file.size() > limits.maxTotalBytes) return {std::nullopt, QStringLiteral("file too large")};
  return readXlsx(file.readAll(), limits);
}
