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

// True in builds with AddressSanitizer.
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

// Why the browser engine cannot run in this process, or empty when it can. Under AddressSanitizer the
// engine's own library trips two checks (a sized delete of the wrong size, objects it keeps to exit);
// a run that turns exactly those off may use it.
inline QString webEngineBlockedReason() {
  if (!addressSanitizerActive()) return {};
  const QByteArray options = qgetenv("ASAN_OPTIONS");
  if (options.contains("new_delete_type_mismatch=0") && options.contains("detect_leaks=0")) return {};
  return QStringLiteral(
      "the browser engine's own library trips AddressSanitizer (new-delete-type-mismatch, leaks); run "
      "this test in a build without sanitizers, or with "
      "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0");
}

}  // namespace lumora::test
