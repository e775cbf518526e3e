#pragma once

#include "features/morning_assembly/domain/assembly_content.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class AppButton;
class AppIconView;
class AppText;
class CircularProgress;
class MorningAssemblyService;
class PlainSurface;
namespace kit {
class ProviderContainer;
}

// The morning assembly on the board: prayer, anthem, thought of the day and the day's news, stepped
// through by hand (one step spoken at a time) or run from start to end with 2 s after each step. The
// news is asked for each time the page opens; closing the page silences it.
class MorningAssemblyPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPauseAfterStepMs = 2000;

  explicit MorningAssemblyPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~MorningAssemblyPage() override;

  const QList<AssemblyContent>& steps() const { return m_steps; }
  int currentStep() const { return m_current; }
  bool isPlaying() const { return m_playing; }
  bool isNewsLoading() const { return m_newsLoading; }

  // What the controls do.
  void back();
  void skip();
  void playStep();
  void runAll();
  void stop();

 private:
  static QCoro::Task<> _loadNews(QPointer<MorningAssemblyPage> page, MorningAssemblyService* service);
  static QCoro::Task<> _playStep(QPointer<MorningAssemblyPage> page, MorningAssemblyService* service,
                                 QString text);
  static QCoro::Task<> _runAll(QPointer<MorningAssemblyPage> page, MorningAssemblyService* service, int run);
  void _setPlaying(bool playing);
  void _speechFailed(const QString& reason);
  void _refresh();

  MorningAssemblyService& m_service;
  QList<AssemblyContent> m_steps;
  int m_current = 0;
  bool m_playing = false;
  bool m_newsLoading = false;
  int m_run = 0;  // moves on at every Stop, so that a run in progress knows it was stopped

  QWidget* m_stopAction = nullptr;
  QList<PlainSurface*> m_strip;
  AppIconView* m_icon = nullptr;
  AppText* m_heading = nullptr;
  AppText* m_title = nullptr;
  AppText* m_titleHi = nullptr;
  CircularProgress* m_newsProgress = nullptr;
  AppButton* m_back = nullptr;
  AppButton* m_play = nullptr;
  AppButton* m_skip = nullptr;
  AppButton* m_autoRun = nullptr;
};
