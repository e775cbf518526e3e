#pragma once

#include "features/content/domain/chapter_content.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QList>
#include <QPointer>

#include <optional>

class ContentScanNotifier;

// The chapter being taught. Until a chapter (or none) is chosen explicitly, the first scan that finds
// chapters picks one: the lesson last taught when it is on disk, else the first chapter. After an
// explicit choice nothing chooses for the teacher again during this run.
class SelectedChapterNotifier : public kit::Notifier<std::optional<ChapterContent>> {
 public:
  // Without `scan` there is no first pick and no neighbours.
  explicit SelectedChapterNotifier(ContentScanNotifier* scan = nullptr);

  void select(std::optional<ChapterContent> chapter);
  bool wasChosenExplicitly() const { return m_explicit; }
  // Nothing chosen, as at start (the signed-in user left): the scanned chapters give the first pick.
  void forget();
  // Chooses the scanned chapter of the lesson last taught ("unified_lesson"); false, with nothing
  // changed, when it is not among the scanned chapters.
  bool selectLastLesson();
  // The neighbours in scan order (across subjects and classes); nothing at either end, nor for a
  // chapter that is not in the scan (a library file, an online-only chapter).
  void previousChapter();
  void nextChapter();

 private:
  void _onScanChanged();
  void _step(int offset);
  // The scanned chapter of the lesson last taught ("unified_lesson"), or none.
  static std::optional<ChapterContent> _restoreUnifiedOr(const QList<ChapterContent>& chapters);

  QPointer<ContentScanNotifier> m_scan;
  bool m_explicit = false;
};

extern const kit::Provider<SelectedChapterNotifier> selectedChapterProvider;
