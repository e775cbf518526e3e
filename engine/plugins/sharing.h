#pragma once

#include "engine/plugin.h"

#include <QString>
#include <QStringList>

namespace engine {

// The desktop form of a share sheet: files are shown in the file manager and
// the text goes to the clipboard, for the user to pass on. False when a file
// does not exist or nothing could be handed over.
class Sharing : public Plugin {
 public:
  ~Sharing() override;
  virtual bool shareFiles(const QStringList& paths, const QString& text) = 0;
  virtual bool shareText(const QString& text) = 0;
};

}  // namespace engine
