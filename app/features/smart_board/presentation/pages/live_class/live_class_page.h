#pragma once

#include "features/timetable/domain/live_class_resolution.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppChip;
class OfflineVideoPlayer;
class QStackedLayout;

// "/live_class": the unattended classroom screen. It shows what the live-class resolution decides for
// the current period of the live class (the AI teaching the next unfinished chapter's video, a quick
// test in the last minutes, a human teacher's period, or why nothing is shown) and follows it period
// by period. It has no timer of its own: the resolution's 30-second clock moves it on. While it teaches
// it keeps the chapter's resume position and the lesson being taught up to date.
class LiveClassPage : public QWidget {
  Q_OBJECT
 public:
  explicit LiveClassPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // "3_9:5": the period's number, its start hour and minute, without leading zeros.
  static QString periodKey(const Period& period);

  // What the page shows now: the resolution of its last build and the view made for it.
  const LiveClassResolution& resolution() const { return m_resolution; }
  // "idle", "noContent", "humanTeacher", "live_" + chapter id, "test_" + chapter id.
  QString shownView() const { return m_viewKey; }
  QWidget* view() const { return m_view; }
  // The chapter's player while teaching, once it is made (one turn after a new chapter is first shown).
  OfflineVideoPlayer* player() const;
  AppChip* classChip() const { return m_classChip; }

 private:
  void _rebuild();
  void _onResumePosition();
  void _startChapter(const QString& chapterId);
  void _showView(const QString& key, QWidget* view);
  void _chapterFinished(const ChapterContent& chapter, bool sayIt);
  QWidget* _makeView();
  OfflineVideoPlayer* _makePlayer(const ChapterContent& chapter);

  kit::ProviderContainer& m_container;
  LiveClassResolution m_resolution;
  std::optional<QString> m_lastPeriodKey;
  std::optional<QString> m_lastChapterId;
  // A new chapter whose start position is handed over after the frame; its player waits for that.
  std::optional<QString> m_pendingChapterId;
  AppChip* m_classChip = nullptr;
  QStackedLayout* m_stack = nullptr;
  QPointer<QWidget> m_view;
  QString m_viewKey;
  QPointer<OfflineVideoPlayer> m_player;
};
