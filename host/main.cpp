/*
 * Starts the process on either system: both entry points end in runProgram, which readies the
 * platform, records the arguments in the project and hands both to the host, whose result becomes
 * the exit code.
 */
#include "host/host_main.h"
#include "host/platform.h"

#include "engine/engine_project.h"

#include <QApplication>

namespace {

int runProgram(int argc, char** argv) {
  auto platform = host::CreatePlatform();
  platform->attachConsoleIfNeeded();
  platform->initializeUiThread();
  engine::EngineProject project(QStringLiteral("data"));
  project.setEntrypointArguments(platform->commandLineArguments(argc, argv));
  // Declared last, so it is destroyed before the project and the platform.
  QApplication application(argc, argv);
  return host::RunHost(*platform, project);
}

}  // namespace

#if defined(_WIN32)
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Qt reads the real command line itself; the arguments come from the platform.
  char program[] = "tessaro_3";
  char* argv[] = {program, nullptr};
  return runProgram(1, argv);
}
#else
int main(int argc, char** argv) {
  return runProgram(argc, argv);
}
#endif
