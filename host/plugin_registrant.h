#pragma once

#include <string>
#include <vector>

namespace engine {
class Engine;
class PluginRegistrar;
class PluginRegistry;
}  // namespace engine

namespace host {

using PluginRegistration = void (*)(engine::PluginRegistrar&);

// One plugin kind of this build: its plugin name and its registration entry,
// null while the kind is not built yet (its slot stays empty).
struct PluginSlot {
  std::string kind;
  std::string name;
  PluginRegistration registration = nullptr;
};

// Every kind the program knows, in alphabetical order of the plugin names.
const std::vector<PluginSlot>& PluginSlots();

// Registers every built plugin with the engine, one after another, in the order of PluginSlots().
void RegisterAllPlugins(engine::Engine& engine);
void RegisterAllPlugins(engine::PluginRegistry& registry);

}  // namespace host
