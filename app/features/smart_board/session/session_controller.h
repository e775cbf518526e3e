#pragma once

#include "kit/clock.h"
#include "kit/provider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

// Saves and restores the board session from the live board state: the selected chapter, the lesson
// flow and the offline video position. The smart-board page drives it. The board's state belongs to
// the signed-in user: when that user leaves (sign-out, or another user signing in) the saves stop, the
// classroom snapshots stop, and the chapter, lesson and positions go back to where they start.
class SessionController : public std::enable_shared_from_this<SessionController> {
 public:
  static constexpr std::chrono::milliseconds kAutoSavePeriod{8000};

  explicit SessionController(kit::ProviderContainer& container);

  // Writes the board state of this moment (the box writes at once, so a page that is going away loses
  // nothing); with no chapter selected, or after the user left until the next startAutoSave, nothing
  // is written and the stored record stays.
  void saveNow();
  // Saves every 8 seconds on the application clock from now on (a running period starts over), on
  // behalf of `owner` (a board page). A board may open over another: the period runs until the last
  // owner stops it, so the closing of one board does not end the saves of another still shown.
  // stopAutoSave without an owner ends the period for all.
  void startAutoSave(const void* owner = nullptr);
  void stopAutoSave(const void* owner = nullptr);
  bool isAutoSaving() const { return m_autoSave.active(); }
  // Brings back today's session when its chapter is among the scanned chapters: selects the chapter,
  // restores the flow's phase and question and both video positions. False, with nothing changed,
  // for no session, one of another day, one of another user, one whose chapter was not scanned, or
  // when another chapter was chosen (the board opens on what was chosen, as from the library).
  bool tryRestoreSession();

 private:
  void _onSessionChanged();
  void _endUserState();

  QPointer<kit::ProviderContainer> m_container;
  // The user whose board this is; empty while nobody is signed in.
  QString m_userId;
  bool m_savesEnded = false;
  QObject m_listening;
  QList<const void*> m_autoSaveOwners;
  kit::TimerHandle m_autoSave;
};

extern const kit::Provider<SessionController> sessionControllerProvider;
