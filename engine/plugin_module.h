#pragma once

#include "engine/plugin_registrar.h"

#include <QtGlobal>

namespace engine {

// The C function every plugin module exports under kPluginModuleEntryName: it registers the module's
// plugins with the registrar it is given, as a built-in kind's registration function does.
using PluginModuleEntry = void (*)(PluginRegistrar*);
inline constexpr char kPluginModuleEntryName[] = "lumora_plugin_register";

}  // namespace engine

// Makes `registration` (a void(engine::PluginRegistrar&) function) the entry of the module it is
// compiled into; one use per module.
#define LUMORA_PLUGIN_MODULE(registration)                                                   \
  extern "C" Q_DECL_EXPORT void lumora_plugin_register(engine::PluginRegistrar* registrar) { \
    if (registrar) registration(*registrar);                                                 \
  }
