#include "engine/engine.h"

#include "engine/view.h"

#include <QFileInfo>
#include <QMetaObject>

#include <cstdio>
#include <exception>

namespace engine {

AppEntryContext::~AppEntryContext() = default;

namespace {

class EngineContext final : public AppEntryContext {
 public:
  EngineContext(Engine& engine, const EngineProject& project, View* view)
      : m_engine(engine), m_arguments(project.entrypointArguments()), m_view(view) {}

  const std::vector<std::string>& arguments() const override { return m_arguments; }
  QWidget* view() const override { return m_view; }
  void showRootWidget(QWidget* root) override {
    if (m_view) m_view->setRootWidget(root);
  }
  const PluginRegistry& plugins() const override { return m_engine.pluginRegistry(); }
  void reportFrameDrawn() override { m_engine.onFrameDrawn(); }

 private:
  Engine& m_engine;
  std::vector<std::string> m_arguments;
  QPointer<View> m_view;
};

void printError(const QString& message) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

Engine::Engine(const EngineProject& project, View* view)
    : m_project(project), m_view(view), m_registry(std::make_unique<PluginRegistry>(view)) {
  m_context = std::make_unique<EngineContext>(*this, m_project, view);
}

// The application library stays loaded: widgets and statics it made may outlive
// this object until the process ends, and their code lives in that library.
Engine::~Engine() = default;

bool Engine::start() {
  const QString path = m_project.appLibraryPath();
  if (!QFileInfo::exists(path)) {
    m_error = QStringLiteral("Lumora cannot start: the application library %1 is missing.").arg(path);
    printError(m_error);
    return false;
  }
  m_library.setFileName(path);
  if (!m_library.load()) {
    m_error = QStringLiteral("Lumora cannot start: the application library %1 could not be loaded: %2")
                  .arg(path, m_library.errorString());
    printError(m_error);
    return false;
  }
  m_entry = reinterpret_cast<AppEntryFunction>(m_library.resolve(kEntrypointName));
  if (!m_entry) {
    m_error = QStringLiteral("Lumora cannot start: the application library %1 has no entry function %2.")
                  .arg(path, QString::fromLatin1(kEntrypointName));
    printError(m_error);
    return false;
  }
  QMetaObject::invokeMethod(this, &Engine::_runEntry, Qt::QueuedConnection);
  return true;
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
  m_nextFrame = std::move(callback);
}

void Engine::reloadSystemFonts() {
  if (!m_view) return;
  m_view->setFont(QFont());
  m_view->updateGeometry();
  m_view->update();
}

void Engine::onFrameDrawn() {
  // Taken out first: the callback may set the next one.
  auto callback = std::move(m_nextFrame);
  m_nextFrame = nullptr;
  if (callback) callback();
}

void Engine::_runEntry() {
  try {
    m_entry(m_context.get());
  } catch (const std::exception& e) {
    printError(QStringLiteral("Lumora: the application's entry failed: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    printError(QStringLiteral("Lumora: the application's entry failed with an unknown error."));
  }
}

}  // namespace engine

// The meta-object code of its QObject headers is compiled with this file: on its own it would parse the Qt
// headers again.
#include "moc_engine.cpp"
