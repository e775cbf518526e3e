#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/printing.h"

#include <QPointer>
#include <QWidget>

class QPrinter;

namespace plugins {

// Shows the print dialog for a PDF and prints its pages on the chosen printer.
class PrintingPlugin final : public engine::Printing {
 public:
  explicit PrintingPlugin(QWidget* view);
  void printPdf(const QString& jobName, const QByteArray& pdf, std::function<void(bool)> done) override;

 private:
  QPointer<QWidget> m_view;
};

// Prints every page of a PDF on `printer`, each page scaled to the printable
// area with its proportions kept. False when the bytes are no readable PDF.
bool PrintPdfDocument(QPrinter& printer, const QByteArray& pdf);

}  // namespace plugins

void RegisterPrintingPlugin(engine::PluginRegistrar& registrar);
