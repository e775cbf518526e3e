#pragma once

#include "host/platform.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace lumora::test {

// A platform whose DPI and theme the test sets, recording the title bar requests.
class FakePlatform final : public host::Platform {
 public:
  void attachConsoleIfNeeded() override {}
  void initializeUiThread() override {}
  void uninitializeUiThread() override { ++uninitializeCalls; }
  std::vector<std::string> commandLineArguments(int, char**) override { return {}; }
  int monitorDpi(QPoint) override { return dpi; }
  std::optional<bool> appsUseLightTheme() override { return lightTheme; }
  void setDarkTitleBar(QWidget*, bool dark) override { darkTitleBarRequests.push_back(dark); }

  int dpi = 96;
  std::optional<bool> lightTheme = true;
  std::vector<bool> darkTitleBarRequests;
  int uninitializeCalls = 0;
};

}  // namespace lumora::test
