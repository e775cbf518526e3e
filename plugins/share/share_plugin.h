#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/sharing.h"

namespace plugins {

// The desktop's share sheet: each file is revealed in the file manager (selected
// where the file manager offers that over D-Bus, else its folder is opened) and
// the text is put on the clipboard, for the user to pass on.
class SharePlugin final : public engine::Sharing {
 public:
  bool shareFiles(const QStringList& paths, const QString& text) override;
  bool shareText(const QString& text) override;
};

}  // namespace plugins

void RegisterSharePlugin(engine::PluginRegistrar& registrar);
