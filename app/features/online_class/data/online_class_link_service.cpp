/*
 * Keeps the video links in the settings box and mirrors them to a JSON file in a content folder.
 * An edit changes the box first and then queues an export of the whole set; an import only fills
 * gaps in the box. The export queue and the import marker are shared by all instances, so separate
 * instances cannot overlap their writes. File reads and writes run on worker threads, while the
 * box is used only outside them.
 */
#include "features/online_class/data/online_class_link_service.h"

#include "core/logging/app_logger.h"
#include "features/content/data/content_scanner_service.h"
#include "features/content/domain/content_file_names.h"
#include "kit/async.h"
#include "features/online_class/data/settings_box.h"
#include "kit/json.h"

#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QMetaType>
#include <QSaveFile>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

namespace {

const QString kLinkTag = QStringLiteral("OnlineClassLink");

bool& importMarker() {
  static bool started = false;
  return started;
}

// The turn of the last export started in this run: each export waits for the one before it.
kit::Future<kit::Unit>& lastExport() {
  // Begins completed, so the first export of a run has nothing to wait for.
  static kit::Future<kit::Unit> last = [] {
    kit::Future<kit::Unit> done;
    done.complete({});
    return done;
  }();
  return last;
}

std::optional<QString> resolveLinksFile(const OnlineClassLinkService::RootsSource& roots) {
  try {
    const QStringList found = roots();
    if (found.isEmpty()) return std::nullopt;
    const QString name = QString::fromLatin1(OnlineClassLinkService::kFileName);
    for (const QString& root : found) {
      // Content drives come from Windows, where the name matches in any case.
      if (const std::optional<QString> existing = findEntryIgnoringCase(root, name)) return existing;
    }
    // No root holds the file yet, so this path may name a missing file: an export creates it
    // there, an import finds nothing and stops.
    return joinContentPath(found.first(), name);
  } catch (...) {
    AppLogger::error(QStringLiteral("Failed to resolve online-class-links file path"), kLinkTag,
                     kit::describeException(std::current_exception()));
    return std::nullopt;
  }
}

QList<OnlineClassLink> storedLinks() {
  QList<OnlineClassLink> links;
  try {
    const kit::Box* box = online_class::settingsBoxIfOpen();
    if (!box) return links;
    const QString prefix = QString::fromLatin1(OnlineClassLinkService::kPrefix);
    for (const QString& key : box->keys()) {
      if (!key.startsWith(prefix)) continue;
      const QString rest = key.mid(prefix.size());
      // The chapter id may itself hold "::p": only the last one splits.
      const qsizetype split = rest.lastIndexOf(QLatin1String("::p"));
      if (split < 0) continue;
      bool ok = false;
      // The 3 skips "::p" itself: "10/Math/Ch 1::p12" gives part 12. A tail that is not a number
      // counts as part 1.
      const int part = rest.mid(split + 3).toInt(&ok);
      const QString url = box->get(key).toString();
      if (url.isEmpty()) continue;
      links.append({rest.left(split), ok ? part : 1, url});
    }
  } catch (const std::exception&) {
    return {};
  }
  // Parts compare as numbers, so part 2 comes before part 10, which the order of the keys as text
  // would reverse.
  std::stable_sort(links.begin(), links.end(), [](const OnlineClassLink& a, const OnlineClassLink& b) {
    return a.chapterId != b.chapterId ? a.chapterId < b.chapterId : a.part < b.part;
  });
  return links;
}

// Empty on success, else why the file could not be written.
QString writeWhole(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so each early
  // return leaves the previous link file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes) != bytes.size()) return file.errorString();
  if (!file.commit()) return file.errorString();
  return {};
}

// Tells a missing file (exists false, no error) from one that is there but could not be read
// (exists true, error set); the import passes over the first in silence and logs the second.
struct FileRead {
  bool exists = false;
  QByteArray bytes;
  QString error;
};

FileRead readWhole(const QString& path) {
  FileRead read;
  QFile file(path);
  read.exists = file.exists();
  if (!read.exists) return read;
  if (!file.open(QIODevice::ReadOnly)) {
    read.error = file.errorString();
    return read;
  }
  read.bytes = file.readAll();
  // readAll() returns what it got even when reading broke off, so only the error state shows that
  // the bytes are incomplete.
  if (file.error() != QFileDevice::NoError) read.error = file.errorString();
  return read;
}

QCoro::Task<> nothingToDo() {
  co_return;
}

OnlineClassLinkService::RootsSource defaultLinkRoots() {
  return [] { return ContentScannerService().findContentRoots(); };
}

// The roots come by value because the coroutine goes on after its caller has returned.
QCoro::Task<> exportLinks(OnlineClassLinkService::RootsSource roots) {
  // Takes the previous turn and leaves its own in its place before the first wait. With exports A,
  // B and C started in a row, B waits for A and C for B; publishing the turn after the wait would
  // let B and C both wait for A and then write at the same time.
  kit::Future<kit::Unit> before = lastExport();
  kit::Future<kit::Unit> mine;
  lastExport() = mine;
  co_await before;
  try {
    const std::optional<QString> path = resolveLinksFile(roots);
    // Without the box the set is unknown: an empty file would wipe the mirror.
    if (path && online_class::settingsBoxIfOpen()) {
      kit::OrderedJson members = kit::OrderedJson::object();
      for (const OnlineClassLink& link : storedLinks()) {
        // The file's member names leave out the box prefix: the entry "onlineLink::10/Math/Ch
        // 1::p2" is written as "10/Math/Ch 1::p2", and the import puts the prefix back.
        members[(link.chapterId + QStringLiteral("::p") + QString::number(link.part)).toStdString()] =
            link.url.toStdString();
      }
      const QByteArray bytes = kit::compactJson(members);
      const QString target = *path;
      // The path and the finished bytes are handed over as copies, so the worker thread never
      // touches the box.
      QFuture<QString> writing = QtConcurrent::run(writeWhole, target, bytes);
      const QString error = co_await writing;
      if (!error.isEmpty()) {
        AppLogger::error(QStringLiteral("Failed to export online class links to folder"), kLinkTag,
                         target + QStringLiteral(": ") + error);
      }
    }
  } catch (...) {
    AppLogger::error(QStringLiteral("Failed to export online class links to folder"), kLinkTag,
                     kit::describeException(std::current_exception()));
  }
  // Reached after a failure or a skipped write too, since the handler above swallows every
  // exception. A turn left incomplete would hold up each later export of this run.
  mine.complete({});
}

QCoro::Task<> importLinks(OnlineClassLinkService::RootsSource roots) {
  try {
    const std::optional<QString> path = resolveLinksFile(roots);
    if (!path) co_return;
    const QString source = *path;
    QFuture<FileRead> reading = QtConcurrent::run(readWhole, source);
    const FileRead read = co_await reading;
    if (!read.exists) co_return;
    if (!read.error.isEmpty())
      throw std::runtime_error((source + QStringLiteral(": ") + read.error).toStdString());
    const std::optional<kit::OrderedJson> json = kit::parseJson(read.bytes);
    // Thrown only to reach the handler below, which logs every failure of the import in one place.
    if (!json) throw std::runtime_error((source + QStringLiteral(" is not JSON")).toStdString());
    if (!json->is_object()) {
      AppLogger::warning(source + QStringLiteral(" holds no JSON object; no link imported"), kLinkTag);
      co_return;
    }
    // Looked up after the file was read, because the box may have been closed during that wait.
    kit::Box* box = online_class::settingsBoxIfOpen();
    if (!box) co_return;
    const QString prefix = QString::fromLatin1(OnlineClassLinkService::kPrefix);
    QVariantMap added;
    for (auto it = json->begin(); it != json->end(); ++it) {
      if (!it.value().is_string()) continue;
      const QString key = prefix + QString::fromStdString(it.key());
      const QString link = QString::fromStdString(it.value().get<std::string>()).trimmed();
      // An entry already in the box wins over the file's, so an old mirror cannot undo a newer
      // edit. Blank links and members that are not text add nothing.
      if (link.isEmpty() || box->contains(key) || added.contains(key)) continue;
      added.insert(key, link);
    }
    // One write for the whole file: a few hundred durable writes would hold the start.
    if (!added.isEmpty()) box->putAll(added);
    AppLogger::info(QStringLiteral("Imported %1 online class link(s) from ").arg(added.size()) + source,
                    kLinkTag);
  } catch (...) {
    AppLogger::error(QStringLiteral("Failed to import online class links from folder"), kLinkTag,
                     kit::describeException(std::current_exception()));
  }
}

}  // namespace

OnlineClassLinkService::OnlineClassLinkService(RootsSource roots) : m_roots(std::move(roots)) {
  if (!m_roots) m_roots = defaultLinkRoots();
}

QString OnlineClassLinkService::_key(const QString& chapterId, int part) {
  return QString::fromLatin1(kPrefix) + chapterId + QStringLiteral("::p") + QString::number(part);
}

std::optional<QString> OnlineClassLinkService::getLink(const QString& chapterId, int part) const {
  const kit::Box* box = online_class::settingsBoxIfOpen();
  if (!box) return std::nullopt;
  // The type is tested before the conversion, because toString() would also turn a stored number
  // into text.
  const QVariant value = box->get(_key(chapterId, part));
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  const QString link = value.toString().trimmed();
  return link.isEmpty() ? std::nullopt : std::optional<QString>(link);
}

QStringList OnlineClassLinkService::linksForChapter(const QString& chapterId) const {
  QStringList links;
  // Asks for each part by its key instead of scanning the box; a link stored under a part above
  // kMaxPart is therefore listed by all() but not here.
  for (int part = 1; part <= kMaxPart; ++part) {
    if (const std::optional<QString> link = getLink(chapterId, part)) links << *link;
  }
  return links;
}

void OnlineClassLinkService::setLink(const QString& chapterId, int part, const QString& link) {
  kit::Box* box = online_class::settingsBoxIfOpen();
  if (!box) return;
  const QString trimmed = link.trimmed();
  try {
    if (trimmed.isEmpty()) {
      box->remove(_key(chapterId, part));
    } else {
      box->put(_key(chapterId, part), trimmed);
    }
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Failed to save online class link"), kLinkTag,
                     QString::fromUtf8(e.what()));
    // The set did not change, so no export is started. The caller gets no sign of the failure
    // beyond the log.
    return;
  }
  _startExport();
}

void OnlineClassLinkService::delete_(const QString& chapterId, int part) {
  kit::Box* box = online_class::settingsBoxIfOpen();
  if (!box) return;
  try {
    // Removes the entry directly, with the same effect as setLink() with a blank link.
    box->remove(_key(chapterId, part));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Failed to delete online class link"), kLinkTag,
                     QString::fromUtf8(e.what()));
    return;
  }
  _startExport();
}

QList<OnlineClassLink> OnlineClassLinkService::all() const {
  return storedLinks();
}

std::optional<QString> OnlineClassLinkService::linksFile() const {
  return resolveLinksFile(m_roots);
}

QCoro::Task<> OnlineClassLinkService::exportToFolder() const {
  return exportLinks(m_roots);
}

namespace {

// The import works on its own copy of the roots: it needs no instance once started.
QCoro::Task<> importLinksOnce(OnlineClassLinkService::RootsSource roots) {
  // The marker is tested and set in the call itself, before any file is read, so a second call
  // made while the first still waits for its file gets a finished task.
  if (importMarker()) return nothingToDo();
  importMarker() = true;
  return importLinks(std::move(roots));
}

}  // namespace

QCoro::Task<> OnlineClassLinkService::importFromFolderIfNeeded() const {
  return importLinksOnce(m_roots);
}

void OnlineClassLinkService::resetImportMarkerForTests() {
  importMarker() = false;
}

void OnlineClassLinkService::_startExport() {
  // Passes a copy of the roots and returns at once; a burst of edits queues one export for each,
  // and the last one writes the final set.
  m_tasks.spawn(exportLinks(m_roots), QStringLiteral("OnlineClassLinkService"));
}

const kit::Provider<OnlineClassLinkService> onlineClassLinkServiceProvider{
    QStringLiteral("onlineClassLinkServiceProvider"),
    [](kit::Ref&) { return std::make_shared<OnlineClassLinkService>(); }};

void startOnlineClassLinkImport() {
  // Shares the marker with importFromFolderIfNeeded(), so whichever is called first does the
  // import, and this one looks only in the default roots.
  kit::detached(importLinksOnce(defaultLinkRoots()), kLinkTag);
}
