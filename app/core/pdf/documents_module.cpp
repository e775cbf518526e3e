/*
 * Opens the documents module on first use and keeps the outcome, either its function table or the
 * reason it failed, for the rest of the process.
 */
#include "core/pdf/documents_module.h"

#include "core/logging/app_logger.h"
#include "core/platform/app_module.h"

namespace {

struct OpenedModule {
  const DocumentsModule* api = nullptr;
  QString error;
};

OpenedModule openDocumentsModule() {
  const AppModuleSymbol entry =
      resolveInAppModule(QStringLiteral("the documents module"),
                         QString::fromLatin1(kDocumentsModuleFileName), kDocumentsModuleEntryName);
  if (!entry.address) return {.error = entry.error};
  const DocumentsModule* api = reinterpret_cast<DocumentsModuleEntry>(entry.address)();
  if (!api) return {.error = QStringLiteral("the documents module gave no writers")};
  return {.api = api, .error = {}};
}

}  // namespace

const DocumentsModule* documentsModule(QString* error) {
  // A static local is initialised once, with other threads waiting for it. A failure is kept as
  // well: it is logged once, and later calls get the same error without another attempt.
  static const OpenedModule module = [] {
    OpenedModule opened = openDocumentsModule();
    if (!opened.api) {
      AppLogger::error(QStringLiteral("PDFs and spreadsheets cannot be written"), QStringLiteral("Documents"),
                       opened.error);
    }
    return opened;
  }();
  if (!module.api && error) *error = module.error;
  return module.api;
}
