#pragma once

#include "core/classroom_snapshot/models/classroom_snapshot.h"
#include "kit/provider.h"

#include <QString>

#include <optional>

// Captures the whole classroom state of this moment as one snapshot of session `sessionId`: who teaches
// (the session's signed-in user, never the demo profile shown while nobody is), the chosen school, the
// chapter package being played and where its voice and timeline stand, the live whiteboard and the
// day's attendance. None with nobody signed in or before any chapter package was opened, and after a
// failure (logged). Reads memory only and writes nothing.
class SnapshotEngine {
 public:
  std::optional<ClassroomSnapshot> capture(kit::ProviderContainer& container, const QString& sessionId) const;
};

inline const kit::Provider<SnapshotEngine> snapshotEngineProvider{
    QStringLiteral("snapshotEngineProvider"), [](kit::Ref&) { return std::make_shared<SnapshotEngine>(); }};
