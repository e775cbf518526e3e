#pragma once

#include <QPoint>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace host {

// The steps of start-up and of the window that differ between operating
// systems. One implementation per system; only the one for the build's system
// is compiled.
class Platform {
 public:
  virtual ~Platform();

  // Gives the process a console for its output where the system needs one.
  virtual void attachConsoleIfNeeded() = 0;
  // Prepares the UI thread for the system's component services, and undoes it.
  virtual void initializeUiThread() = 0;
  virtual void uninitializeUiThread() = 0;
  // The process's arguments after the program name, as UTF-8.
  virtual std::vector<std::string> commandLineArguments(int argc, char** argv) = 0;
  // The DPI of the monitor nearest to a point (96 when unscaled).
  virtual int monitorDpi(QPoint point) = 0;
  // Whether the desktop asks applications for a light theme; nullopt when it cannot be told.
  virtual std::optional<bool> appsUseLightTheme() = 0;
  // Asks the window manager for a dark or light title bar on a top-level window.
  virtual void setDarkTitleBar(QWidget* window, bool dark) = 0;
};

std::unique_ptr<Platform> CreatePlatform();

}  // namespace host
