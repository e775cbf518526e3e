/*
 * Reads a package's JSON through PackageFiles in two stages and throws PackageRefusal where it
 * cannot be used. readPackageHeader comes first: it settles whether this is a package of the
 * supported format and hands back the listed digests without comparing them. readPackageContent
 * then turns the seven map files into records and follows the voiced sentences to their audio and
 * timing files. The record parsers' PkgFormatError names no file, so it is caught here and
 * rethrown with the file name in front.
 */
#include "core/chapter_package/loader/package_structure.h"

#include "kit/zip_reader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

// The refusal text in readPackageHeader spells this value out as well, so the two must change
// together.
const QString kPackageFormat = QStringLiteral("chapterpkg-v1");

// A number under "class" thus ends as: metadata.json: "class" must be a text. shown() then puts
// its own prefix before that.
template <class Record>
Record packageRecordOf(const kit::OrderedJson& json, const QString& name) {
  try {
    return Record::fromJson(json);
  } catch (const PkgFormatError& e) {
    throw PackageRefusal::unreadable(name + QStringLiteral(": ") + e.message());
  }
}

template <class Record>
QList<Record> packageRecordsOf(const kit::OrderedJson& json, const QString& name) {
  // Needed before the loop: iterating a JSON object would walk its values, and null would pass for
  // an empty list.
  if (!json.is_array()) throw PackageRefusal::unreadable(name + QStringLiteral(": expected a JSON array"));
  QList<Record> out;
  out.reserve(static_cast<qsizetype>(json.size()));
  // Counts from zero, so damage in the third word is reported as "word_map.json, element 2".
  qsizetype i = 0;
  for (const kit::OrderedJson& item : json) {
    try {
      out << Record::fromJson(item);
    } catch (const PkgFormatError& e) {
      throw PackageRefusal::unreadable(name + QStringLiteral(", element %1: ").arg(i) + e.message());
    }
    ++i;
  }
  return out;
}

}  // namespace

QString PackageRefusal::shown() const {
  return unexpected ? QStringLiteral("Package could not be read: ") + text : text;
}

QString packageJsonTooLarge(const QString& name) {
  return name + QStringLiteral(" is larger than 16 MiB");
}

bool PackageFolderFiles::isFile(const QString& name) const {
  // The name is judged before it is joined to the folder, so one that is refused never reaches the
  // file system.
  return kit::zipEntryNameProblem(name).isEmpty() && QFileInfo(m_folder + u'/' + name).isFile();
}

QByteArray PackageFolderFiles::read(const QString& name) const {
  QFile file(m_folder + u'/' + name);
  if (!file.open(QIODevice::ReadOnly)) throw PackageRefusal::unreadable(name + QStringLiteral(": ") + file.errorString());
  // Tested before any byte is read: a file of exactly 16777216 bytes passes, one byte more is
  // refused.
  if (file.size() > kPackageJsonMaxBytes) throw PackageRefusal::unreadable(packageJsonTooLarge(name));
  // As much as the file holds (still no more than the limit, should it grow meanwhile): a read of the
  // limit itself sets aside the whole 16 MB for every timing file of a chapter.
  return file.read(std::min(file.size(), kPackageJsonMaxBytes));
}

std::optional<kit::OrderedJson> readPackageJson(const PackageFiles& files, const QString& name) {
  // Absence is an empty result and not a refusal, which leaves the decision to the caller:
  // version.json may be missing, the files of packageMapFileNames may not.
  if (!files.isFile(name)) return std::nullopt;
  std::optional<kit::OrderedJson> json = kit::parseJson(files.read(name));
  if (!json) throw PackageRefusal::unreadable(name + QStringLiteral(" is not valid JSON"));
  return json;
}

PackageHeader readPackageHeader(const PackageFiles& files) {
  const QString manifestName = QStringLiteral("manifest.json");
  const QString checksumName = QStringLiteral("checksum.json");
  if (!files.isFile(manifestName) || !files.isFile(checksumName)) {
    throw PackageRefusal{QStringLiteral("Package is missing manifest.json/checksum.json — not a chapterpkg.")};
  }
  const std::optional<kit::OrderedJson> manifestJson = readPackageJson(files, manifestName);
  // readPackageJson asks isFile a second time, so a file that disappears after the test above ends
  // here and not in the dereference of an empty optional.
  if (!manifestJson) throw PackageRefusal::unreadable(manifestName + QStringLiteral(" is missing"));
  const auto manifest = packageRecordOf<PkgManifest>(*manifestJson, manifestName);
  // Comes before the version and checksum files are parsed, so a package of another format is
  // refused for its format and not for some detail of those files. A manifest without "format"
  // holds an empty text and is refused here too.
  if (manifest.format != kPackageFormat) {
    throw PackageRefusal{QStringLiteral("Unsupported package format \"") + manifest.format +
                         QStringLiteral("\" — this runtime reads chapterpkg-v1.")};
  }
  PackageHeader header;
  if (const auto versionJson = readPackageJson(files, QStringLiteral("version.json"))) {
    header.version = packageRecordOf<PkgVersion>(*versionJson, QStringLiteral("version.json"));
  }
  const std::optional<kit::OrderedJson> checksumJson = readPackageJson(files, checksumName);
  if (!checksumJson) throw PackageRefusal::unreadable(checksumName + QStringLiteral(" is missing"));
  try {
    header.checksums = pkgChecksumsFromJson(*checksumJson);
  } catch (const PkgFormatError& e) {
    throw PackageRefusal::unreadable(checksumName + QStringLiteral(": ") + e.message());
  }
  return header;
}

const QStringList& packageMapFileNames() {
  // readPackageContent picks its record types by position in this list, so a change of order or
  // length has to be made in both places.
  static const QStringList names{
      QStringLiteral("metadata.json"),      QStringLiteral("teacher.profile"),   QStringLiteral("word_map.json"),
      QStringLiteral("sentence_map.json"),  QStringLiteral("paragraph_map.json"), QStringLiteral("formula_map.json"),
      QStringLiteral("diagram_map.json")};
  return names;
}

PackageContent readPackageContent(const QList<kit::OrderedJson>& maps, const PackageFiles& files) {
  const QStringList& names = packageMapFileNames();
  PackageContent content;
  content.metadata = packageRecordOf<PkgMetadata>(maps[0], names[0]);
  // Parsed for its type checks alone; the record is dropped.
  packageRecordOf<PkgTeacherProfile>(maps[1], names[1]);
  content.words = packageRecordsOf<PkgWord>(maps[2], names[2]);
  content.sentences = packageRecordsOf<PkgSentence>(maps[3], names[3]);
  content.paragraphs = packageRecordsOf<PkgParagraph>(maps[4], names[4]);
  content.formulas = packageRecordsOf<PkgFormula>(maps[5], names[5]);
  content.diagrams = packageRecordsOf<PkgDiagram>(maps[6], names[6]);
  if (content.words.isEmpty() || content.sentences.isEmpty()) {
    throw PackageRefusal{QStringLiteral("Package has empty word/sentence maps — nothing to play.")};
  }
  for (const PkgSentence& sentence : content.sentences) {
    if (!sentence.voiced) continue;
    // A voiced sentence with id s1 needs voice/audio/s1.opus and voice/timing/s1.json. The audio
    // is only looked for here, while the timing is also parsed.
    const QString timingName = QStringLiteral("voice/timing/") + sentence.id + QStringLiteral(".json");
    // An id leading outside the package names no file.
    if (!files.isFile(QStringLiteral("voice/audio/") + sentence.id + QStringLiteral(".opus")) ||
        !files.isFile(timingName)) {
      throw PackageRefusal{QStringLiteral("Voiced sentence ") + sentence.id +
                           QStringLiteral(" is missing its audio/timing file.")};
    }
    const std::optional<kit::OrderedJson> json = readPackageJson(files, timingName);
    if (!json) throw PackageRefusal::unreadable(timingName + QStringLiteral(" is missing"));
    content.timings.insert(sentence.id, packageRecordOf<PkgSentenceTiming>(*json, timingName));
  }
  // A voiced sentence either adds a timing above or throws, so an empty table means that no
  // sentence is voiced.
  if (content.timings.isEmpty()) {
    throw PackageRefusal{QStringLiteral("Package contains no voiced sentences — nothing to play.")};
  }
  return content;
}

PackageContent readPackageContent(const PackageFiles& files) {
  QList<kit::OrderedJson> maps;
  for (const QString& name : packageMapFileNames()) {
    std::optional<kit::OrderedJson> json = readPackageJson(files, name);
    if (!json) throw PackageRefusal::unreadable(name + QStringLiteral(" is missing"));
    maps << std::move(*json);
  }
  return readPackageContent(maps, files);
}
