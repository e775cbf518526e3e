#pragma once

#include "engine/plugin.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace engine {

// The platform's print dialog for a finished PDF document. `done` gets true
// when the document went to a printer, false when the user cancelled or the
// document could not be printed.
class Printing : public Plugin {
 public:
  ~Printing() override;
  virtual void printPdf(const QString& jobName, const QByteArray& pdf, std::function<void(bool)> done) = 0;
};

}  // namespace engine
