#pragma once

#include "core/export/erp_export_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace engine {
class Printing;
}

namespace kit {
class ProcessRunner;
}

// Where a finished document goes: the documents folder, the share sheet, a new e-mail or the printer.
// Keeps no state; the mail program and the print dialog are handed in by the caller.
class DocumentOutputService {
 public:
  static inline const QString kEmailBody = QStringLiteral("Please find attached document.");

  // Writes the bytes into the documents folder as the name made safe by the file-name sanitiser (every
  // script's letters stay, a separator or blank becomes "_"), replacing a file of that name. Gives the path.
  static QCoro::Task<QString> saveLocal(QByteArray bytes, QString fileName);
  // The share sheet with the message, "Document" without one.
  static QCoro::Task<ShareOutcome> sharePdf(QString file, std::optional<QString> message = std::nullopt);
  // A new e-mail through xdg-email with the subject, the body above and the file attached; when the mail
  // program is missing or fails, the share sheet with the subject and the body as its text. `handedOver`
  // is true when either took the file.
  static QCoro::Task<ShareOutcome> shareEmail(kit::ProcessRunner& runner, QString file, QString subject);
  // The share sheet with "Your document from Lumora": the user picks the messaging app there.
  static QCoro::Task<ShareOutcome> shareWhatsApp(QString file);
  // The print dialog with `name` as the job name; the document's own pages go as they are. True when it
  // went to a printer, false when the user cancelled. Without a print dialog: std::runtime_error.
  static QCoro::Task<bool> printPdf(engine::Printing* printing, QByteArray bytes, QString name);
};
