#pragma once

#include "engine/plugin.h"

#include <QUrl>

namespace engine {

// Opens an address in the application the desktop chooses for it (browser,
// mail or phone application). Only http, https, mailto and tel are opened.
class UrlLauncher : public Plugin {
 public:
  ~UrlLauncher() override;
  virtual bool canLaunch(const QUrl& url) const = 0;
  // False when the address is refused or the desktop could not open it.
  virtual bool launch(const QUrl& url) = 0;
};

}  // namespace engine
