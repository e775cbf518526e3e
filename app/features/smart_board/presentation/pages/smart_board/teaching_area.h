#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/smart_board/domain/teaching_case.h"
#include "features/smart_board/presentation/pages/smart_board/lesson_mode_switch.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class ChapterHeader;
class EbookAiTeachWidget;
class NoContentScreen;
class QVBoxLayout;

// The board's main pane: from the scan, the selected chapter, the learning flow, the content kind and
// the saved online links it decides what the class sees (the no-content screen, the learning flow's
// quiz or notes, or the chapter header over the player of the chosen mode), and takes again that
// decision on every change of them. It wires the players' requests to the chapter selection, the
// learning flow, the chapter progress and the lesson-mode switch.
class TeachingArea : public QWidget {
  Q_OBJECT
 public:
  explicit TeachingArea(kit::ProviderContainer& container, QWidget* parent = nullptr);

  TeachingCase teachingCase() const { return m_case; }
  // Null in the cases without them.
  ChapterHeader* header() const { return m_header; }
  NoContentScreen* noContentScreen() const { return m_noContent; }
  // Where the player of the case goes (the offline, online or e-book player).
  QWidget* playerSlot() const { return m_player; }
  // The e-book view of the e-book case; null in the other cases.
  EbookAiTeachWidget* ebookView() const;

  // What the players ask for.
  EbookNeighbours ebookNeighbours() const;
  void selectEbookNeighbour(int step);
  void selectOnlineNeighbour(int step);
  void nextChapter();
  void previousChapter();
  void videoEnded();
  // Offered only with a chapter selected: marks it taught and says so.
  bool canMarkChapterDone() const;
  void markChapterDone();
  void switchMode(ContentKind kind);

  // Of the scanned chapters of `chapter`'s class and subject, the part marked taught (0 without any).
  qreal taughtShare(const ChapterContent& chapter) const;

 private:
  struct Inputs;
  Inputs _inputs() const;
  void _rebuild();
  QWidget* _playerColumn(const std::optional<ChapterContent>& chapter, const QString& slotName,
                         QMargins margins, bool withContentTabs);
  void _fillOfflineVideo(const std::optional<ChapterContent>& chapter);
  void _fillEbook(const ChapterContent& chapter, QPointer<EbookAiTeachWidget> kept);

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_layout = nullptr;
  QPointer<QWidget> m_content;
  ChapterHeader* m_header = nullptr;
  NoContentScreen* m_noContent = nullptr;
  QWidget* m_player = nullptr;
  TeachingCase m_case = TeachingCase::noContent;
  QString m_chapterId;  // of the view shown
  QPointer<EbookAiTeachWidget> m_ebookView;
  QString m_ebookPath;  // the chapter folder the e-book view teaches
  std::optional<ChapterContent> m_videoChapter;  // the chapter the offline player shows, as it was built
};
