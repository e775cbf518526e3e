#pragma once

#include "core/l10n/bi_text.h"
#include "features/content/domain/chapter_content.h"
#include "shared/widgets/chapter_register_grid.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AutoPeriodEngine;
class ChoiceChip;
class QVBoxLayout;

// The class register's body: the content folder, a class and a subject picker, and the chosen
// subject's chapters in teaching order in two grids, those with an e-book and those with videos. A
// tile opens its chapter in "/register_video_play" with its grid's chapters as neighbours.
class VideoRegisterTab : public QWidget {
  Q_OBJECT
 public:
  explicit VideoRegisterTab(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // One tile of a register: the chapter number (without leading zeros; "•" without digits), the name
  // with blanks for "_", taught by the engine, the multi-part mark for more than one video.
  static ChapterRegisterEntry entryFor(const ChapterContent& chapter, const AutoPeriodEngine& engine);

  std::optional<QString> classChoice() const { return m_class; }
  std::optional<QString> subjectChoice() const { return m_subject; }
  QList<ChapterContent> ebookChapters() const { return m_ebook; }
  QList<ChapterContent> videoChapters() const { return m_video; }
  // What is shown now; empty or null when it is not.
  bool showsNoContent() const { return m_noContent; }
  QList<ChoiceChip*> classChips() const { return m_classChips; }
  QList<ChoiceChip*> subjectChips() const { return m_subjectChips; }
  ChapterRegisterGrid* ebookGrid() const { return m_ebookGrid; }
  ChapterRegisterGrid* videoGrid() const { return m_videoGrid; }
  QString pathText() const { return m_pathText; }

  // The folder change: the content folder picker; with a folder chosen the register starts again at
  // the first class and subject of the new content.
  QCoro::Task<> changeFolder();
  // A tap on the tile at `index` of a grid: the e-book grid prefers the PDF, the video grid the video.
  void open(const QList<ChapterContent>& grid, int index, bool preferPdf);

 private:
  void _rebuild();
  QWidget* _noContentView();
  QWidget* _folderBar();
  QWidget* _sectionHeader(const BiText& title, AppIcon icon);
  static QCoro::Task<> _changeFolder(QPointer<VideoRegisterTab> tab);

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_layout = nullptr;
  QPointer<QWidget> m_content;
  std::optional<QString> m_class;
  std::optional<QString> m_subject;
  QList<ChapterContent> m_ebook;
  QList<ChapterContent> m_video;
  bool m_noContent = false;
  QList<ChoiceChip*> m_classChips;
  QList<ChoiceChip*> m_subjectChips;
  ChapterRegisterGrid* m_ebookGrid = nullptr;
  ChapterRegisterGrid* m_videoGrid = nullptr;
  QString m_pathText;
};
