#pragma once

#include "core/l10n/bi_text.h"
#include "features/school_bell/data/bell_style.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {
class ProviderContainer;
}
class AppButton;
class AppSwitch;
class AppText;
class QAbstractButton;
class QSlider;
class QVBoxLayout;
class TextArea;

// The control room of the school bell ("/bell_announcements"): the automatic bell and its events, the
// bell sound, the two volumes, speaker tests, emergency and typed announcements, today's plan and the
// history. It reaches the bell only through the announcement service and reads the settings afresh
// each time it shows them (after every switch, choice, slider move or action); nothing refreshes it on
// a timer.
class BellAnnouncementPage : public QWidget {
  Q_OBJECT
 public:
  static const QString kSpeakerTestText;
  static const QString kAnnouncementTestText;
  // The history rows shown, newest first.
  static constexpr int kHistoryShown = 30;

  explicit BellAnnouncementPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  bool isBusy() const { return m_busy; }

  // The one way this page speaks: nothing while an action of this page runs; otherwise the page is
  // busy until the service has made the announcement (an emergency: the siren first).
  void _announceNow(const QString& text, bool emergency = false, bool withBell = true);
  // Reads the settings, the plan and the history again and shows them.
  void refresh();

 private:
  struct EventSwitch {
    QWidget* row;
    AppSwitch* toggle;
    std::function<bool()> stored;
  };
  struct VolumeControls {
    QSlider* slider = nullptr;
    AppText* value = nullptr;
    std::function<int()> stored;
  };

  void _build();
  QWidget* _buildAutomatic();
  QWidget* _buildSound();
  QWidget* _buildVolume();
  QWidget* _buildTests();
  QWidget* _buildAnnounce();
  // One switch row that stores its change through `setter`, then shows the page again.
  QWidget* _eventToggle(BiText label, bool value, std::function<void(bool)> setter, const QString& name,
                        AppSwitch** toggle);
  // One slider row of 0 to 100 in steps of 5; each change goes to `onChange` at once.
  QWidget* _volumeSlider(BiText label, int value, std::function<void(int)> onChange, const QString& name,
                         VolumeControls& controls);
  // Runs a setting's write: a refusal is shown, and the page shows what is stored either way.
  void _change(const std::function<void()>& write);
  void _testRing(std::optional<BellStyle> style);
  void _run(QCoro::Task<std::optional<QString>> action);
  static QCoro::Task<> _await(QPointer<BellAnnouncementPage> page, QCoro::Task<std::optional<QString>> action);
  // The work has ended; `unheard` says why nothing was heard.
  void _finish(const std::optional<QString>& unheard);
  void _refreshSchedule();
  void _refreshHistory();

  kit::ProviderContainer& m_container;
  bool m_busy = false;

  AppSwitch* m_engineSwitch = nullptr;
  QList<EventSwitch> m_eventSwitches;
  QList<QPair<BellStyle, QAbstractButton*>> m_soundRows;
  VolumeControls m_bellVolume;
  VolumeControls m_announceVolume;
  QList<AppButton*> m_testButtons;
  QList<QAbstractButton*> m_presetChips;
  TextArea* m_customField = nullptr;
  AppButton* m_announceButton = nullptr;
  QWidget* m_scheduleSection = nullptr;
  QVBoxLayout* m_scheduleRows = nullptr;
  QVBoxLayout* m_historyRows = nullptr;
};
