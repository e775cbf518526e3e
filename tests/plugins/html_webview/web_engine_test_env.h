#pragma once

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <unistd.h>

namespace lumora::test {

// The browser engine reads its switches once, when the first view is made: software rendering on
// headless machines, and no sandbox when the tests run as root (the engine refuses to start then).
inline void prepareWebEngineForTests() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--disable-gpu")) flags += " --disable-gpu";
  if (::geteuid() == 0 && !flags.contains("--no-sandbox")) flags += " --no-sandbox";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// True in builds with AddressSanitizer, under which the browser engine cannot run.
constexpr bool addressSanitizerActive() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace lumora::test
