#pragma once

#include "core/chapter_package/models/pkg_records.h"
#include "kit/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What the chapter player needs of a package's files before it opens it, checked by one code for the
// loader (over the unpacked folder) and for the verifier of School Mode (over the archive on the drive):
// what the verifier admits, the player opens.

// A package refused for what it holds: `text` is shown as it is, or after "Package could not be read: "
// when `unexpected` (a file that does not read, is no JSON or holds a value of the wrong type).
struct PackageRefusal {
  QString text;
  bool unexpected = false;

  static PackageRefusal unreadable(const QString& reason) { return {reason, true}; }
  QString shown() const;
};

// No JSON file of a package is read beyond this, by either reader.
inline constexpr qint64 kPackageJsonMaxBytes = 16ll << 20;
// The reason given for a JSON file beyond the cap.
QString packageJsonTooLarge(const QString& name);

// The files of one package, by their names inside it.
class PackageFiles {
 public:
  virtual ~PackageFiles() = default;
  // Whether `name` is a file of the package; a name that would lead outside it is none.
  virtual bool isFile(const QString& name) const = 0;
  // The bytes of a file `isFile` accepts, at most kPackageJsonMaxBytes of them; throws PackageRefusal.
  virtual QByteArray read(const QString& name) const = 0;
};

// A package unpacked into a folder.
class PackageFolderFiles : public PackageFiles {
 public:
  explicit PackageFolderFiles(QString folder) : m_folder(std::move(folder)) {}
  bool isFile(const QString& name) const override;
  QByteArray read(const QString& name) const override;

 private:
  QString m_folder;
};

// The JSON of a file of the package: nothing when it is not there; throws PackageRefusal when it is not
// one JSON value.
std::optional<kit::OrderedJson> readPackageJson(const PackageFiles& files, const QString& name);

struct PackageHeader {
  std::optional<PkgVersion> version;
  QList<std::pair<QString, QString>> checksums;  // entry path, expected digest, in file order
};

// The manifest and checksum list, both required, the manifest's format and the version file when there
// is one; throws PackageRefusal.
PackageHeader readPackageHeader(const PackageFiles& files);

// The seven files the player parses whole, in the order it parses them.
const QStringList& packageMapFileNames();

struct PackageContent {
  PkgMetadata metadata;
  QList<PkgWord> words;
  QList<PkgSentence> sentences;
  QList<PkgParagraph> paragraphs;
  QList<PkgFormula> formulas;
  QList<PkgDiagram> diagrams;
  QHash<QString, PkgSentenceTiming> timings;  // by sentence id
};

// The records of the seven files (their JSON in packageMapFileNames' order) and the voice files of every
// voiced sentence; throws PackageRefusal when the player could not play them.
PackageContent readPackageContent(const QList<kit::OrderedJson>& maps, const PackageFiles& files);
// The same, reading the seven files from `files` first.
PackageContent readPackageContent(const PackageFiles& files);
