// A stand-in application library for engine and host tests: it records what
// its entry saw, shows a root widget and reports its frame unless told not to.
#include "engine/app_entry.h"
#include "engine/plugin_registry.h"

#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

int g_entryCount = 0;
std::string g_arguments;
std::string g_pluginsAtEntry;

}  // namespace

extern "C" Q_DECL_EXPORT int fake_app_entry_count() {
  return g_entryCount;
}
extern "C" Q_DECL_EXPORT const char* fake_app_arguments() {
  return g_arguments.c_str();
}
extern "C" Q_DECL_EXPORT const char* fake_app_plugins_at_entry() {
  return g_pluginsAtEntry.c_str();
}
extern "C" Q_DECL_EXPORT void fake_app_reset() {
  g_entryCount = 0;
  g_arguments.clear();
  g_pluginsAtEntry.clear();
}

extern "C" Q_DECL_EXPORT void lumora_app_main(engine::AppEntryContext* context) {
  ++g_entryCount;
  g_arguments.clear();
  for (const auto& argument : context->arguments()) g_arguments += argument + "\n";
  g_pluginsAtEntry.clear();
  for (const auto& name : context->plugins().registeredNames()) g_pluginsAtEntry += name + "\n";
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("fake_root"));
  context->showRootWidget(root);
  if (!std::getenv("FAKE_APP_NO_FRAME")) context->reportFrameDrawn();
}
