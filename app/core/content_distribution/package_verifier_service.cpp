#include "core/content_distribution/package_verifier_service.h"

#include "core/chapter_package/loader/package_structure.h"
#include "core/content_distribution/package_archive_limits.h"
#include "core/logging/app_logger.h"
#include "kit/digest.h"
#include "kit/json.h"
#include "kit/zip_reader.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QtConcurrent>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

const QString kVerifierTag = QStringLiteral("PackageVerifierService");
using Json = kit::OrderedJson;

// Ends the check with a text of its own.
struct VerifyRefusal {
  QString error;
};

// A bound of the archive was passed; `why` names which.
struct TooLargeToVerify {
  QString why;
};

bool passesABound(const kit::ZipError& e) {
  return e.kind() == kit::ZipFailure::TooLarge || e.kind() == kit::ZipFailure::BeyondDeclared ||
         e.kind() == kit::ZipFailure::TooManyEntries;
}

PackageVerification refused(const QString& path, const QString& sha256, const QString& error) {
  PackageVerification v;
  v.packagePath = path;
  v.ok = false;
  v.error = error;
  v.sha256 = sha256;
  return v;
}

// A JSON member read whole (within the cap): nothing when it is absent, a folder, not UTF-8, not JSON or
// not of the wanted kind.
std::optional<Json> readMember(kit::ZipReader& zip, const QString& name, bool wantObject) {
  const kit::ZipEntry* entry = zip.find(name);
  if (!entry || entry->isDirectory) return std::nullopt;
  QByteArray bytes;
  try {
    bytes = zip.readAll(*entry, {.maxBytes = PackageVerifierService::kMaxJsonBytes});
  } catch (const kit::ZipError& e) {
    if (e.kind() == kit::ZipFailure::TooLarge) throw TooLargeToVerify{packageJsonTooLarge(name)};
    if (passesABound(e)) throw TooLargeToVerify{e.message()};
    throw;
  }
  std::optional<Json> json = kit::parseJson(bytes);
  if (!json || (wantObject ? !json->is_object() : !json->is_array())) return std::nullopt;
  return json;
}

// The package's files as the archive holds them, for the player's own checks.
class PackageArchiveFiles : public PackageFiles {
 public:
  explicit PackageArchiveFiles(kit::ZipReader& zip) : m_zip(zip) {}
  bool isFile(const QString& name) const override {
    const kit::ZipEntry* entry = m_zip.find(name);
    return entry && !entry->isDirectory && kit::zipEntryNameProblem(name).isEmpty();
  }
  QByteArray read(const QString& name) const override {
    try {
      return m_zip.readAll(*m_zip.find(name), {.maxBytes = kPackageJsonMaxBytes});
    } catch (const kit::ZipError& e) {
      if (e.kind() == kit::ZipFailure::TooLarge) throw TooLargeToVerify{packageJsonTooLarge(name)};
      if (passesABound(e)) throw TooLargeToVerify{e.message()};
      throw;
    }
  }

 private:
  kit::ZipReader& m_zip;
};

// The manifest's members the player checks the kind of: a package it refuses must not be installed.
void checkManifestShape(const Json& manifest) {
  const auto kindOf = [&manifest](const char* key, bool (Json::*is)() const noexcept, const char* kind) {
    const auto it = manifest.find(key);
    if (it != manifest.end() && !it->is_null() && !((*it).*is)()) {
      throw std::runtime_error(std::string("manifest.json: \"") + key + "\" is not " + kind);
    }
  };
  kindOf("files", &Json::is_array, "an array");
  kindOf("voice_sentences", &Json::is_number, "a number");
}

// A text field: missing or null is empty; any other kind is damage.
QString textField(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
  return QString::fromStdString(it->get_ref<const std::string&>());
}

// Steps 3 to 12; `sha256` is set once the file has been read. Throws VerifyRefusal, TooLargeToVerify or
// any other exception (the check broke off).
PackageVerification verifyArchive(const QString& path, std::optional<QString>& sha256) {
  kit::ZipReader zip = [&] {
    try {
      return kit::ZipReader::openFile(path, chapterPackageZipLimits());
    } catch (const kit::ZipError& e) {
      if (passesABound(e)) throw TooLargeToVerify{e.message()};
      throw VerifyRefusal{QStringLiteral("Not a valid zip / corrupted archive: ") + e.message()};
    }
  }();
  if (const QString problem = kit::zipUnpackProblem(zip); !problem.isEmpty()) {
    throw VerifyRefusal{QStringLiteral("Not a valid zip / corrupted archive: ") + problem};
  }
  const std::optional<Json> manifest = readMember(zip, QStringLiteral("manifest.json"), true);
  const std::optional<Json> checksums = readMember(zip, QStringLiteral("checksum.json"), true);
  if (!manifest || !checksums) throw VerifyRefusal{QStringLiteral("Missing manifest.json/checksum.json — not a chapterpkg.")};
  const QString format = textField(*manifest, "format");
  checkManifestShape(*manifest);
  if (format != QStringLiteral("chapterpkg-v1")) {
    throw VerifyRefusal{QStringLiteral("Unsupported package format \"") + format + QStringLiteral("\".")};
  }
  // The listed entries in list order, each checked or hashed; the entries stored plain come from one
  // pass over the whole file, which also gives the file's digest.
  struct Listed {
    QString name;
    bool isText = true;  // a checksum of another kind breaks the check off when its turn comes
    QString expected;
    const kit::ZipEntry* entry = nullptr;  // none when missing, refused when its turn comes
    std::unique_ptr<kit::Sha256> hasher;  // for an entry taken from the pass
    std::size_t read = 0;                 // its place among the pass's reads
  };
  std::vector<Listed> listed;
  QSet<qint64> hashed;
  for (auto it = checksums->begin(); it != checksums->end(); ++it) {
    Listed l;
    l.name = QString::fromStdString(it.key());
    l.isText = it->is_string() || it->is_null();
    if (it->is_string()) l.expected = QString::fromStdString(it->get_ref<const std::string&>());
    l.entry = zip.find(l.name);
    if (l.entry && l.entry->isDirectory) l.entry = nullptr;
    listed.push_back(std::move(l));
  }
  std::vector<kit::ZipPlainRead> plain;
  QHash<qint64, std::size_t> plainOf;  // entry index -> its read
  for (Listed& l : listed) {
    if (!l.isText || !l.entry || !l.entry->storedPlain) continue;
    if (!plainOf.contains(l.entry->index)) {
      plainOf.insert(l.entry->index, plain.size());
      plain.push_back({l.entry, {}, false});
    }
    l.read = plainOf.value(l.entry->index);
    l.hasher = std::make_unique<kit::Sha256>();
  }
  // The player unpacks every entry: one it cannot read whole refuses here too.
  for (const kit::ZipEntry& entry : zip.entries()) {
    if (entry.isDirectory || !entry.storedPlain || plainOf.contains(entry.index)) continue;
    plainOf.insert(entry.index, plain.size());
    plain.push_back({&entry, {}, false});
  }
  // An entry listed twice is hashed by each of its listings.
  for (Listed& l : listed) {
    if (!l.hasher) continue;
    kit::Sha256* hasher = l.hasher.get();
    std::function<void(QByteArrayView)>& sink = plain[l.read].sink;
    sink = [hasher, previous = std::move(sink)](QByteArrayView piece) {
      if (previous) previous(piece);
      hasher->addData(piece);
    };
  }
  kit::Sha256 whole;
  zip.passOverFile([&whole](QByteArrayView piece) { whole.addData(piece); }, plain);
  sha256 = whole.hexResult();
  const auto damaged = [](const kit::ZipEntry& entry) {
    // As libzip reports an entry whose bytes fail their CRC.
    return kit::ZipError(kit::ZipFailure::Damaged, QStringLiteral("entry %1 is damaged: CRC error").arg(entry.name),
                         entry.name);
  };

  int checked = 0;
  for (Listed& l : listed) {
    if (!l.isText) throw std::runtime_error("the checksum of " + l.name.toStdString() + " is not a text");
    if (!l.entry) throw VerifyRefusal{QStringLiteral("Corrupted package: ") + l.name + QStringLiteral(" missing.")};
    QString digest;
    if (l.hasher) {
      if (!plain[l.read].crcMatches) throw damaged(*l.entry);
      digest = l.hasher->hexResult();
    } else {
      kit::Sha256 hasher;
      try {
        zip.read(*l.entry, [&hasher](QByteArrayView piece) { hasher.addData(piece); });
      } catch (const kit::ZipError& e) {
        if (passesABound(e)) throw TooLargeToVerify{e.message()};
        throw;
      }
      digest = hasher.hexResult();
    }
    if (digest != l.expected) {
      throw VerifyRefusal{QStringLiteral("Corrupted package: checksum mismatch in ") + l.name + QStringLiteral(".")};
    }
    hashed.insert(l.entry->index);
    ++checked;
  }
  for (const kit::ZipEntry& entry : zip.entries()) {
    if (entry.isDirectory || hashed.contains(entry.index)) continue;
    if (entry.storedPlain) {
      if (!plain[plainOf.value(entry.index)].crcMatches) throw damaged(entry);
      continue;
    }
    try {
      zip.read(entry, [](QByteArrayView) {});
    } catch (const kit::ZipError& e) {
      if (passesABound(e)) throw TooLargeToVerify{e.message()};
      throw;
    }
  }
  QString version;
  if (const std::optional<Json> v = readMember(zip, QStringLiteral("version.json"), true)) {
    version = textField(*v, "package_version");
  }
  const std::optional<Json> metadata = readMember(zip, QStringLiteral("metadata.json"), true);
  if (!metadata) throw VerifyRefusal{QStringLiteral("Missing metadata.json — cannot identify class/subject/chapter.")};
  int voiced = 0;
  const QString sentenceMap = QStringLiteral("sentence_map.json");
  const kit::ZipEntry* sentences = zip.find(sentenceMap);
  if (sentences && !sentences->isDirectory) {
    // The count is for the log line only and never fails the package.
    std::optional<Json> map;
    QString why = QStringLiteral("not a JSON array");
    try {
      map = readMember(zip, sentenceMap, false);
    } catch (const TooLargeToVerify& t) {
      why = t.why;
    }
    if (map) {
      for (const Json& s : *map) {
        if (s.is_object() && s.contains("voiced") && s["voiced"].is_boolean() && s["voiced"].get<bool>()) ++voiced;
      }
    } else {
      AppLogger::debug(sentenceMap + QStringLiteral(" unparsable in ") + path + QStringLiteral(": ") + why, kVerifierTag);
    }
  }
  PackageVerification v;
  v.packagePath = path;
  v.ok = true;
  v.packageVersion = version;
  v.className = textField(*metadata, "class");
  v.subject = textField(*metadata, "subject");
  v.chapter = textField(*metadata, "chapter");
  textField(*metadata, "teacher_id");
  v.sha256 = *sha256;
  // What the player reads before it plays: a package it would refuse is refused here with its words.
  {
    const PackageArchiveFiles files(zip);
    readPackageHeader(files);
    readPackageContent(files);
  }
  AppLogger::info(QStringLiteral("Verified OK: %1 v%2 (%3 checksums, %4 voiced sentences)")
                      .arg(v.contentKey(), version, QString::number(checked), QString::number(voiced)),
                  kVerifierTag);
  return v;
}

// Drives come from outside: the file is read once, for its digest and its entries' together. A package
// refused before that pass still carries its file's digest.
PackageVerification verifyOnWorker(const QString& path) {
  std::optional<QString> sha256;
  const auto digest = [&] {
    if (!sha256) sha256 = kit::sha256HexOfFile(path);
    return *sha256;
  };
  try {
    try {
      return verifyArchive(path, sha256);
    } catch (const VerifyRefusal& r) {
      return refused(path, digest(), r.error);
    } catch (const PackageRefusal& r) {
      return refused(path, digest(), r.shown());
    } catch (const TooLargeToVerify& t) {
      return refused(path, digest(), QStringLiteral("Package too large to verify: ") + t.why + QStringLiteral("."));
    }
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Verification crashed for ") + path, kVerifierTag, QString::fromUtf8(e.what()));
    return refused(path, QString(), QStringLiteral("Verification failed: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace

const kit::Provider<PackageVerifierService> packageVerifierServiceProvider{
    QStringLiteral("packageVerifierServiceProvider"), [](kit::Ref&) { return std::make_shared<PackageVerifierService>(); }};

QCoro::Task<QList<PackageVerification>> PackageVerifierService::verifyAll(QList<FoundPackage> packages) {
  QList<PackageVerification> results;
  results.reserve(packages.size());
  for (const FoundPackage& p : packages) {
    PackageVerification v = co_await verify(p.path);
    results << std::move(v);
  }
  co_return results;
}

QCoro::Task<PackageVerification> PackageVerifierService::verify(QString packagePath) {
  if (!QFileInfo(packagePath).isFile()) {
    co_return refused(packagePath, QString(), QStringLiteral("File not found: ") + packagePath);
  }
  QFuture<PackageVerification> pending = QtConcurrent::run(verifyOnWorker, packagePath);
  PackageVerification v = co_await pending;
  co_return v;
}
