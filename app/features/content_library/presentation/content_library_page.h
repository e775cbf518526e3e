#pragma once

#include "features/content_library/domain/library_item.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppBarIconButton;
class ContentLibraryNotifier;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class TextField;

struct ContentLibraryPageOptions {
  // Shown inside another frame (the console): no app bar, back button or drawer of its own.
  bool embedded = false;
  // Without the grid/list toggle and the "Pick File" button.
  bool folderOnly = false;
};

// The file library: the teaching files at hand, searched, starred and opened on the smart board, where
// each plays as a chapter of its own; a chapter package opens in the chapter player.
class ContentLibraryPage : public QWidget {
  Q_OBJECT
 public:
  using Options = ContentLibraryPageOptions;

  explicit ContentLibraryPage(kit::ProviderContainer& container, Options options = {}, QWidget* parent = nullptr);

  // A tap on an item: a chapter package goes to the chapter player when the user's role may open it;
  // anything else (and a package for other roles) opens on the smart board.
  void open(const LibraryItem& item);
  // The chapter package entry: records the package as recent and, while it exists, pushes
  // "/chapter_player" with chapterPlayerExtra. False when the package is gone.
  bool openChapterPackage(const LibraryItem& item);
  // {"pkg": the package, "pdf": chapterPackagePdf}.
  static QVariantMap chapterPlayerExtra(const QString& packagePath);
  // The PDF beside a package: the one named as the package (without extensions, any case), else the
  // folder's only PDF, else the empty text.
  static QString chapterPackagePdf(const QString& packagePath);

  // What is shown, for whoever looks at the screen.
  const Options& options() const { return m_options; }
  TextField* searchField() const { return m_search; }
  AppBarIconButton* viewToggle() const { return m_toggle; }
  QWidget* pickFileButton() const { return m_pickFile; }
  QWidget* pickFolderButton() const { return m_pickFolder; }
  QProgressBar* loadingBar() const { return m_loading; }
  // One per shown item, in order (cards in grid view, rows in list view).
  QList<QWidget*> itemViews() const { return m_itemViews; }
  QList<LibraryItem> shownItems() const { return m_shown; }
  bool showsEmptyText() const { return m_empty; }

 private:
  void _rebuild();
  QWidget* _itemView(const LibraryItem& item, int index, bool grid);
  void _goToSmartBoard();

  kit::ProviderContainer& m_container;
  ContentLibraryNotifier& m_library;
  Options m_options;
  TextField* m_search = nullptr;
  AppBarIconButton* m_toggle = nullptr;
  QWidget* m_pickFile = nullptr;
  QWidget* m_pickFolder = nullptr;
  QProgressBar* m_loading = nullptr;
  QScrollArea* m_scroll = nullptr;
  QList<QWidget*> m_itemViews;
  QList<LibraryItem> m_shown;
  bool m_empty = false;
  std::optional<LibraryViewMode> m_builtMode;
};
