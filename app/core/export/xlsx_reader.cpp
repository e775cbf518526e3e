#include "core/export/xlsx_reader.h"

#include "kit/zip_reader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <memory>
#include <optional>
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
  for (const auto& a : xml.attributes()) {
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
QString textOf(QXmlStreamReader& xml) {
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
      strings << textOf(xml);
    }
  }
  check(xml, *device, part);
  return strings;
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

void readSheet(Package& package, const QString& part, const QStringList& strings, XlsxSheet& sheet) {
  const std::unique_ptr<PartDevice> device = package.stream(part);
  QXmlStreamReader xml(device.get());
  int row = -1;
  int column = -1;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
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
        raw = textOf(xml);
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
    XlsxWorkbook workbook;
    for (const auto& [name, target] : sheets) {
      workbook.sheets().emplace_back(name);
      readSheet(package, target, strings, workbook.sheets().back());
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
