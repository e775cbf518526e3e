#include "core/navigation/back_request.h"

#include "core/navigation/app_chrome_host.h"
#include "core/navigation/app_page_scaffold.h"
#include "kit/router.h"

#include <QWidget>

bool requestBack(QWidget* from) {
  // Only the innermost handler that intercepts runs, so one request never pops twice.
  for (QWidget* w = from; w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<AppPageScaffold*>(w)) {
      if (frame->handleBackRequest()) return true;
    } else if (auto* host = qobject_cast<AppChromeHost*>(w)) {
      if (host->handleBackRequest()) return true;
    }
  }
  kit::AppRouter* router = kit::AppRouter::of(from);
  if (!router || !router->canPop()) return false;
  router->pop();
  return true;
}
