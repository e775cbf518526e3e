#pragma once

namespace host {

// The browser engine draws in OpenGL contexts of its own that hand their pictures to the window's:
// every one of them shares with one process-wide context, which has to exist before the engine's
// library is opened. Qt makes that context while the application is created when asked to with
// Qt::AA_ShareOpenGLContexts, which loads the graphics driver on every start, first frame first;
// the host makes it here instead, as the preparation of the web view module. A later module that
// draws with OpenGL (a video output) gets the same preparation, so its contexts share as well.
// Safe to call repeatedly; false when no OpenGL context can be made here (one is set all the same,
// and its users draw in software).
bool EnsureSharedGraphicsContext();

}  // namespace host
