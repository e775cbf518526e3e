#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/content_library/domain/library_item.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class AppPlugins;
class ContentScanNotifier;
class LearningFlowNotifier;
class SelectedChapterNotifier;

// The services the library hands an opened file to; any may be missing in a test.
struct ContentLibraryLinks {
  ContentScanNotifier* scan = nullptr;
  SelectedChapterNotifier* selected = nullptr;
  LearningFlowNotifier* flow = nullptr;
  kit::Notifier<qint64>* videoStart = nullptr;
  const AppPlugins* plugins = nullptr;
};

// The file library: the scanned chapters' videos and PDFs plus the files and folders the teacher adds
// during the run, with favourites and recently opened files kept in the "settings" box.
class ContentLibraryNotifier : public kit::Notifier<LibraryState> {
 public:
  static constexpr const char* kFavoritesKey = "library_favorites";
  static constexpr const char* kRecentKey = "library_recent";
  // What the file picker offers.
  static const QStringList& pickExtensions();

  explicit ContentLibraryNotifier(ContentLibraryLinks links = {});

  // The folder picker; a picked folder's files, listed to any depth without following links, go in
  // front of the items. Nothing of a folder that cannot be listed whole is added.
  QCoro::Task<> pickFolder();
  // The file picker for several files; they go in front of the items in the picker's order.
  QCoro::Task<> pickFiles();
  // The two pickers, not awaited: the notifier owns the run.
  void startPickFolder();
  void startPickFiles();
  void setSearch(const QString& query);
  void setViewMode(LibraryViewMode mode);
  void toggleFavorite(const LibraryItem& item);
  // Moves `path` to the front of the recent files (at most 20) and stores them.
  void addRecent(const QString& path);
  // Records the file as recent and, while it exists, makes it the selected chapter ("Manual" /
  // "Library" / its name without extension) with the learning flow reset and the next video starting
  // at 0 s. False when the file is gone (nothing selected).
  bool openOnSmartBoard(const LibraryItem& item);

  // The one-file chapter an item stands for.
  static ChapterContent chapterFor(const LibraryItem& item);
  // Every file below `folder`, depth first in name order, links neither listed nor followed; none when
  // some folder of it cannot be listed.
  static std::optional<QStringList> listFolder(const QString& folder);

 private:
  void _loadMeta();
  void _loadFromScan();
  void _setLoading(bool loading);
  void _prepend(const QList<LibraryItem>& items);

  ContentLibraryLinks m_links;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<ContentLibraryNotifier> contentLibraryProvider;
