#pragma once

#include <string>
#include <vector>

class QWidget;

namespace engine {

class PluginRegistry;

// What the engine hands the application's entry. The application reaches the
// host only through this context and the plugins in its registry.
class AppEntryContext {
 public:
  virtual ~AppEntryContext();

  // The command-line arguments after the program name, as UTF-8, in their order.
  virtual const std::vector<std::string>& arguments() const = 0;
  // The view the application draws into; it covers the window's client area.
  virtual QWidget* view() const = 0;
  // Puts the application's root widget into the view; the view owns it from then on.
  virtual void showRootWidget(QWidget* root) = 0;
  // The native plugins the host registered before the entry ran.
  virtual const PluginRegistry& plugins() const = 0;
  // Tells the engine a frame is ready to be shown; the first one makes the window visible.
  virtual void reportFrameDrawn() = 0;
};

// The exported C function every application library provides under kEntrypointName.
using AppEntryFunction = void (*)(AppEntryContext*);
inline constexpr char kEntrypointName[] = "lumora_app_main";

}  // namespace engine
