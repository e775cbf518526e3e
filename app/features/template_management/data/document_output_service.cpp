/*
 * Hands a finished PDF on to where the user wants it. Saving and sharing go through the shared
 * export service, while e-mail first tries the desktop's mail program and printing goes through
 * the print dialog it is given. Each operation stands alone, with no state kept between calls and
 * no order to observe.
 */
#include "features/template_management/data/document_output_service.h"

#include "engine/plugins/printing.h"
#include "kit/async.h"
#include "kit/file_names.h"
#include "kit/process_runner.h"

#include <QStringList>

#include <chrono>
#include <stdexcept>

namespace {

// xdg-email hands the message to the mail program and returns; a hung one must not hold the caller.
constexpr std::chrono::seconds kMailStartLimit{30};

}  // namespace

QCoro::Task<QString> DocumentOutputService::saveLocal(QByteArray bytes, QString fileName) {
  const QString safe = kit::sanitizeFileName(fileName);
  co_return co_await ErpExportService::savePdfBytes(std::move(bytes), safe);
}

QCoro::Task<ShareOutcome> DocumentOutputService::sharePdf(QString file, std::optional<QString> message) {
  const QString text = message.value_or(QStringLiteral("Document"));
  co_return co_await ErpExportService::shareFile(file, text);
}

QCoro::Task<ShareOutcome> DocumentOutputService::shareEmail(kit::ProcessRunner& runner, QString file,
                                                            QString subject) {
  // Each value is its own list entry, so a subject or path with spaces stays one argument.
  const QStringList arguments{QStringLiteral("--subject"), subject, QStringLiteral("--body"), kEmailBody,
                              QStringLiteral("--attach"), file};
  bool mailOpened = false;
  try {
    const kit::ProcessOutput output =
        co_await runner.run(QStringLiteral("xdg-email"), arguments, kMailStartLimit);
    // A non-zero exit code leads to the share sheet just as a `ProcessError` does. The flag
    // carries that outcome out of the try block, because C++ allows no `co_await` inside a catch
    // handler.
    mailOpened = output.exitCode == 0;
  } catch (const kit::ProcessError&) {
    // No mail program on this machine: the share sheet below.
  }
  if (mailOpened) co_return ShareOutcome{true, file};
  // The desktop share sheet has no subject line: it leads the text instead.
  const QString text = subject.isEmpty() ? kEmailBody : subject + u'\n' + kEmailBody;
  co_return co_await ErpExportService::shareFile(file, text);
}

QCoro::Task<ShareOutcome> DocumentOutputService::shareWhatsApp(QString file) {
  const QString text = QStringLiteral("Your document from Lumora");
  co_return co_await ErpExportService::shareFile(file, text);
}

QCoro::Task<bool> DocumentOutputService::printPdf(engine::Printing* printing, QByteArray bytes, QString name) {
  if (!printing) throw std::runtime_error("no print dialog on this machine");
  kit::Future<bool> printed;
  // The dialog answers through a callback, possibly after this call has returned. The lambda holds
  // its own handle to the future, and completing it resumes the coroutine waiting below.
  printing->printPdf(name, bytes, [printed](bool done) mutable { printed.complete(done); });
  co_return co_await printed;
}
