#include "features/content/data/content_tree_walk.h"

#include "core/logging/app_logger.h"
#include "kit/json.h"

#include <QFile>
#include <QFuture>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>
#include <QVariantMap>
#include <QtConcurrent>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace content_walk {

namespace {

const QString kWalkTag = QStringLiteral("ContentScanner");

struct FolderEntry {
  QString name;
  bool isDir = false;
  bool isFile = false;
};
using FolderListing = std::vector<FolderEntry>;

std::filesystem::path nativePath(const QString& path) {
#ifdef Q_OS_WIN
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString fromNativeName(const std::filesystem::path& name) {
#ifdef Q_OS_WIN
  return QString::fromStdWString(name.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(name.native()));
#endif
}

bool folderExists(const QString& path) {
  std::error_code ec;
  return std::filesystem::is_directory(nativePath(path), ec);
}

[[noreturn]] void failListing(const QString& path, const std::error_code& ec) {
  throw std::runtime_error((QStringLiteral("Cannot list folder ") + path + QStringLiteral(": ") +
                            QString::fromStdString(ec.message()))
                               .toStdString());
}

// One level of a folder, in the order the file system gives it. Throws when the folder cannot be read.
FolderListing listFolder(const QString& path) {
  std::error_code ec;
  std::filesystem::directory_iterator it(nativePath(path), ec);
  if (ec) failListing(path, ec);
  FolderListing entries;
  for (const std::filesystem::directory_iterator end{}; it != end;) {
    std::error_code typeError;  // a dangling link is neither a folder nor a file
    FolderEntry entry;
    entry.name = fromNativeName(it->path().filename());
    entry.isDir = it->is_directory(typeError);
    entry.isFile = !entry.isDir && it->is_regular_file(typeError);
    entries.push_back(std::move(entry));
    it.increment(ec);
    if (ec) failListing(path, ec);
  }
  return entries;
}

QString joinPath(const QString& folder, const QString& name, const QString& separator) {
  return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

bool isJunk(const QString& name) {
  return name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('$')) ||
         name == QLatin1String("System Volume Information") || name == QLatin1String("found.000") ||
         name == QLatin1String("RECYCLER");
}

// The first run of ASCII digits as a number; none without digits or when the run is too long.
std::optional<qint64> firstInt(QStringView text) {
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  qsizetype start = 0;
  while (start < text.size() && !isDigit(text[start])) ++start;
  if (start == text.size()) return std::nullopt;
  qsizetype end = start;
  while (end < text.size() && isDigit(text[end])) ++end;
  bool ok = false;
  const qint64 value = text.sliced(start, end - start).toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

// What the natural order compares of a path, taken once per path rather than once per comparison.
struct NaturalKey {
  std::optional<qint64> number;  // of the name without its extension: "Intro.mp4" has none
  QString lowered;               // the whole name
};

NaturalKey naturalKey(const QString& path, const QString& separator) {
  const QString name = nameOf(path, separator);
  return {firstInt(baseNameNoExt(name, separator)), name.toLower()};
}

int compareNatural(const NaturalKey& a, const NaturalKey& b) {
  if (a.number && b.number && *a.number != *b.number) return *a.number < *b.number ? -1 : 1;
  const int byName = a.lowered.compare(b.lowered);
  return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

void sortNatural(QStringList& paths, const QString& separator) {
  std::vector<std::pair<NaturalKey, QString>> keyed;
  keyed.reserve(paths.size());
  for (QString& path : paths) keyed.emplace_back(naturalKey(path, separator), std::move(path));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return compareNatural(a.first, b.first) < 0; });
  paths.clear();
  for (auto& [key, path] : keyed) paths << std::move(path);
}

// Sub-folders worth descending into, as paths in listing order (callers sort).
QStringList foldersOf(const QString& folder, const FolderListing& listing, const QString& separator) {
  QStringList dirs;
  for (const FolderEntry& e : listing) {
    if (e.isDir && !isJunk(e.name)) dirs << joinPath(folder, e.name, separator);
  }
  return dirs;
}

// A folder that cannot be listed here only drops what lies below it.
QStringList childDirs(const QString& path, const QString& separator) {
  if (!folderExists(path)) return {};
  try {
    QStringList dirs = foldersOf(path, listFolder(path), separator);
    sortNatural(dirs, separator);
    return dirs;
  } catch (const std::exception&) {
    AppLogger::error(QStringLiteral("Failed to list child directories of ") + path, kWalkTag);
    return {};
  }
}

// The folder's listing, empty when it does not exist; a folder that cannot be listed ends the walk.
FolderListing listExisting(const QString& path) {
  return folderExists(path) ? listFolder(path) : FolderListing{};
}

QStringList filesMatching(const QString& folder, const FolderListing& listing,
                          const QRegularExpression& pattern, const QString& separator) {
  QStringList files;
  for (const FolderEntry& e : listing) {
    if (e.isFile && !e.name.startsWith(QLatin1Char('.')) && pattern.match(e.name).hasMatch()) {
      files << joinPath(folder, e.name, separator);
    }
  }
  sortNatural(files, separator);
  return files;
}

QStringList videoPartsIn(const QString& folder, const FolderListing& listing, const QString& separator) {
  static const QRegularExpression video(QStringLiteral("\\.(mp4|mkv|avi|mov|webm|m4v)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  return filesMatching(folder, listing, video, separator);
}

QStringList ebookPdfsIn(const QString& folder, const FolderListing& listing, const QString& separator) {
  static const QRegularExpression pdf(QStringLiteral("^(?!notes\\.pdf$).*\\.pdf$"),
                                      QRegularExpression::CaseInsensitiveOption);
  return filesMatching(folder, listing, pdf, separator);
}

// The file of a fixed name in any case (the exact spelling first), as the Windows file system finds it.
std::optional<QString> fixedFile(const QString& folder, const FolderListing& listing, const QString& name,
                                 const QString& separator) {
  std::optional<QString> found;
  for (const FolderEntry& e : listing) {
    if (!e.isFile || e.name.compare(name, Qt::CaseInsensitive) != 0) continue;
    if (e.name == name) return joinPath(folder, e.name, separator);
    if (!found) found = joinPath(folder, e.name, separator);
  }
  return found;
}

// A file that cannot be read or is not UTF-8 gives none.
QVariant readText(const std::optional<QString>& path) {
  if (!path) return {};
  QFile file(*path);
  if (!file.open(QIODevice::ReadOnly)) {
    AppLogger::error(QStringLiteral("Failed to read text file ") + *path, kWalkTag);
    return {};
  }
  // Read in pieces up to the end rather than with readAll, which asks the file system for the size
  // first: a call per file that thousands of chapters add up.
  QByteArray bytes;
  char piece[16384];
  for (qint64 got; (got = file.read(piece, sizeof piece)) > 0;) bytes.append(piece, got);
  if (file.error() != QFileDevice::NoError) {
    AppLogger::error(QStringLiteral("Failed to read text file ") + *path, kWalkTag);
    return {};
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    AppLogger::error(QStringLiteral("Failed to read text file ") + *path, kWalkTag);
    return {};
  }
  return QVariant(std::move(text));
}

QVariant optionalPath(const std::optional<QString>& path) {
  return path ? QVariant(*path) : QVariant();
}

// The text files of one chapter folder, found in its listing, and what they hold once read.
struct ChapterTexts {
  qsizetype record = 0;  // the chapter's place among the walk's records
  std::optional<QString> transcriptPath, summaryPath, questionsPath;
  QVariant transcript, summary, questions;
  QVariant questionsJson;  // the questions' text decoded, when it is JSON
};

// The chapters' text files are read on a pool of workers while the walk lists the folders after them:
// the walk itself only lists folders, and each record keeps its place and waits there for its texts.
// Chapters go to the pool a few at a time (a task per chapter would cost more than its reads).
class TextReads {
 public:
  TextReads() { m_pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount())); }
  TextReads(const TextReads&) = delete;
  TextReads& operator=(const TextReads&) = delete;
  // Also when the walk ends with an error: nothing of it goes on reading after it.
  ~TextReads() { m_pool.waitForDone(); }

  void add(ChapterTexts chapter) {
    m_batch.push_back(std::move(chapter));
    if (m_batch.size() >= kBatch) startBatch();
  }

  // Every chapter's texts in its record, in walk order.
  void fillInto(QVariantList& records) {
    startBatch();
    for (QFuture<std::vector<ChapterTexts>>& batch : m_started) {
      for (const ChapterTexts& read : batch.result()) {
        QVariantMap fields = records[read.record].toMap();
        fields.insert(QStringLiteral("transcript"), read.transcript);
        fields.insert(QStringLiteral("summary"), read.summary);
        fields.insert(QStringLiteral("questions"), read.questions);
        if (read.questionsJson.isValid()) fields.insert(QStringLiteral("questionsJson"), read.questionsJson);
        records[read.record] = std::move(fields);
      }
    }
    m_started.clear();
  }

 private:
  static constexpr std::size_t kBatch = 16;

  static std::vector<ChapterTexts> readAll(std::vector<ChapterTexts> batch) {
    for (ChapterTexts& chapter : batch) {
      chapter.transcript = readText(chapter.transcriptPath);
      chapter.summary = readText(chapter.summaryPath);
      chapter.questions = readText(chapter.questionsPath);
      if (chapter.questions.isValid()) {
        const std::optional<QVariant> json = kit::decodeJson(chapter.questions.toString());
        if (json) chapter.questionsJson = *json;
      }
    }
    return batch;
  }

  void startBatch() {
    if (m_batch.empty()) return;
    m_started.push_back(QtConcurrent::run(&m_pool, &TextReads::readAll, std::move(m_batch)));
    m_batch.clear();
  }

  QThreadPool m_pool;
  std::vector<ChapterTexts> m_batch;
  std::vector<QFuture<std::vector<ChapterTexts>>> m_started;
};

// Where the walk puts its records, and the text reads still owed to them.
struct WalkOutput {
  QVariantList records;
  TextReads texts;
};

QVariantMap pdfRecord(const QString& classLabel, const QString& subject, const QString& chapterName,
                      const QString& pdf) {
  return {{QStringLiteral("className"), classLabel},     {QStringLiteral("subject"), subject},
          {QStringLiteral("chapterName"), chapterName},  {QStringLiteral("chapterPath"), pdf},
          {QStringLiteral("videoParts"), QStringList()}, {QStringLiteral("pdf"), pdf},
          {QStringLiteral("transcript"), QVariant()},    {QStringLiteral("summary"), QVariant()},
          {QStringLiteral("questions"), QVariant()}};
}

// A chapter of a folder; its three text files are read on the pool into the record's place.
void addFolderRecord(const QString& classLabel, const QString& subject, const QString& folder,
                     const FolderListing& listing, const QStringList& videos, const std::optional<QString>& pdf,
                     const QString& separator, WalkOutput& out) {
  out.texts.add({.record = out.records.size(),
                 .transcriptPath = fixedFile(folder, listing, QStringLiteral("transcript.txt"), separator),
                 .summaryPath = fixedFile(folder, listing, QStringLiteral("summary.txt"), separator),
                 .questionsPath = fixedFile(folder, listing, QStringLiteral("questions.json"), separator)});
  out.records << QVariantMap{{QStringLiteral("className"), classLabel},
                             {QStringLiteral("subject"), subject},
                             {QStringLiteral("chapterName"), nameOf(folder, separator)},
                             {QStringLiteral("chapterPath"), folder},
                             {QStringLiteral("videoParts"), videos},
                             {QStringLiteral("pdf"), optionalPath(pdf)},
                             {QStringLiteral("transcript"), QVariant()},
                             {QStringLiteral("summary"), QVariant()},
                             {QStringLiteral("questions"), QVariant()}};
}

QString cleanSubjectName(const QString& name) {
  static const QRegularExpression allEbook(QStringLiteral("\\ball\\s+e\\s*book\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression classPrefix(QStringLiteral("^\\s*class\\s*\\d+\\s*"),
                                              QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QString cleaned = name.trimmed();
  cleaned.remove(allEbook);
  const QRegularExpressionMatch prefix = classPrefix.match(cleaned);
  if (prefix.hasMatch()) cleaned.remove(prefix.capturedStart(), prefix.capturedLength());
  cleaned = cleaned.replace(blanks, QStringLiteral(" ")).trimmed();
  return cleaned.isEmpty() ? name.trimmed() : cleaned;
}

// Textbook classes: one chapter per PDF of a subject folder, and one per sub-folder holding notes.
void scanEbookClass(const QString& folder, const QString& classLabel, const QString& separator,
                    WalkOutput& out) {
  for (const QString& subjectDir : childDirs(folder, separator)) {
    QString subject = cleanSubjectName(nameOf(subjectDir, separator));
    const FolderListing listing = listExisting(subjectDir);
    QStringList pdfs = ebookPdfsIn(subjectDir, listing, separator);
    QString sourceName = nameOf(subjectDir, separator);
    if (pdfs.isEmpty()) {
      // The books may lie one folder down: the first such folder as the file system lists them.
      for (const QString& child : foldersOf(subjectDir, listing, separator)) {
        pdfs = ebookPdfsIn(child, listExisting(child), separator);
        if (pdfs.isEmpty()) continue;
        sourceName = nameOf(child, separator);
        break;
      }
    }
    if (subject.isEmpty()) subject = sourceName;
    for (const QString& pdf : pdfs) out.records << pdfRecord(classLabel, subject, baseNameNoExt(pdf, separator), pdf);
    QStringList children = foldersOf(subjectDir, listing, separator);
    sortNatural(children, separator);
    for (const QString& child : children) {
      const FolderListing childListing = listExisting(child);
      const std::optional<QString> notes =
          fixedFile(child, childListing, QStringLiteral("notes.pdf"), separator);
      if (notes) addFolderRecord(classLabel, subject, child, childListing, {}, notes, separator, out);
    }
  }
}

void scanChapterFolder(const QString& classLabel, const QString& subject, const QString& folder,
                       const QString& separator, WalkOutput& out) {
  const FolderListing listing = listExisting(folder);
  const QStringList videos = videoPartsIn(folder, listing, separator);
  const std::optional<QString> notes = fixedFile(folder, listing, QStringLiteral("notes.pdf"), separator);
  if (videos.isEmpty()) {
    const QStringList pdfs = ebookPdfsIn(folder, listing, separator);
    if (pdfs.size() >= 2) {
      // Several books in one folder: a chapter for each.
      const QString folderName = nameOf(folder, separator);
      for (const QString& pdf : pdfs) {
        out.records << pdfRecord(classLabel, subject,
                                 folderName + QStringLiteral(" — ") + baseNameNoExt(pdf, separator), pdf);
      }
      return;
    }
    if (pdfs.size() == 1 && !notes) {
      addFolderRecord(classLabel, subject, folder, listing, {}, pdfs.first(), separator, out);
      return;
    }
  }
  addFolderRecord(classLabel, subject, folder, listing, videos, notes, separator, out);
}

bool hasSomething(const QVariantMap& record) {
  return !record.value(QStringLiteral("videoParts")).toStringList().isEmpty() ||
         record.value(QStringLiteral("pdf")).isValid() ||
         record.value(QStringLiteral("transcript")).isValid() ||
         record.value(QStringLiteral("summary")).isValid() ||
         record.value(QStringLiteral("questions")).isValid();
}

}  // namespace

QString nameOf(const QString& path, const QString& separator) {
  const qsizetype at = path.lastIndexOf(separator);
  return at < 0 ? path : path.mid(at + separator.size());
}

QString baseNameNoExt(const QString& path, const QString& separator) {
  const QString name = nameOf(path, separator);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.left(dot) : name;
}

int natCompare(const QString& a, const QString& b, const QString& separator) {
  return compareNatural(naturalKey(a, separator), naturalKey(b, separator));
}

bool hasClassFolders(const QString& path) {
  static const QRegularExpression classLike(QStringLiteral("^class[\\s_-]*\\d"),
                                            QRegularExpression::CaseInsensitiveOption);
  if (!folderExists(path)) return false;
  try {
    for (const FolderEntry& e : listFolder(path)) {
      if (e.isDir && classLike.match(e.name).hasMatch()) return true;
    }
  } catch (const std::exception&) {
    AppLogger::error(QStringLiteral("Failed to check for class-like subfolders in ") + path, kWalkTag);
  }
  return false;
}

QVariantList scanTree(const QString& root, const QString& separator) {
  static const QRegularExpression patternA(QStringLiteral("class\\s*(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression patternB(QStringLiteral("class[\\s_]*(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  const auto ebookLabel = [](const QString& name) -> std::optional<QString> {
    const QRegularExpressionMatch a = patternA.match(name);
    if (a.hasMatch() && name.toLower().contains(QLatin1String("book"))) {
      return QStringLiteral("Class ") + a.captured(1);
    }
    return std::nullopt;
  };
  WalkOutput out;
  for (const QString& classDir : childDirs(root, separator)) {
    const QString className = nameOf(classDir, separator);
    if (const std::optional<QString> label = ebookLabel(className)) {
      scanEbookClass(classDir, *label, separator, out);
      continue;
    }
    const QRegularExpressionMatch b = patternB.match(className);
    const QString classLabel = b.hasMatch() ? QStringLiteral("Class ") + b.captured(1) : className;
    for (const QString& subjectDir : childDirs(classDir, separator)) {
      const QString subject = nameOf(subjectDir, separator);
      if (const std::optional<QString> label = ebookLabel(subject)) {
        scanEbookClass(subjectDir, *label, separator, out);
        continue;
      }
      for (const QString& chapterDir : childDirs(subjectDir, separator)) {
        scanChapterFolder(classLabel, subject, chapterDir, separator, out);
      }
    }
  }
  out.texts.fillInto(out.records);
  return std::move(out.records);
}

QVariantList scanRoots(const QStringList& roots, const QString& separator) {
  QVariantList kept;
  QSet<QString> seen;
  for (const QString& root : roots) {
    for (QVariant& record : scanTree(root, separator)) {
      const QVariantMap fields = record.toMap();
      const QString key = fields.value(QStringLiteral("chapterPath")).toString().toLower();
      if (seen.contains(key) || !hasSomething(fields)) continue;
      seen.insert(key);
      kept << std::move(record);
    }
  }
  return kept;
}

}  // namespace content_walk
