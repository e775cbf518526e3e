// Shared main of every test executable: each run gets its own HOME, runtime
// folder and LUMORA_HOME, and an offscreen QApplication.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/lumora-test-XXXXXX"));
  if (!root.isValid()) return 2;
  const QString home = root.filePath(QStringLiteral("home"));
  const QString runtime = root.filePath(QStringLiteral("runtime"));
  const QString data = root.filePath(QStringLiteral("lumora"));
  for (const QString& d : {home, runtime, data}) QDir().mkpath(d);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  setenv("HOME", home.toUtf8().constData(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.toUtf8().constData(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8().constData(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8().constData(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8().constData(), 1);
  setenv("LUMORA_HOME", data.toUtf8().constData(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // No session bus in tests unless a test starts one itself.
  if (!std::getenv("LUMORA_TEST_KEEP_DBUS")) unsetenv("DBUS_SESSION_BUS_ADDRESS");

  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
