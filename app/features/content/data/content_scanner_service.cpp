#include "features/content/data/content_scanner_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtConcurrent>

#include <exception>

namespace {

const QString kTag = QStringLiteral("ContentScanner");
const QString kOverrideKey = QStringLiteral("content_root_override");

kit::Box* settingsBox() {
  try {
    kit::Box& box = kit::BoxStore::instance().box(QStringLiteral("settings"));
    return box.isOpen() ? &box : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool isJunk(const QString& name) {
  return name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('$')) ||
         name == QLatin1String("System Volume Information") || name == QLatin1String("found.000") ||
         name == QLatin1String("RECYCLER");
}

std::optional<qint64> firstInt(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("[0-9]+"));
  const QRegularExpressionMatch m = digits.match(text);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 value = m.captured().toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringList sortedNatural(QStringList paths) {
  std::stable_sort(paths.begin(), paths.end(), &ContentScannerService::natLess);
  return paths;
}

QStringList childDirs(const QString& path) {
  QStringList dirs;
  for (const QFileInfo& info : QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (!isJunk(info.fileName())) dirs << info.filePath();
  }
  return sortedNatural(dirs);
}

QStringList filesMatching(const QString& folder, const QRegularExpression& pattern) {
  QStringList files;
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
    const QString name = info.fileName();
    if (!name.startsWith(QLatin1Char('.')) && pattern.match(name).hasMatch()) files << info.filePath();
  }
  return sortedNatural(files);
}

QStringList findVideoParts(const QString& folder) {
  static const QRegularExpression video(QStringLiteral("\\.(mp4|mkv|avi|mov|webm|m4v)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  return filesMatching(folder, video);
}

QStringList findEbookPdfs(const QString& folder) {
  static const QRegularExpression pdf(QStringLiteral("^(?!notes\\.pdf$).*\\.pdf$"),
                                      QRegularExpression::CaseInsensitiveOption);
  return filesMatching(folder, pdf);
}

// A file that is missing, unreadable or not UTF-8 gives none.
std::optional<QString> readText(const QString& path) {
  QFile file(path);
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly)) {
    AppLogger::error(QStringLiteral("Failed to read text file ") + path, kTag);
    return std::nullopt;
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(file.readAll());
  if (utf8.hasError()) {
    AppLogger::error(QStringLiteral("Failed to read text file ") + path, kTag);
    return std::nullopt;
  }
  return text;
}

QString baseNameNoExt(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.left(dot) : name;
}

ChapterContent pdfChapter(const QString& className, const QString& subject, const QString& name,
                          const QString& pdf) {
  return ChapterContent{className, subject, name, pdf, {}, pdf, std::nullopt, std::nullopt};
}

ChapterContent folderChapter(const QString& className, const QString& subject, const QString& folder,
                             QStringList videos, std::optional<QString> pdf) {
  const QDir dir(folder);
  return ChapterContent{className,
                        subject,
                        QFileInfo(folder).fileName(),
                        folder,
                        std::move(videos),
                        std::move(pdf),
                        readText(dir.filePath(QStringLiteral("transcript.txt"))),
                        readText(dir.filePath(QStringLiteral("summary.txt")))};
}

QString cleanSubjectName(const QString& name) {
  static const QRegularExpression allEbook(QStringLiteral("\\ball\\s+e\\s*book\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression classPrefix(QStringLiteral("^\\s*class\\s*\\d+\\s*"),
                                              QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  QString cleaned = name.trimmed();
  cleaned.remove(allEbook);
  const QRegularExpressionMatch prefix = classPrefix.match(cleaned);
  if (prefix.hasMatch()) cleaned.remove(prefix.capturedStart(), prefix.capturedLength());
  cleaned = cleaned.replace(spaces, QStringLiteral(" ")).trimmed();
  return cleaned.isEmpty() ? name.trimmed() : cleaned;
}

// Textbook classes: one chapter per PDF of a subject folder, and one per sub-folder holding notes.
void scanEbookClass(const QString& folder, const QString& classLabel, QList<ChapterContent>& out) {
  for (const QString& subjectDir : childDirs(folder)) {
    QString subject = cleanSubjectName(QFileInfo(subjectDir).fileName());
    QStringList pdfs = findEbookPdfs(subjectDir);
    if (pdfs.isEmpty()) {
      for (const QFileInfo& child : QDir(subjectDir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        pdfs = findEbookPdfs(child.filePath());
        if (!pdfs.isEmpty()) break;
      }
    }
    for (const QString& pdf : pdfs) out << pdfChapter(classLabel, subject, baseNameNoExt(pdf), pdf);
    for (const QString& child : childDirs(subjectDir)) {
      const QString notes = QDir(child).filePath(QStringLiteral("notes.pdf"));
      if (QFileInfo(notes).isFile()) out << folderChapter(classLabel, subject, child, {}, notes);
    }
  }
}

void scanTree(const QString& root, QList<ChapterContent>& out) {
  static const QRegularExpression patternA(QStringLiteral("class\\s*(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression patternB(QStringLiteral("class[\\s_]*(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  const auto ebookLabel = [](const QString& name) -> std::optional<QString> {
    const QRegularExpressionMatch a = patternA.match(name);
    if (a.hasMatch() && name.toLower().contains(QLatin1String("book")))
      return QStringLiteral("Class ") + a.captured(1);
    return std::nullopt;
  };
  for (const QString& classDir : childDirs(root)) {
    const QString className = QFileInfo(classDir).fileName();
    if (const auto label = ebookLabel(className)) {
      scanEbookClass(classDir, *label, out);
      continue;
    }
    const QRegularExpressionMatch b = patternB.match(className);
    const QString classLabel = b.hasMatch() ? QStringLiteral("Class ") + b.captured(1) : className;
    for (const QString& subjectDir : childDirs(classDir)) {
      const QString subject = QFileInfo(subjectDir).fileName();
      if (const auto label = ebookLabel(subject)) {
        scanEbookClass(subjectDir, *label, out);
        continue;
      }
      for (const QString& chapterDir : childDirs(subjectDir)) {
        const QStringList videos = findVideoParts(chapterDir);
        const QString notes = QDir(chapterDir).filePath(QStringLiteral("notes.pdf"));
        const bool hasNotes = QFileInfo(notes).isFile();
        if (videos.isEmpty()) {
          const QStringList pdfs = findEbookPdfs(chapterDir);
          if (pdfs.size() >= 2) {
            const QString folderName = QFileInfo(chapterDir).fileName();
            for (const QString& pdf : pdfs) {
              out << pdfChapter(classLabel, subject, folderName + QStringLiteral(" — ") + baseNameNoExt(pdf),
                                pdf);
            }
            continue;
          }
          if (pdfs.size() == 1 && !hasNotes) {
            out << folderChapter(classLabel, subject, chapterDir, {}, pdfs.first());
            continue;
          }
        }
        out << folderChapter(classLabel, subject, chapterDir, videos,
                             hasNotes ? std::optional<QString>(notes) : std::nullopt);
      }
    }
  }
}

bool hasClassFolders(const QString& path) {
  static const QRegularExpression classLike(QStringLiteral("^class[\\s_-]*\\d"),
                                            QRegularExpression::CaseInsensitiveOption);
  for (const QString& name : QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (classLike.match(name).hasMatch()) return true;
  }
  return false;
}

}  // namespace

bool ContentScannerService::natLess(const QString& a, const QString& b) {
  const QString na = QFileInfo(a).fileName();
  const QString nb = QFileInfo(b).fileName();
  const auto ia = firstInt(na);
  const auto ib = firstInt(nb);
  if (ia && ib && *ia != *ib) return *ia < *ib;
  return na.toLower() < nb.toLower();
}

QString ContentScannerService::documentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::optional<QString> ContentScannerService::overrideRoot() const {
  kit::Box* box = settingsBox();
  if (!box) return std::nullopt;
  const QString value = box->get(kOverrideKey).toString();
  return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

QStringList ContentScannerService::findContentRoots() const {
  const QString rootName = QString::fromLatin1(kRootName);
  const std::optional<QString> picked = overrideRoot();
  const auto documentCandidates = [&] {
    QStringList list;
    const QString documents = documentsFolder();
    if (documents.isEmpty()) {
      AppLogger::error(QStringLiteral("Failed to resolve the documents folder"), kTag);
      return list;
    }
    list << QDir(documents).filePath(rootName);
    list << QDir(QFileInfo(documents).absolutePath()).filePath(QStringLiteral("Documents/") + rootName);
    return list;
  };
  QStringList roots;
  QSet<QString> seen;
  const auto addExisting = [&](const QStringList& candidates) {
    for (const QString& candidate : candidates) {
      const QString key = QDir::cleanPath(candidate);
      if (seen.contains(key) || !QFileInfo(candidate).isDir()) continue;
      seen.insert(key);
      roots << candidate;
    }
  };
  if (picked) {
    QStringList candidates{*picked, QDir(*picked).filePath(rootName)};
    const QString parent = QFileInfo(QDir::cleanPath(*picked)).absolutePath();
    if (QDir::cleanPath(parent) != QDir::cleanPath(*picked) && hasClassFolders(parent)) candidates << parent;
    addExisting(candidates);
    // The picked drive may be away: fall back to the documents folder.
    if (roots.isEmpty()) addExisting(documentCandidates());
  } else {
    addExisting(documentCandidates());
  }
  return roots;
}

std::optional<QString> ContentScannerService::findContentRoot() const {
  const QStringList roots = findContentRoots();
  return roots.isEmpty() ? std::nullopt : std::optional<QString>(roots.first());
}

QList<ChapterContent> ContentScannerService::scanRoots(const QStringList& roots) {
  QList<ChapterContent> kept;
  QSet<QString> paths;
  for (const QString& root : roots) {
    QList<ChapterContent> found;
    scanTree(root, found);
    for (ChapterContent& chapter : found) {
      const QString key = chapter.chapterPath.toLower();
      const bool hasSomething = chapter.hasVideo() || chapter.pdf || chapter.transcript || chapter.summary;
      if (paths.contains(key) || !hasSomething) continue;
      paths.insert(key);
      kept << std::move(chapter);
    }
  }
  return kept;
}

QCoro::Task<QList<ChapterContent>> ContentScannerService::scan() const {
  const QStringList roots = findContentRoots();
  if (roots.isEmpty()) co_return QList<ChapterContent>{};
  auto walk = QtConcurrent::run([roots] { return scanRoots(roots); });
  co_return co_await walk;
}

QString ContentScannerService::createDemoContent() const {
  const QString folder = QDir(documentsFolder())
                             .filePath(QString::fromLatin1(kRootName) +
                                       QStringLiteral("/Class_8/Science/Chapter3_Force_and_Pressure"));
  QDir().mkpath(folder);
  const auto writeOnce = [&](const QString& name, const QString& text) {
    QFile file(QDir(folder).filePath(name));
    if (file.exists() || !file.open(QIODevice::WriteOnly)) return;
    file.write(text.toUtf8());
  };
  writeOnce(QStringLiteral("transcript.txt"),
            QStringList{
                QStringLiteral("In this chapter, we study Force and Pressure."),
                QStringLiteral("A force is any push or pull that changes the state of motion of an object."),
                QStringLiteral("Pressure is defined as the force per unit area. P = F/A."),
                QStringLiteral("The SI unit of pressure is Pascal (Pa)."),
                QStringLiteral("Examples: hydraulic press, blood pressure, atmospheric pressure.")}
                .join(QLatin1Char('\n')));
  writeOnce(QStringLiteral("summary.txt"),
            QStringList{QStringLiteral("• Force: Push or pull acting on an object"),
                        QStringLiteral("• Types: Contact force, Non-contact force"),
                        QStringLiteral("• Pressure = Force ÷ Area | Unit: Pascal (Pa)"),
                        QStringLiteral("• Atmospheric pressure ≈ 101,325 Pa"),
                        QStringLiteral("• Liquids transmit pressure equally in all directions")}
                .join(QLatin1Char('\n')));
  writeOnce(
      QStringLiteral("questions.json"),
      QStringLiteral(
          R"([{"question":"What is the SI unit of pressure?","options":["Newton","Pascal","Joule","Watt"],"correct_index":1,"type":"mcq"},{"question":"Pressure = Force ÷ ?","options":["Volume","Mass","Area","Length"],"correct_index":2,"type":"mcq"},{"question":"A push or pull is called Force.","options":["True","False"],"correct_index":0,"type":"truefalse"},{"question":"The formula for pressure is P = F / ___.","options":["A","V","M","D"],"correct_index":0,"type":"fillblank"}])"));
  return folder;
}

const kit::Provider<ContentScannerService> contentScannerServiceProvider{
    QStringLiteral("contentScannerServiceProvider"),
    [](kit::Ref&) { return std::make_shared<ContentScannerService>(); }};
