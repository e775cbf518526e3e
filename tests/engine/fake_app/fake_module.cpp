// A stand-in plugin module for the registry's tests: one local-authentication plugin that always
// answers "failed", and a count of the entry's calls.
#include "engine/plugin_module.h"
#include "engine/plugins/local_auth.h"

#include <memory>

namespace {

int g_entryCalls = 0;

class ModuleAuth final : public engine::LocalAuth {
 public:
  bool isDeviceSupported() const override { return true; }
  engine::LocalAuthResult authenticate(const QString&) override { return engine::LocalAuthResult::failed; }
};

void registerModuleAuth(engine::PluginRegistrar& registrar) {
  ++g_entryCalls;
  registrar.addPlugin(std::make_unique<ModuleAuth>());
}

}  // namespace

extern "C" Q_DECL_EXPORT int fake_module_entry_calls() {
  return g_entryCalls;
}

LUMORA_PLUGIN_MODULE(registerModuleAuth)
