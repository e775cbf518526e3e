/*
 * Builds one list of teaching files from the scanned chapters and the user's picks, and hands an
 * opened file on to the smart board. The constructor fills the state from the settings box and the
 * scan; later changes go through update(), and favourites and recents are also written back to the
 * box. The two pickers are coroutines that wait for a dialog, and for a folder also for a worker
 * thread, so they check an alive token after each wait before touching members. Opening a file
 * records its path first and then sets up the chapter, the flow and the start position.
 */
#include "features/content_library/presentation/providers/content_library_notifier.h"

#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "engine/plugins/file_selector.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/smart_board/session/video_position_providers.h"
#include "kit/async.h"
#include "kit/box_store.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>

#include <exception>

namespace {

const QString kLibraryTag = QStringLiteral("ContentLibraryNotifier");

// Null when the box cannot be had; callers then load nothing, and changes last for this run only.
kit::Box* librarySettingsBox() {
  try {
    return &kit::BoxStore::instance().box(QStringLiteral("settings"));
  } catch (const std::exception&) {
    return nullptr;
  }
}

void storeLibraryList(const char* key, const QStringList& paths) {
  kit::Box* box = librarySettingsBox();
  if (!box) return;
  try {
    box->put(QString::fromLatin1(key), paths);
  } catch (const std::exception& e) {
    // Not reported to the teacher: the list stays right for this run.
    AppLogger::warning(QStringLiteral("Library list not stored (") + QString::fromLatin1(key) +
                           QStringLiteral("): ") + QString::fromUtf8(e.what()),
                       kLibraryTag);
  }
}

QString chapterWithBlanks(QString name) {
  return name.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Depth first below `folder`; false as soon as a folder cannot be listed.
bool collectFiles(const QString& folder, QStringList& files) {
  QDir dir(folder);
  // A failure passes up through the levels at once. `files` may then hold a partial list, which
  // listFolder() drops.
  if (!dir.isReadable()) return false;
  // Folders and files are sorted together, ignoring case: with a.pdf, a folder B and c.mp4 the
  // result is a.pdf, the files in B, then c.mp4.
  const QFileInfoList entries = dir.entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    // Without this a link to a parent folder could recurse without end, and files outside the
    // picked folder could get into the list.
    if (entry.isSymLink() || entry.isShortcut() || entry.isJunction()) continue;
    if (entry.isDir()) {
      if (!collectFiles(entry.filePath(), files)) return false;
    } else if (entry.isFile()) {
      files.append(entry.filePath());
    }
  }
  return true;
}

}  // namespace

const QStringList& ContentLibraryNotifier::pickExtensions() {
  static const QStringList extensions{"mp4", "mkv", "avi", "mov", "pdf", "ppt",  "pptx",      "doc",
                                      "docx", "jpg", "jpeg", "png", "mp3", "wav", "chapterpkg"};
  return extensions;
}

ContentLibraryNotifier::ContentLibraryNotifier(ContentLibraryLinks links) : m_links(links) {
  _loadMeta();
  _loadFromScan();
}

// Both lists are read before update(), so a throw while reading leaves both at their defaults
// instead of setting just one.
void ContentLibraryNotifier::_loadMeta() {
  kit::Box* box = librarySettingsBox();
  if (!box) return;
  try {
    const QStringList favorites = box->get(QString::fromLatin1(kFavoritesKey)).toStringList();
    const QStringList recent = box->get(QString::fromLatin1(kRecentKey)).toStringList();
    update([&](LibraryState& s) {
      s.favorites = favorites;
      s.favorites.removeDuplicates();
      s.recentPaths = recent;
    });
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Library lists unreadable: ") + QString::fromUtf8(e.what()), kLibraryTag);
  }
}

// Replaces the whole list, so it has to run before anything is prepended. A chapter with several
// video parts is represented by its first part.
void ContentLibraryNotifier::_loadFromScan() {
  if (!m_links.scan) return;
  QList<LibraryItem> items;
  for (const ChapterContent& chapter : m_links.scan->state().chapters) {
    const QString name = chapterWithBlanks(chapter.chapterName);
    // The suffixes name the kind, whatever the files' real extensions are.
    if (chapter.hasVideo())
      items.append({chapter.videoParts.first(), name + QStringLiteral(" — video.mp4"), LibraryItemType::video});
    if (chapter.pdf) items.append({*chapter.pdf, name + QStringLiteral(" — notes.pdf"), LibraryItemType::pdf});
  }
  update([&](LibraryState& s) { s.items = std::move(items); });
}

void ContentLibraryNotifier::_setLoading(bool loading) {
  update([loading](LibraryState& s) { s.isLoading = loading; });
}

// Existing entries stay, so a file picked twice is listed twice. An empty pick returns early and
// causes no state change.
void ContentLibraryNotifier::_prepend(const QList<LibraryItem>& items) {
  if (items.isEmpty()) return;
  update([&](LibraryState& s) { s.items = items + s.items; });
}

// A path that is no folder gives an empty list, a folder that cannot be listed whole gives
// nullopt; pickFolder() warns about the second only.
std::optional<QStringList> ContentLibraryNotifier::listFolder(const QString& folder) {
  if (!QFileInfo(folder).isDir()) return QStringList();
  QStringList files;
  if (!collectFiles(folder, files)) return std::nullopt;
  return files;
}

QCoro::Task<> ContentLibraryNotifier::pickFolder() {
  // Taken before the first wait: the notifier may be destroyed while the dialog is open, and the
  // token tells the resumed coroutine so.
  const kit::Alive alive = m_tasks.alive();
  _setLoading(true);
  engine::FileSelector* picker = m_links.plugins ? m_links.plugins->find<engine::FileSelector>() : nullptr;
  std::optional<QString> folder;
  if (picker) {
    // Bridges the dialog's callback to co_await: the callback holds a copy of the future, and
    // completing it resumes this coroutine. Until the callback is called, isLoading stays true.
    kit::Future<std::optional<QString>> answer;
    picker->selectDirectory(QString(), QString(),
                            [answer](std::optional<QString> picked) mutable { answer.complete(std::move(picked)); });
    folder = co_await answer;
  } else {
    AppLogger::warning(QStringLiteral("No folder picker is available"), kLibraryTag);
  }
  if (!alive) co_return;
  if (folder && !folder->isEmpty()) {
    const QString root = *folder;
    // Walking a deep tree could freeze the interface, so it runs on a pool thread. The lambda has
    // its own copy of the path and calls a static method, so the worker touches no member.
    QFuture<std::optional<QStringList>> listing = QtConcurrent::run([root] { return listFolder(root); });
    const std::optional<QStringList> files = co_await listing;
    if (!alive) co_return;
    if (!files) {
      AppLogger::warning(QStringLiteral("Folder not added, a part of it cannot be listed: ") + root, kLibraryTag);
    } else {
      QList<LibraryItem> items;
      for (const QString& path : *files) items.append(libraryItemFromPath(path));
      _prepend(items);
    }
  }
  _setLoading(false);
}

QCoro::Task<> ContentLibraryNotifier::pickFiles() {
  const kit::Alive alive = m_tasks.alive();
  _setLoading(true);
  engine::FileSelector* picker = m_links.plugins ? m_links.plugins->find<engine::FileSelector>() : nullptr;
  QStringList paths;
  if (picker) {
    engine::OpenFileOptions options;
    options.filters.append(engine::FileTypeFilter{QStringLiteral("Teaching files"), pickExtensions()});
    kit::Future<QStringList> answer;
    picker->openFiles(options, [answer](QStringList picked) mutable { answer.complete(std::move(picked)); });
    paths = co_await answer;
  } else {
    AppLogger::warning(QStringLiteral("No file picker is available"), kLibraryTag);
  }
  if (!alive) co_return;
  QList<LibraryItem> items;
  for (const QString& path : paths) {
    if (!path.isEmpty()) items.append(libraryItemFromPath(path));
  }
  _prepend(items);
  _setLoading(false);
}

void ContentLibraryNotifier::startPickFolder() {
  m_tasks.spawn(pickFolder(), kLibraryTag);
}

void ContentLibraryNotifier::startPickFiles() {
  m_tasks.spawn(pickFiles(), kLibraryTag);
}

void ContentLibraryNotifier::setSearch(const QString& query) {
  update([&](LibraryState& s) { s.searchQuery = query; });
}

void ContentLibraryNotifier::setViewMode(LibraryViewMode mode) {
  update([mode](LibraryState& s) { s.viewMode = mode; });
}

// The state is updated before the list is stored, so the screen follows even when storing fails.
// The path is the key: two items with the same path are starred together.
void ContentLibraryNotifier::toggleFavorite(const LibraryItem& item) {
  QStringList favorites = state().favorites;
  if (favorites.contains(item.path)) {
    favorites.removeAll(item.path);
  } else {
    favorites.append(item.path);
  }
  update([&](LibraryState& s) { s.favorites = favorites; });
  storeLibraryList(kFavoritesKey, favorites);
}

// An earlier entry of the path is left out: a, b, c with c reopened gives c, a, b. With 20 entries
// a new path makes 21, and the last one is cut.
void ContentLibraryNotifier::addRecent(const QString& path) {
  QStringList recent{path};
  for (const QString& earlier : state().recentPaths) {
    if (earlier != path) recent.append(earlier);
  }
  if (recent.size() > LibraryState::kMaxRecent) recent = recent.mid(0, LibraryState::kMaxRecent);
  update([&](LibraryState& s) { s.recentPaths = recent; });
  storeLibraryList(kRecentKey, recent);
}

ChapterContent ContentLibraryNotifier::chapterFor(const LibraryItem& item) {
  QString name = item.name;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // Only the last suffix goes: "optics.v2.mp4" gives "optics.v2". A dot at the very end has
  // nothing after it and stays.
  if (dot >= 0 && dot < name.size() - 1) name.truncate(dot);
  ChapterContent chapter{QStringLiteral("Manual"), QStringLiteral("Library"), name, QFileInfo(item.path).path(),
                         item.type == LibraryItemType::video ? QStringList{item.path} : QStringList{}};
  if (item.type == LibraryItemType::pdf) chapter.pdf = item.path;
  return chapter;
}

// The recent list is written before the existence check, so a file that has gone still moves to
// its front.
bool ContentLibraryNotifier::openOnSmartBoard(const LibraryItem& item) {
  addRecent(item.path);
  if (!QFileInfo::exists(item.path)) {
    AppLogger::info(QStringLiteral("Library file is gone, nothing opened: ") + item.path, kLibraryTag);
    return false;
  }
  // Left alone, the flow and start position of the chapter opened before would carry over to this
  // one. Absent links are skipped and the result is still true.
  if (m_links.selected) m_links.selected->select(chapterFor(item));
  if (m_links.flow) m_links.flow->reset();
  if (m_links.videoStart) m_links.videoStart->setState(0);
  return true;
}

const kit::Provider<ContentLibraryNotifier> contentLibraryProvider{
    QStringLiteral("contentLibraryProvider"), [](kit::Ref& ref) {
      return std::make_shared<ContentLibraryNotifier>(ContentLibraryLinks{
          .scan = &ref.read(contentScanProvider),
          .selected = &ref.read(selectedChapterProvider),
          .flow = &ref.read(learningFlowProvider),
          .videoStart = &ref.read(videoInitialPositionProvider),
          .plugins = &ref.read(appPluginsProvider),
      });
    }};
