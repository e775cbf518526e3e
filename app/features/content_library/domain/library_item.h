#pragma once

#include "core/theme/app_icon.h"

#include <QList>
#include <QString>
#include <QStringList>

// What kind of teaching file an item is, by its extension.
enum class LibraryItemType { video, pdf, audio, image, document, other };

enum class LibraryViewMode { grid, list };

// The label shown for a type ("Video", "PDF", ..., "File"); the same in both languages.
QString libraryTypeLabel(LibraryItemType type);
AppIcon libraryTypeIcon(LibraryItemType type);

// One file of the library: its full path, the name shown and its kind.
struct LibraryItem {
  QString path{};
  QString name{};
  LibraryItemType type = LibraryItemType::other;

  bool operator==(const LibraryItem&) const = default;
  // A chapter package (".chapterpkg" in any case); its type stays other.
  bool isChapterPackage() const;
};

// An item for a file: the type by the text after the path's last "." (lower-cased), the name after its
// last separator, the path kept whole.
LibraryItem libraryItemFromPath(const QString& path);

struct LibraryState {
  QList<LibraryItem> items{};
  LibraryViewMode viewMode = LibraryViewMode::grid;
  QString searchQuery{};
  QStringList favorites{};    // a set of paths, in the order they were starred
  QStringList recentPaths{};  // newest first, at most kMaxRecent

  bool isLoading = false;

  static constexpr int kMaxRecent = 20;

  // Every item without a query; else, in order, those whose name or type label contains the query
  // (both lower-cased; the query is not trimmed).
  QList<LibraryItem> filteredItems() const;
  bool isFavorite(const QString& path) const { return favorites.contains(path); }
};
