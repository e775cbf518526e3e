// The Windows side of the platform: console attachment, the COM apartment of
// the UI thread, the registry's app theme, the window manager's dark title bar
// and per-monitor DPI.
#include "host/platform.h"

#include "host/text_conversion.h"
#include "host/window_geometry.h"

#include <QWidget>

#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace host {

Platform::~Platform() = default;

// A new console for a process started without one, with stdout and stderr on it.
void AttachDebugConsole() {
  if (!::AllocConsole()) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
  if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
  // The engine writes through the C streams, so resynchronising them covers it too.
  std::ios::sync_with_stdio();
}

std::vector<std::string> CommandLineArgumentsUtf8() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  ::LocalFree(argv);
  return arguments;
}

namespace {

// The immersive dark mode attribute of the desktop window manager.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

class WindowsPlatform final : public Platform {
 public:
  void attachConsoleIfNeeded() override {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent()) AttachDebugConsole();
  }

  void initializeUiThread() override { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void uninitializeUiThread() override { ::CoUninitialize(); }

  std::vector<std::string> commandLineArguments(int, char**) override { return CommandLineArgumentsUtf8(); }

  int monitorDpi(QPoint point) override {
    const HMONITOR monitor = ::MonitorFromPoint(POINT{point.x(), point.y()}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) return kBaseDpi;
    return static_cast<int>(dpiX);
  }

  std::optional<bool> appsUseLightTheme() override {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = ::RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value != 0;
  }

  void setDarkTitleBar(QWidget* window, bool dark) override {
    if (!window) return;
    const BOOL enable = dark ? TRUE : FALSE;
    ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kDwmUseImmersiveDarkMode, &enable,
                            sizeof(enable));
  }
};

}  // namespace

std::unique_ptr<Platform> CreatePlatform() {
  return std::make_unique<WindowsPlatform>();
}

}  // namespace host
