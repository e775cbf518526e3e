#pragma once

#include "features/smart_board/session/session_snapshot.h"
#include "kit/provider.h"

// Keeps the board session in the "settings" box under "smart_board_session". Holds no state.
class SessionRestoreService {
 public:
  static constexpr const char* kKey = "smart_board_session";

  // Replaces the stored record; a failed write is logged and otherwise ignored (the previous text
  // stays).
  void saveSession(const SessionSnapshot& snapshot) const;
  // The stored record; the empty session when there is none or it is unreadable.
  SessionSnapshot loadSession() const;
  // Whether the record has a chapter and was saved on today's local calendar date.
  bool isSessionFromToday(const SessionSnapshot& snapshot) const;
};

extern const kit::Provider<SessionRestoreService> sessionRestoreServiceProvider;
