// The application's entry, called by the engine once the host has registered its plugins. It shows
// the start-up screen at once and starts start-up once that screen is on the screen; nothing waits
// for it here.
#include "root/app_startup.h"
#include "core/startup/error_guard.h"
#include "core/startup/presentation/after_first_paint.h"
#include "core/theme/app_fonts.h"
#include "engine/app_entry.h"

#include <clocale>

namespace {

void startApplication(engine::AppEntryContext& context) {
  ErrorGuard::install();
  // The media player library: libmpv starts only under the numeric locale "C", which a Hindi locale is
  // not; the application object exists by now, so Qt does not set it back.
  std::setlocale(LC_NUMERIC, "C");
  auto* root = new AppStartup(&context.plugins());
  context.showRootWidget(root);
  context.reportFrameDrawn();
  // The gradient needs neither the fonts nor the stores: both wait until it shows.
  runAfterFirstPaint(root, [root] {
    AppFonts::ensureLoaded();
    root->start();
  });
}

}  // namespace

extern "C" Q_DECL_EXPORT void lumora_app_main(engine::AppEntryContext* context) {
  if (context) startApplication(*context);
}
