#pragma once

#include "engine/engine_project.h"

#include <QString>

#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {
class Engine;
class PluginRegistrar;
class PluginRegistry;
}  // namespace engine

namespace host {

using PluginRegistration = void (*)(engine::PluginRegistrar&);

// When a kind's plugins are made. Nothing the first frame does not need is made before it: kinds
// that link heavy libraries live in modules of their own, and kinds that reach out to the system
// (network information, the sound server) are made when the app first asks for them.
enum class PluginLoad {
  atStart,     // made while the host registers them, before the application's entry runs
  onFirstUse,  // registered in their place, made by the first lookup of an interface they provide
  module,      // a module in the project's plugins folder, opened by the first lookup likewise
};

// One plugin kind of this build: its plugin name and how it comes in. A kind not built yet has no
// registration and no module (its slot stays empty).
struct PluginSlot {
  std::string kind;
  std::string name;
  PluginRegistration registration = nullptr;
  PluginLoad load = PluginLoad::atStart;
  // The interfaces a kind made on first use or a module provides.
  std::vector<std::type_index> provides = {};
  // What the process must have set up before the module is opened.
  void (*prepare)() = nullptr;
  // The module holding this kind when it shares one with another kind; else its own name.
  std::string module = {};

  bool built() const { return registration || load == PluginLoad::module; }
};

// Every kind the program knows, in alphabetical order of the plugin names.
const std::vector<PluginSlot>& PluginSlots();

// Registers every built kind with the engine, one after another, in the order of PluginSlots();
// modules are found in the project's plugins folder. The answer is the message saying which module
// is missing, when one is (the program cannot start then).
std::optional<QString> RegisterAllPlugins(engine::Engine& engine);
std::optional<QString> RegisterAllPlugins(
    engine::PluginRegistry& registry,
    const engine::EngineProject& project = engine::EngineProject(QStringLiteral("data")));

}  // namespace host
