#include "host/shared_graphics_context.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// QtGui's own setter of the process-wide context. QtGui exports it with its public symbols (it is
// what Qt::AA_ShareOpenGLContexts ends in) but declares it in no public header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace host {

bool EnsureSharedGraphicsContext() {
  if (QOpenGLContext* existing = QOpenGLContext::globalShareContext()) return existing->isValid();
  if (!QCoreApplication::instance()) return false;
  // The application owns it; Qt must not hand out a context that is gone.
  auto* context = new QOpenGLContext(QCoreApplication::instance());
  QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
  context->setFormat(QSurfaceFormat::defaultFormat());
  const bool made = context->create();
  // Set even when no OpenGL context can be made here (offscreen, no driver), as Qt does for the
  // attribute: the browser engine then draws in software, and it cannot start without one at all.
  // Qt's OpenGL users (the web view's widget among them) share with it once it is set.
  qt_gl_set_global_share_context(context);
  return made;
}

}  // namespace host
