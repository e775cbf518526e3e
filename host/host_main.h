#pragma once

#include "host/platform.h"

#include "engine/engine_project.h"

namespace host {

// Opens the main window on the project, runs the event loop until it is
// closed and answers the exit code: 0 after the window closed, 1 when it could
// not be created. A QApplication must exist.
int RunHost(Platform& platform, const engine::EngineProject& project);

}  // namespace host
