/*
 * Creates the secure store on the first secureStore() call and shares that one afterwards. The
 * default constructor only wraps the work in a factory, so preparing the folder waits for the
 * first call as well.
 */
#include "plugins/keystore/keystore_plugin.h"

#include "kit/private_files.h"
#include "kit/secure_store.h"

#include <QDir>
#include <QStandardPaths>

namespace plugins {

QString KeystoreFolder() {
  const QString home = qEnvironmentVariable("LUMORA_HOME");
  const QString root =
      home.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : home;
  return QDir(root).filePath(QStringLiteral("secure"));
}

KeystorePlugin::KeystorePlugin()
    : KeystorePlugin([] {
        const QString folder = KeystoreFolder();
        (void)kit::privatefiles::ensurePrivateDir(folder);  // the store reports a folder it cannot use
        return kit::createDefaultSecureStore(folder);
      }) {}

KeystorePlugin::KeystorePlugin(Factory factory) : m_factory(std::move(factory)) {}

std::shared_ptr<kit::SecureStore> KeystorePlugin::secureStore() {
  // A factory that returns null is asked again on the next call; without a factory the result is
  // null.
  if (!m_store && m_factory) m_store = m_factory();
  return m_store;
}

}  // namespace plugins

void RegisterKeystorePlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::KeystorePlugin>());
}
