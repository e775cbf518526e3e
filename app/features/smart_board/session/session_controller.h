#pragma once

#include "kit/clock.h"
#include "kit/provider.h"

#include <QList>
#include <QPointer>

#include <chrono>
#include <memory>

// Saves and restores the board session from the live board state: the selected chapter, the lesson
// flow and the offline video position. The smart-board page drives it.
class SessionController : public std::enable_shared_from_this<SessionController> {
 public:
  static constexpr std::chrono::milliseconds kAutoSavePeriod{8000};

  explicit SessionController(kit::ProviderContainer& container);

  // Writes the board state of this moment (the box writes at once, so a page that is going away loses
  // nothing); with no chapter selected nothing is written and the stored record stays.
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
  // for no session, one of another day or one whose chapter was not scanned.
  bool tryRestoreSession();

 private:
  QPointer<kit::ProviderContainer> m_container;
  QList<const void*> m_autoSaveOwners;
  kit::TimerHandle m_autoSave;
};

extern const kit::Provider<SessionController> sessionControllerProvider;
