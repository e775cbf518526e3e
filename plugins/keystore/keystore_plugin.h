#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/secure_storage.h"

#include <QString>

#include <functional>
#include <memory>

namespace plugins {

// Secure storage through the kit's store: the desktop keyring where one
// answers, else the encrypted file store. Made on first use, since finding
// out whether a keyring answers may take a moment.
class KeystorePlugin final : public engine::SecureStorage {
 public:
  using Factory = std::function<std::shared_ptr<kit::SecureStore>()>;
  KeystorePlugin();
  explicit KeystorePlugin(Factory factory);

  std::shared_ptr<kit::SecureStore> secureStore() override;

 private:
  Factory m_factory;
  std::shared_ptr<kit::SecureStore> m_store;
};

// The folder of the store's own files: below LUMORA_HOME when set, else below
// the user's application data folder.
QString KeystoreFolder();

}  // namespace plugins

void RegisterKeystorePlugin(engine::PluginRegistrar& registrar);
