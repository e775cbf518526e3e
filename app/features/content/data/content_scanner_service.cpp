/*
 * Finds the folders that hold lesson content and turns them into chapters. findContentRoots
 * combines the folder picked in the settings with those derived from the documents folder; scan
 * hands these roots to a worker, which walks them and makes each record a chapter through
 * chapterFromRecord. A failed walk travels back as data in the outcome, while a worker that breaks
 * or never runs leads to the same walk inline. Quiz questions that cannot be decoded leave a
 * chapter without questions but do not stop the scan. createDemoContent writes a small sample
 * chapter under the documents folder.
 */
#include "features/content/data/content_scanner_service.h"

#include "core/logging/app_logger.h"
#include "features/content/data/content_tree_walk.h"
#include "features/content/domain/content_file_names.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/json.h"
#include "kit/paths.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUnhandledException>
#include <QtConcurrent>

#include <stdexcept>

namespace {

const QString kScannerTag = QStringLiteral("ContentScanner");
const QString kOverrideKey = QStringLiteral("content_root_override");

QString separatorText() {
  return QString(QDir::separator());
}

// A store that throws and a box that is not open both become null, so callers need a single check.
// The box stays owned by the store.
kit::Box* openSettingsBox() {
  try {
    kit::Box& box = kit::BoxStore::instance().box(QStringLiteral("settings"));
    return box.isOpen() ? &box : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The same folder however it was written: separators made native, case ignored (Windows paths), one
// trailing separator dropped unless that leaves a drive root such as D:\ without it.
QString rootKey(const QString& path) {
  // "D:\Content\" becomes "d:\content", equal to the key of "D:\Content". "D:\" has only three
  // characters and keeps its separator. The key serves for comparison only; the path itself is
  // used as it was written.
  QString key = QDir::toNativeSeparators(path).toLower();
  if (key.size() > 3 && key.endsWith(QDir::separator())) key.chop(1);
  return key;
}

// cleanPath drops a trailing separator first: without that, "D:\School\Class_8\" would give the
// class folder itself instead of "D:\School". A drive root has no parent and gives itself back,
// which findContentRoots checks for.
QString parentFolder(const QString& path) {
  return QDir::toNativeSeparators(
      QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(path))).absolutePath());
}

// Separates an absent value from an empty one: a text that is present but empty stays a value.
std::optional<QString> optionalText(const QVariant& value) {
  return value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The walk and the chapters made of its records, both off the UI thread: thousands of chapters made
// (and their records freed) there would hold it. Each record is let go as it becomes a chapter.
ContentScannerService::WalkOutcome walkOrFailure(const QStringList& roots, const QString& separator) {
  // Exceptions are caught here and returned in the outcome rather than left to the future. That
  // lets scan tell a failed walk, which it passes on to its caller, from a failed worker, which it
  // replaces by walking inline.
  try {
    QVariantList records = content_walk::scanRoots(roots, separator);
    QList<ChapterContent> chapters;
    chapters.reserve(records.size());
    while (!records.isEmpty()) chapters << ContentScannerService::chapterFromRecord(records.takeFirst().toMap());
    return {std::move(chapters), nullptr};
  } catch (...) {
    return {{}, std::current_exception()};
  }
}

// What escaped a worker arrives wrapped; its own text tells more.
QString describeWorkerFailure(std::exception_ptr failure) {
  // An exception pointer can only be inspected by rethrowing it. A wrapper that holds an original
  // is described by that original; anything else falls through to the description of the failure
  // as given.
  try {
    std::rethrow_exception(failure);
  } catch (const QUnhandledException& wrapped) {
    if (wrapped.exception()) return kit::describeException(wrapped.exception());
  } catch (...) {
  }
  return kit::describeException(failure);
}

// The way scan's job starts when the constructor is given no other: on a thread of Qt's global
// pool.
QFuture<ContentScannerService::WalkOutcome> onPoolThread(ContentScannerService::WalkJob job) {
  return QtConcurrent::run(std::move(job));
}

// Candidates from the documents folder: its TESSARO_CONTENT, and the one of a "Documents" folder beside
// it (the documents folder may have been moved elsewhere).
QStringList documentCandidates() {
  const QString documents = kit::documentsFolder();
  if (documents.isEmpty()) {
    AppLogger::error(QStringLiteral("Failed to resolve Windows Documents folder"), kScannerTag);
    return {};
  }
  // With documents in "D:\Docs" the second candidate lies in "D:\Documents". When the folder is
  // already called Documents, both candidates are the same, and findContentRoots drops the repeat.
  const QString rootName = QString::fromLatin1(ContentScannerService::kRootName);
  return {joinContentPath(documents, rootName),
          joinContentPath(joinContentPath(parentFolder(documents), QStringLiteral("Documents")), rootName)};
}

// A file already there under this name, in whatever case, is left untouched, so edits to the demo
// survive another call. QSaveFile puts the file in place only at commit, so a failed write leaves
// no half-written file that later calls would take for a finished one.
void writeDemoFileOnce(const QString& folder, const QString& name, const QByteArray& bytes) {
  if (findEntryIgnoringCase(folder, name)) return;
  QSaveFile file(joinContentPath(folder, name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(
        (QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") + file.errorString())
            .toStdString());
  }
}

}  // namespace

// An empty function selects the pool thread; passing another decides where, and whether, the walk
// runs.
ContentScannerService::ContentScannerService(WorkerStart startWorker)
    : m_startWorker(startWorker ? std::move(startWorker) : WorkerStart(&onPoolThread)) {}

// An unreadable settings box, a value that is not text and an empty text all count as no pick, but
// only the first is logged.
std::optional<QString> ContentScannerService::overrideRoot() const {
  kit::Box* box = openSettingsBox();
  if (!box) {
    AppLogger::error(QStringLiteral("Failed to read the content root override"), kScannerTag);
    return std::nullopt;
  }
  const QVariant value = box->get(kOverrideKey);
  if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) return std::nullopt;
  return value.toString();
}

// An empty path removes the pick instead of storing it. Failures are logged and not thrown, so the
// caller is not told that the choice was lost.
void ContentScannerService::setOverrideRoot(const QString& path) const {
  try {
    kit::Box* box = openSettingsBox();
    if (!box) throw std::runtime_error("the settings box is not open");
    if (path.isEmpty()) {
      box->remove(kOverrideKey);
    } else {
      box->put(kOverrideKey, path);
    }
  } catch (const std::exception& e) {
    AppLogger::error(
        QStringLiteral("Failed to persist content root override: ") + QString::fromUtf8(e.what()),
        kScannerTag);
  }
}

// The order of the result matters, as findContentRoot takes the first entry: the picked folder
// comes first, then the content folder inside it, then its parent. Picking "D:\School\Class_8"
// yields that folder and also "D:\School", if the latter holds class folders. Only existing
// folders are returned, each once, and the list may be empty.
QStringList ContentScannerService::findContentRoots() const {
  const QString rootName = QString::fromLatin1(kRootName);
  const std::optional<QString> picked = overrideRoot();
  QStringList roots;
  QSet<QString> seen;
  const auto addExisting = [&](const QStringList& candidates) {
    for (const QString& candidate : candidates) {
      const QString key = rootKey(candidate);
      if (seen.contains(key) || !QFileInfo(candidate).isDir()) continue;
      seen.insert(key);
      roots << candidate;
    }
  };
  if (!picked) {
    addExisting(documentCandidates());
    return roots;
  }
  QStringList candidates{*picked, joinContentPath(*picked, rootName)};
  // Picking a class folder, or the folder that holds TESSARO_CONTENT's classes, still finds the content.
  const QString parent = parentFolder(*picked);
  // For a drive root the parent is the root itself, so there is nothing further to look at.
  if (rootKey(parent) != rootKey(*picked) && content_walk::hasClassFolders(parent)) candidates << parent;
  addExisting(candidates);
  // The picked drive may be away: the documents folder's content is used meanwhile.
  if (roots.isEmpty()) addExisting(documentCandidates());
  return roots;
}

std::optional<QString> ContentScannerService::findContentRoot() const {
  const QStringList roots = findContentRoots();
  return roots.isEmpty() ? std::nullopt : std::optional<QString>(roots.first());
}

QCoro::Task<QList<ChapterContent>> ContentScannerService::scan() const {
  // The roots are settled before the worker starts, so the job needs only its own copies of
  // strings and reads no settings from another thread.
  const QStringList roots = findContentRoots();
  if (roots.isEmpty()) co_return QList<ChapterContent>{};
  const QString separator = separatorText();

  // Stays empty until a worker has delivered; that alone decides whether the inline walk below
  // runs.
  std::optional<WalkOutcome> outcome;
  try {
    QFuture<WalkOutcome> worker =
        m_startWorker([roots, separator] { return walkOrFailure(roots, separator); });
    {
      // Awaited as a QFuture<void>, which waits for the end without copying the result out. The
      // block lets go of this second handle before the result is taken.
      QFuture<void> finished(worker);
      co_await finished;  // rethrows what escaped the worker
    }
    // A canceled future, or one that finished without a result, has nothing to take; asking it for
    // a result would be an error.
    if (!worker.isCanceled() && worker.resultCount() > 0) {
      // Taken, not copied: a copy would leave the future holding every chapter until the scan ends.
      outcome = worker.takeResult();
    } else {
      AppLogger::error(QStringLiteral("Background scan did not run; scanning inline instead"), kScannerTag);
    }
  } catch (...) {
    AppLogger::error(QStringLiteral("Background scan failed (") +
                         describeWorkerFailure(std::current_exception()) +
                         QStringLiteral("); scanning inline instead"),
                     kScannerTag);
  }
  // Inline, the walk holds the UI thread until it ends; its failure reaches the caller all the same.
  if (!outcome) outcome = walkOrFailure(roots, separator);
  // A walk that failed on the worker has set the outcome, so it is not repeated inline; its
  // exception is thrown here, on the caller's side.
  if (outcome->failure) std::rethrow_exception(outcome->failure);
  co_return std::move(outcome->chapters);
}

// Runs wherever the walk runs, normally on a pool thread, so it must keep to its record and leave
// the UI alone. Missing keys give empty texts and lists, or no value for the optional ones.
ChapterContent ContentScannerService::chapterFromRecord(const QVariantMap& record) {
  ChapterContent chapter;
  chapter.className = record.value(QStringLiteral("className")).toString();
  chapter.subject = record.value(QStringLiteral("subject")).toString();
  chapter.chapterName = record.value(QStringLiteral("chapterName")).toString();
  chapter.chapterPath = record.value(QStringLiteral("chapterPath")).toString();
  chapter.videoParts = record.value(QStringLiteral("videoParts")).toStringList();
  chapter.pdf = optionalText(record.value(QStringLiteral("pdf")));
  chapter.transcript = optionalText(record.value(QStringLiteral("transcript")));
  chapter.summary = optionalText(record.value(QStringLiteral("summary")));
  // The walk's workers decode the questions' JSON; what they could not decode is decoded here.
  const std::optional<QString> questions = optionalText(record.value(QStringLiteral("questions")));
  const QVariant decoded = record.value(QStringLiteral("questionsJson"));
  // The decoded value is used only along with a text that is not empty. An empty text yields no
  // questions and no log entry; a text without a decoded value is decoded here, and logged if that
  // fails as well.
  chapter.questions = decoded.isValid() && questions && !questions->isEmpty()
                          ? questionsOf(decoded)
                          : decodeQuestions(questions);
  return chapter;
}

QList<QuizQuestion> ContentScannerService::decodeQuestions(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  return questionsOf(kit::decodeJson(*text));
}

// All or nothing: if the third of four elements is not an object, the result is empty rather than
// the first two questions. A missing value, a wrong type and an exception from fromJson all end in
// the one catch, so a broken question file costs a chapter its quiz and not the scan.
QList<QuizQuestion> ContentScannerService::questionsOf(const std::optional<QVariant>& json) {
  try {
    if (!json) throw std::invalid_argument("not JSON");
    const QVariant& value = *json;
    if (value.typeId() != QMetaType::QVariantList) throw std::invalid_argument("not an array");
    QList<QuizQuestion> questions;
    for (const QVariant& element : value.toList()) {
      if (element.typeId() != QMetaType::QVariantMap)
        throw std::invalid_argument("an element is not an object");
      questions << QuizQuestion::fromJson(element.toMap());
    }
    return questions;
  } catch (const std::exception&) {
    AppLogger::error(QStringLiteral("Failed to decode quiz questions JSON"), kScannerTag);
    return {};
  }
}

// Can be called again: existing folders are accepted and existing files kept. Throws if a folder
// or file cannot be made.
QString ContentScannerService::createDemoContent() const {
  QString folder = joinContentPath(kit::documentsFolder(), QString::fromLatin1(kRootName));
  for (const char* part : {"Class_8", "Science", "Chapter3_Force_and_Pressure"}) {
    folder = joinContentPath(folder, QString::fromLatin1(part));
  }
  if (!QDir().mkpath(folder)) {
    throw std::runtime_error((QStringLiteral("Cannot create the folder ") + folder).toStdString());
  }
  // The three files as a school's content drive would hold them: UTF-8, lines joined by LF, no final
  // LF; compact JSON with raw UTF-8.
  writeDemoFileOnce(folder, QStringLiteral("transcript.txt"),
                    "In this chapter, we study Force and Pressure.\n"
                    "A force is any push or pull that changes the state of motion of an object.\n"
                    "Pressure is defined as the force per unit area. P = F/A.\n"
                    "The SI unit of pressure is Pascal (Pa).\n"
                    "Examples: hydraulic press, blood pressure, atmospheric pressure.");
  writeDemoFileOnce(folder, QStringLiteral("summary.txt"),
                    "\u2022 Force: Push or pull acting on an object\n"
                    "\u2022 Types: Contact force, Non-contact force\n"
                    "\u2022 Pressure = Force \u00f7 Area | Unit: Pascal (Pa)\n"
                    "\u2022 Atmospheric pressure \u2248 101,325 Pa\n"
                    "\u2022 Liquids transmit pressure equally in all directions");
  writeDemoFileOnce(
      folder, QStringLiteral("questions.json"),
      R"([{"question":"What is the SI unit of pressure?","options":["Newton","Pascal","Joule","Watt"],"correct_index":1,"type":"mcq"},)"
      R"({"question":"Pressure = Force )"
      "\u00f7"
      R"( ?","options":["Volume","Mass","Area","Length"],"correct_index":2,"type":"mcq"},)"
      R"({"question":"A push or pull is called Force.","options":["True","False"],"correct_index":0,"type":"truefalse"},)"
      R"({"question":"The formula for pressure is P = F / ___.","options":["A","V","M","D"],"correct_index":0,"type":"fillblank"}])");
  // The chapter's folder, three levels below the content root, not the root itself.
  return folder;
}

const kit::Provider<ContentScannerService> contentScannerServiceProvider{
    QStringLiteral("contentScannerServiceProvider"),
    [](kit::Ref&) { return std::make_shared<ContentScannerService>(); }};
