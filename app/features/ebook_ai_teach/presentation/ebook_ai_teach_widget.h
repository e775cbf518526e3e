#pragma once

#include "features/ai_teaching/data/concept_quiz_bank.h"
#include "features/ebook_ai_teach/presentation/lesson_pack.h"
#include "kit/clock.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace kit {
class ProviderContainer;
}
class EbookLessonBody;
class LessonPlayer;
class PdfFollower;
class WhiteboardController;

// What the opener of an e-book lesson gives besides the chapter: its neighbours and, for the teaching log,
// the class and subject the chapter was chosen under.
struct EbookAiTeachOptions {
  std::function<void()> onNextChapter{};      // empty: no such action
  std::function<void()> onPreviousChapter{};  // empty: no such action
  QString className{};                        // for the day log; empty from openers without a selected chapter
  QString subject{};
};

// Teaches one e-book chapter on the board: the chapter's PDF beside the transcript of its lesson pack,
// which the lesson player voices beat by beat; the sentence being spoken is highlighted, the PDF turns to
// the page being taught, the class gets a quick quiz after each concept and a summary at the end. Opened
// per chapter: another chapter gets a new view. Everything runs on the UI thread; each step after a wait
// first checks that the view is still there.
class EbookAiTeachWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kReadTick{450};
  static constexpr int kTicksPerTeachingCall = 40;  // 40 × 450 ms = the 18 s of one day-log call
  static constexpr double kStartSplit = 0.55;

  EbookAiTeachWidget(kit::ProviderContainer& container, QString pdfPath, QString title,
                     EbookAiTeachOptions options = {}, QWidget* parent = nullptr);
  ~EbookAiTeachWidget() override;

  const QString& pdfPath() const { return m_pdfPath; }
  const QString& title() const { return m_title; }
  const QString& packFolder() const { return m_packFolder; }
  const EbookAiTeachOptions& options() const { return m_options; }
  kit::ProviderContainer& container() const { return m_container; }
  // The praise for a quiz score: all right, some right or none right, the list's entry at `count` (the
  // praises shown so far in this view) modulo its length.
  static QString praiseFor(int right, int total, int count);

  bool isLoading() const { return m_loading; }
  const std::optional<LessonPack>& pack() const { return m_pack; }
  // Null without a lesson pack.
  LessonPlayer* player() const { return m_player; }
  bool hasQuizBank() const { return m_quizBank.has_value(); }
  PdfFollower& follower() const { return *m_follow; }
  WhiteboardController& penController() const { return *m_pen; }

  bool penMode() const { return m_penMode; }
  bool isFullscreen() const { return m_fullscreen; }
  int page() const { return m_page; }
  // The spoken sentence in the current beat's plain text; (-1, -1) for none.
  std::pair<int, int> highlight() const { return {m_highlightStart, m_highlightEnd}; }
  std::optional<int> pendingQuizConcept() const { return m_pendingQuiz; }
  bool isQuizOpen() const { return m_quizOpen; }
  int praiseCount() const { return m_praiseCount; }
  int playingTicks() const { return m_playingTicks; }
  double splitRatio() const { return m_splitRatio; }
  // Increased after every state change, so that both copies of the lesson redraw.
  int rebuildTick() const { return m_rebuildTick; }

  // The lesson body inside the view, and the full-screen copy while it is open (else null).
  EbookLessonBody* body() const { return m_body; }
  EbookLessonBody* fullscreenBody() const;
  QWidget* fullscreenPage() const { return m_fullscreenPage; }
  // The body the class sees now: the full-screen copy while it is open.
  EbookLessonBody* liveBody() const;

  // What the controls ask for.
  void togglePen();
  void toggleFullscreen();
  void openPendingQuiz();
  void dismissPendingQuiz();
  void openExamRevision();
  // The PDF share of the side-by-side layout, kept within 0.25 .. 0.75.
  void setSplitRatio(double ratio);
  // The page the live PDF view reports.
  void setPage(int page);
  void playOrPause();
  // Scrolls the live transcript to the current beat and turns the live PDF to its page.
  void syncToLive();

  // The sentence highlight, the concept quiz and the end of the lesson follow the player through these;
  // they run on their own from the player's notifications and the read ticker.
  void _onPlayerTick();
  void _onReadTick();
  void _scrollTranscriptTo(int index);

  // Without a lesson pack: the chapter's PDF in the program's e-book reader, its chapters found as the
  // "Smart E-Book" screen finds them; a PDF that cannot be read is said so.
  void openTextbook();

 signals:
  // After every state change and player notification: the copies redraw.
  void stateChanged();

 private:
  void _boot();
  static QCoro::Task<> _openTextbook(QPointer<EbookAiTeachWidget> self);
  void _setState(const std::function<void()>& change = {});
  void _offerQuiz(int conceptIndex);
  void _praise(int right, int total);
  void _writeTeachingLog();
  void _attachLiveViews();
  void _notePageRead();

  static QCoro::Task<> _maybeShowConceptQuiz(QPointer<EbookAiTeachWidget> self, int conceptIndex);
  static QCoro::Task<> _openPendingQuiz(QPointer<EbookAiTeachWidget> self);
  static QCoro::Task<> _finishLesson(QPointer<EbookAiTeachWidget> self);
  static QCoro::Task<> _runFullscreen(QPointer<EbookAiTeachWidget> self);
  static void _syncLater(QPointer<EbookAiTeachWidget> self, std::chrono::milliseconds delay);

  kit::ProviderContainer& m_container;
  const QString m_pdfPath;
  const QString m_title;
  const EbookAiTeachOptions m_options;
  QString m_packFolder;

  PdfFollower* m_follow = nullptr;
  bool m_closing = false;
  bool m_loading = true;
  std::optional<LessonPack> m_pack;
  LessonPlayer* m_player = nullptr;
  std::optional<ConceptQuizBank> m_quizBank;
  WhiteboardController* m_pen = nullptr;
  bool m_penMode = false;
  bool m_fullscreen = false;
  int m_page = 1;
  int m_rebuildTick = 0;
  int m_highlightStart = -1;
  int m_highlightEnd = -1;
  QSet<int> m_asked;
  bool m_quizOpen = false;
  std::optional<int> m_pendingQuiz;
  int m_lastConcept = -1;
  bool m_finishHandled = false;
  int m_playingTicks = 0;
  double m_splitRatio = kStartSplit;
  int m_lastIndex = -1;
  int m_praiseCount = 0;
  // For the teaching log: the class's answers in this view and the pages shown while playing.
  int m_quizRight = 0;
  int m_quizMarked = 0;
  QSet<int> m_pagesRead;

  EbookLessonBody* m_body = nullptr;
  QPointer<QWidget> m_fullscreenPage;
  QPointer<EbookLessonBody> m_fullscreenBody;

  // Last: the ticker and the tasks stop before the state they touch goes away.
  kit::TimerHandle m_readTicker;
  kit::TaskScope m_scope;
  bool m_openingBook = false;
};
