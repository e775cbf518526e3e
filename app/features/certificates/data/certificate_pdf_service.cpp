/*
 * Turns a certificate request and a school into a one-page PDF, stores it and passes the stored
 * file on for sharing. generate() loads the fonts, runs draw() on a worker and saves the bytes
 * under fileName(). draw() works from both ends of the page: heading, title box and body flow down
 * from the top margin, while the footer is measured first and placed upwards from the bottom
 * margin. The text helpers depend on nothing but their arguments.
 */
#include "features/certificates/data/certificate_pdf_service.h"

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "kit/worker.h"

#include <QCoroFuture>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

constexpr double kMargin = 48;

PdfTextStyle style(double size, bool bold = false) {
  return PdfFontService::textStyle(bold, std::nullopt, size);
}

}  // namespace

QString CertificatePdfService::dateText(const QDate& date) {
  return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

// Each kind has its own wording, and absent optional details get a substitute: a missing reason
// becomes a standard sentence, a missing event a general phrase. A given reason is inserted as its
// own sentence, so it should bring its own full stop.
QString CertificatePdfService::bodyText(const CertificateRequest& r) {
  switch (r.type) {
    case CertificateType::transferCertificate:
      return QStringLiteral("This is to certify that %1, Roll No. %2, studying in %3, was a bonafide student of this "
                            "institution. ")
                 .arg(r.studentName, r.rollNumber, r.className) +
             r.reason.value_or(QStringLiteral("The student has applied for Transfer Certificate.")) +
             QStringLiteral(" We wish the student success in future endeavours.");
    case CertificateType::bonafide:
      return QStringLiteral("This is to certify that %1, Roll No. %2, is a bonafide student of %3 in this school for "
                            "the current academic session.")
          .arg(r.studentName, r.rollNumber, r.className);
    case CertificateType::merit:
      return QStringLiteral("This certificate is awarded to %1, Roll No. %2, Class %3, for outstanding academic "
                            "performance ")
                 .arg(r.studentName, r.rollNumber, r.className) +
             (r.event ? QStringLiteral("in ") + *r.event : QStringLiteral("during the academic year")) +
             QStringLiteral(".");
    case CertificateType::participation:
      return QStringLiteral("This is to certify that %1, Roll No. %2, Class %3, actively participated in ")
                 .arg(r.studentName, r.rollNumber, r.className) +
             r.event.value_or(QStringLiteral("school activities")) + QStringLiteral(" on ") +
             dateText(r.issueDate.date()) + QStringLiteral(".");
  }
  return {};
}

// Works on UTF-16 units, so the name keeps its length in units: "Asha K. Rao" as a merit
// certificate gives "cert_merit_Asha_K__Rao.pdf", with the full stop and the space after it each
// replaced.
QString CertificatePdfService::fileName(const CertificateRequest& request) {
  QString name = request.studentName;
  for (QChar& c : name) {
    const char16_t u = c.unicode();
    const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    if (!keep) c = u'_';
  }
  return QStringLiteral("cert_") + CertificateTypeX::name(request.type) + u'_' + name + QStringLiteral(".pdf");
}

QByteArray CertificatePdfService::draw(const CertificateRequest& request, const School& school) {
  PdfDocument doc;
  doc.addPage(PdfPageSize::a4);
  const QSizeF page = doc.pageSize();
  const double width = page.width() - 2 * kMargin;
  const double bottom = page.height() - kMargin;
  const PdfTextOptions centred{.alignment = Qt::AlignHCenter | Qt::AlignTop};
  // Draws centred text from y down to the bottom margin and returns the height used, which the
  // caller adds to y to find the next line's start.
  const auto line = [&](double y, const QString& text, const PdfTextStyle& s) {
    return doc.drawText(QRectF(kMargin, y, width, bottom - y), text, s, centred);
  };
  double y = kMargin;
  y += line(y, school.name, style(18, true));
  y += line(y, QStringLiteral("UDISE: ") + school.udiseCode, style(9));
  y += 8;
  y += line(y, school.address, style(9));
  y += 24;

  const PdfTextStyle titleStyle = style(16, true);
  const QString title = CertificateTypeX::label(request.type).toUpper();
  // Wrapping at 48 less than the content width leaves room for 24 of padding on each side, so the
  // box stays within the margins. A title measuring 200 by 20 gets a box of 248 by 36, centred on
  // the page, and the inset of 24 and 8 restores exactly 200 by 20 for the text.
  const QSizeF titleSize = doc.measureText(title, titleStyle, width - 48);
  const QRectF titleBox((page.width() - titleSize.width() - 48) / 2, y, titleSize.width() + 48,
                        titleSize.height() + 16);
  doc.drawBox(titleBox, {.stroke = PdfStroke{QColor::fromRgba(AppColors::primary), 2}});
  doc.drawText(titleBox.adjusted(24, 8, -24, -8), title, titleStyle, centred);
  y = titleBox.bottom() + 24;

  PdfTextOptions justified{.alignment = Qt::AlignJustify | Qt::AlignTop};
  justified.lineSpacing = 1.6;
  doc.drawText(QRectF(kMargin, y, width, bottom - y), bodyText(request), style(12), justified);

  // The footer stands on the content area's foot: its height is its taller side's.
  const QString date = QStringLiteral("Date: ") + dateText(request.issueDate.date());
  const QString roll = QStringLiteral("Roll No: ") + request.rollNumber;
  const QString rule = QString(17, u'_');
  const QString principal = QStringLiteral("Principal");
  const double half = width / 2;
  // Heights are measured with the same styles and half width used for drawing below; if one
  // changes without the other, the footer no longer ends on the bottom margin.
  const double leftHeight = doc.measureText(date, style(10), half).height() + doc.measureText(roll, style(10), half).height();
  const double rightHeight = doc.measureText(rule, style(10), half).height() +
                             doc.measureText(principal, style(10), half).height() +
                             doc.measureText(school.principalName, style(9), half).height();
  const double rowTop = bottom - std::max(leftHeight, rightHeight);
  const PdfTextOptions left{.alignment = Qt::AlignLeft | Qt::AlignTop};
  const PdfTextOptions right{.alignment = Qt::AlignRight | Qt::AlignTop};
  // The shorter side is centred against the taller one. With 24 on the left and 34 on the right,
  // the left starts 5 below rowTop and the right starts at rowTop.
  double ly = rowTop + (std::max(leftHeight, rightHeight) - leftHeight) / 2;
  ly += doc.drawText(QRectF(kMargin, ly, half, bottom - ly), date, style(10), left);
  doc.drawText(QRectF(kMargin, ly, half, bottom - ly), roll, style(10), left);
  double ry = rowTop + (std::max(leftHeight, rightHeight) - rightHeight) / 2;
  const double rx = kMargin + half;
  ry += doc.drawText(QRectF(rx, ry, half, bottom - ry), rule, style(10), right);
  ry += doc.drawText(QRectF(rx, ry, half, bottom - ry), principal, style(10), right);
  doc.drawText(QRectF(rx, ry, half, bottom - ry), school.principalName, style(9), right);
  return doc.finish();
}

// The fonts must be loaded before the worker starts, because draw() relies on them.
QCoro::Task<QString> CertificatePdfService::generate(CertificateRequest request, School school) {
  co_await PdfFontService::ensureLoaded();
  if (!PdfFontService::isLoaded()) throw PdfFontError("Call PdfFontService.ensureLoaded() before generating PDFs.");
  // Captures copies, so the worker's drawing does not refer to this coroutine's parameters, and
  // request remains available for the file name afterwards.
  auto drawing = [request, school] { return draw(request, school); };
  QByteArray bytes;
  QString failure;
  try {
    bytes = co_await kit::onWorker(std::move(drawing));
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  // A drawing error is carried out of the handler as text and thrown again as a runtime_error, so
  // callers get its description but not its original type. Nothing is saved in that case.
  if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
  co_return co_await ErpExportService::savePdfBytes(std::move(bytes), fileName(request));
}

QCoro::Task<ShareOutcome> CertificatePdfService::share(QString file) {
  co_return co_await ErpExportService::shareFile(file, kShareText);
}
