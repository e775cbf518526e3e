/*
 * Turns a file path into a library item and filters the items by the search text. The kind is
 * decided once from the extension in libraryItemFromPath; the label, the icon and the search then
 * work from that stored type.
 */
#include "features/content_library/domain/library_item.h"

#include <QDir>

QString libraryTypeLabel(LibraryItemType type) {
  switch (type) {
    case LibraryItemType::video:
      return QStringLiteral("Video");
    case LibraryItemType::pdf:
      return QStringLiteral("PDF");
    case LibraryItemType::audio:
      return QStringLiteral("Audio");
    case LibraryItemType::image:
      return QStringLiteral("Image");
    case LibraryItemType::document:
      return QStringLiteral("Document");
    case LibraryItemType::other:
      // Leaves the switch for the fallback below, which also serves a value outside the
      // enumeration.
      break;
  }
  return QStringLiteral("File");
}

AppIcon libraryTypeIcon(LibraryItemType type) {
  switch (type) {
    case LibraryItemType::video:
      return AppIcons::playArrow;
    case LibraryItemType::pdf:
      return AppIcons::pictureAsPdf;
    case LibraryItemType::audio:
      return AppIcons::audioTrack;
    case LibraryItemType::image:
      return AppIcons::image;
    case LibraryItemType::document:
      return AppIcons::document;
    case LibraryItemType::other:
      break;
  }
  return AppIcons::insertDriveFile;
}

bool LibraryItem::isChapterPackage() const {
  return path.endsWith(QStringLiteral(".chapterpkg"), Qt::CaseInsensitive);
}

LibraryItem libraryItemFromPath(const QString& path) {
  LibraryItem item;
  item.path = path;
  // The later of the two separators ends the folder part. Without one both searches give -1, and
  // mid(0) keeps the whole path as the name.
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator()));
  item.name = path.mid(slash + 1);
  // Searched in the whole path: for "/media/v1.2/notes" the text after the dot is "2/notes", which
  // matches no list, so the type stays other.
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toLower();
  static const QStringList videos{"mp4", "mkv", "avi", "mov"};
  static const QStringList audios{"mp3", "wav"};
  static const QStringList images{"jpg", "jpeg", "png"};
  static const QStringList documents{"ppt", "pptx", "doc", "docx"};
  if (videos.contains(ext)) {
    item.type = LibraryItemType::video;
  } else if (ext == QLatin1String("pdf")) {
    item.type = LibraryItemType::pdf;
  } else if (audios.contains(ext)) {
    item.type = LibraryItemType::audio;
  } else if (images.contains(ext)) {
    item.type = LibraryItemType::image;
  } else if (documents.contains(ext)) {
    item.type = LibraryItemType::document;
  }
  return item;
}

QList<LibraryItem> LibraryState::filteredItems() const {
  if (searchQuery.isEmpty()) return items;
  const QString query = searchQuery.toLower();
  QList<LibraryItem> shown;
  for (const LibraryItem& item : items) {
    // The label counts as well as the name, so "vid" finds "Force.mp4" through its label "Video".
    if (item.name.toLower().contains(query) || libraryTypeLabel(item.type).toLower().contains(query))
      shown.append(item);
  }
  return shown;
}
