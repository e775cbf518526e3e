#pragma once

// A print dialog for page tests (app tests only: it needs the engine's plugin interfaces).
#include "engine/plugins/printing.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace lumora::test {

// Records every document handed to the print dialog. The dialog stays "open" until the test closes it
// with close(), unless `closeAtOnce` answers at once with `printed`.
class FakePrinting : public engine::Printing {
 public:
  struct Job {
    QString name;
    QByteArray pdf;
  };
  QList<Job> jobs;
  bool closeAtOnce = false;
  bool printed = true;

  void printPdf(const QString& jobName, const QByteArray& pdf, std::function<void(bool)> done) override {
    jobs.append({jobName, pdf});
    if (closeAtOnce) {
      done(printed);
    } else {
      m_open = std::move(done);
    }
  }
  bool isOpen() const { return static_cast<bool>(m_open); }
  // Closes the open dialog as printed (or cancelled).
  void close(bool asPrinted = true) {
    auto done = std::move(m_open);
    m_open = nullptr;
    if (done) done(asPrinted);
  }

 private:
  std::function<void(bool)> m_open;
};

}  // namespace lumora::test
