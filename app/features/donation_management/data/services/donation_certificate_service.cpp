/*
 * Lays out a one-page donation receipt or certificate as a PDF and saves it under a name built
 * from the receipt number. Both public generators run _generate(), which loads the fonts, reads
 * the language, draws on a worker thread and then saves. draw() is static and takes the language
 * and registration number as arguments, so the worker needs nothing from the service object.
 * Inside it a column object holds the y position that the drawing steps move down, so the order of
 * the calls is the order on the page.
 */
#include "features/donation_management/data/services/donation_certificate_service.h"

#include "core/config/deployment_settings.h"
#include "core/donations/donation_campaign.h"
#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "kit/file_names.h"
#include "kit/format.h"
#include "kit/money.h"
#include "kit/worker.h"

#include <QCoroFuture>

#include <algorithm>

namespace {

const QString kNgoName = QStringLiteral("Veltaro Foundation");
const QString kNgoNameHi = QStringLiteral("वेल्टारो फाउंडेशन");
constexpr double kMargin = 40;
const QColor kTitleBorder = QColor::fromRgb(DonationLook::certificateTitleBorder);
const QColor kVerifyBorder = QColor::fromRgb(DonationLook::certificateVerifyBorder);

QString pick(bool hindi, const char* english, const char* hindiText) {
  return hindi ? QString::fromUtf8(hindiText) : QString::fromUtf8(english);
}

// The page's one column, top down, every child centred across the width inside the margins.
class CertificateColumn {
 public:
  // A4 is about 595 points wide, so about 515 remain between the two margins. The document is held
  // by reference and has to outlive the column.
  explicit CertificateColumn(PdfDocument& pdf) : m_pdf(pdf), m_width(PdfPageSize::a4.width() - 2 * kMargin) {}

  double width() const { return m_width; }
  void gap(double points) { m_y += points; }
  void centred(const QString& text, const PdfTextStyle& style) { m_y += centredAt(m_y, text, style); }
  // Draws at the given y and returns the height used without moving the column; centred() adds
  // that height, while box() sets the new position itself.
  double centredAt(double y, const QString& text, const PdfTextStyle& style) {
    return m_pdf.drawText(QRectF(kMargin, y, m_width, PdfPageSize::a4.height()), text, style,
                          {.alignment = Qt::AlignHCenter | Qt::AlignTop});
  }
  // A label at the left and its value, bold, at the right, 3 points of space above and below.
  void row(const QString& label, const QString& value, const PdfTextStyle& plain, const PdfTextStyle& bold) {
    m_y += 3;
    const QRectF line(kMargin, m_y, m_width, PdfPageSize::a4.height());
    const double left = m_pdf.drawText(line, label, plain, {.alignment = Qt::AlignLeft | Qt::AlignTop});
    const double right = m_pdf.drawText(line, value, bold, {.alignment = Qt::AlignRight | Qt::AlignTop});
    // Both texts start at the same y and the taller one counts: a label 12 points high beside a
    // value wrapped to 24 moves the column by 3 + 24 + 3 = 30.
    m_y += std::max(left, right) + 3;
  }
  // A bordered box around one text, centred, sized to the text and its padding.
  void box(const QString& text, const PdfTextStyle& style, const PdfStroke& border, double padX, double padY) {
    const QSizeF size = m_pdf.measureText(text, style);
    // The padding is added on both sides of the centred text: text 200 wide on a page of 595 with
    // padX 24 gives a frame from 173.5 to 421.5, equally far from either edge.
    const QRectF frame((PdfPageSize::a4.width() - size.width()) / 2 - padX, m_y, size.width() + 2 * padX,
                       size.height() + 2 * padY);
    m_pdf.drawBox(frame, {.stroke = border});
    centredAt(m_y + padY, text, style);
    m_y = frame.bottom();
  }
  double y() const { return m_y; }
  void moveTo(double y) { m_y = y; }

 private:
  PdfDocument& m_pdf;
  double m_width;
  double m_y = kMargin;
};

}  // namespace

const kit::Provider<DonationCertificateService> donationCertificateServiceProvider{
    "donationCertificateServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<DonationCertificateService>(ref.read(deploymentSettingsProvider).ngoRegistrationNumber);
    }};

QString DonationCertificateService::donationQrPayload(const std::optional<QString>& campaignId,
                                                      const std::optional<QString>& schoolId) {
  if (campaignId) return DonationCampaign::buildQrPayload(QStringLiteral("ngo_001"), *campaignId);
  if (schoolId) return QStringLiteral("TESSARO|donate|ngo_001|school|") + *schoolId;
  return QStringLiteral("TESSARO|donate|ngo_001|general");
}

QString DonationCertificateService::fileName(Kind kind, const DonationRecord& donation) {
  const QString stem = kind == Kind::receipt ? QStringLiteral("receipt_") : QStringLiteral("certificate_");
  // The receipt number is data, so the finished name is sanitized as a whole. The stem keeps the
  // two documents of one donation from overwriting each other.
  return kit::sanitizeFileName(stem + donation.receiptNumber + QStringLiteral(".pdf"));
}

QByteArray DonationCertificateService::draw(Kind kind, const DonationRecord& d, const QString& registrationNumber,
                                            bool hindi) {
  PdfDocument pdf;
  pdf.addPage(PdfPageSize::a4);
  CertificateColumn column(pdf);
  const PdfTextStyle plain = PdfFontService::textStyle(false);
  const PdfTextStyle bold = PdfFontService::textStyle(true);

  column.centred(kNgoName, PdfFontService::textStyle(true, std::nullopt, 18));
  // Blank text counts as no number, so a setting of spaces leaves no dangling "Reg:" on the page.
  const QString reg = registrationNumber.trimmed().isEmpty() ? QString() : QStringLiteral(" · Reg: ") + registrationNumber;
  column.centred(kNgoNameHi + reg, PdfFontService::textStyle(false, std::nullopt, 9));
  column.gap(16);
  const QString title = kind == Kind::receipt ? pick(hindi, "DONATION RECEIPT", "दान रसीद")
                                              : pick(hindi, "THANK YOU CERTIFICATE", "धन्यवाद प्रमाण पत्र");
  column.box(title, bold, {kTitleBorder, 2}, 24, 8);
  column.gap(20);
  if (kind == Kind::certificate) {
    column.centred(QStringLiteral("This is to certify that ") + d.donorName +
                       QStringLiteral(" has generously contributed to our mission of rural education."),
                   PdfFontService::textStyle(false, std::nullopt, 12));
  }
  column.gap(16);
  column.row(pick(hindi, "Receipt No", "रसीद"), d.receiptNumber, plain, bold);
  column.row(pick(hindi, "Donor", "दाता"), d.donorName, plain, bold);
  if (!d.city.isEmpty()) column.row(pick(hindi, "City", "शहर"), d.city, plain, bold);
  column.row(pick(hindi, "Amount", "राशि"),
             QStringLiteral("₹") + kit::fixed(kit::rupeesOf(kit::paiseOf(d.amount)), 2), plain, bold);
  // Day and month carry no leading zero: the fifth of March starts with 5/3/.
  column.row(QStringLiteral("Date"),
             QStringLiteral("%1/%2/%3").arg(d.donatedAt.day()).arg(d.donatedAt.month()).arg(d.donatedAt.year()), plain,
             bold);
  column.row(QStringLiteral("Purpose"), d.purpose.isEmpty() ? DonationCategoryX::label(d.category) : d.purpose, plain,
             bold);
  column.row(QStringLiteral("Category"),
             DonationCategoryX::label(d.category) + QStringLiteral(" / ") + DonationCategoryX::labelHi(d.category),
             plain, bold);
  if (d.impactMessage && !d.impactMessage->isEmpty()) {
    column.gap(12);
    column.centred(*d.impactMessage, PdfFontService::textStyle(false, std::nullopt, 10));
  }

  // The foot sits on the bottom margin: the verification box, then the signature line.
  const PdfTextStyle scanStyle = PdfFontService::textStyle(false, std::nullopt, 8);
  const PdfTextStyle codeStyle = PdfFontService::textStyle(false, std::nullopt, 7);
  const PdfTextStyle lineStyle = PdfFontService::textStyle(false, std::nullopt, 10);
  const PdfTextStyle signStyle = PdfFontService::textStyle(false, std::nullopt, 9);
  const QString scan = pick(hindi, "Scan to Verify", "सत्यापन के लिए स्कैन करें");
  const QString code = d.qrVerificationCode.value_or(QStringLiteral("TESSARO|cert|") + d.ngoId + u'|' + d.receiptNumber);
  const QString underline(23, QLatin1Char('_'));
  const QString signatory = pick(hindi, "Authorized Signatory", "अधिकृत हस्ताक्षर");
  // The foot is measured before it is drawn, since its top can only be found from its height. The
  // code is measured at the column width less 8 points of padding on each side, so a long code
  // counts with its wrapped lines.
  const QSizeF scanSize = pdf.measureText(scan, scanStyle);
  const QSizeF codeSize = pdf.measureText(code, codeStyle, column.width() - 16);
  // The 8, 4 and 8 are the top padding, the gap between the texts and the bottom padding. The
  // drawing below repeats them, so change both together. With texts 10 and 9 high the box is 39.
  const double boxHeight = 8 + scanSize.height() + 4 + codeSize.height() + 8;
  const double footHeight = boxHeight + 8 + pdf.measureText(underline, lineStyle).height() +
                            pdf.measureText(signatory, signStyle).height();
  // A foot 70 high on a page of 842 starts at 842 - 40 - 70 = 732. When the rows above already
  // reach 750 it starts there instead, so it does not cover them.
  column.moveTo(std::max(column.y(), PdfPageSize::a4.height() - kMargin - footHeight));
  const double boxWidth = std::min(column.width(), std::max(scanSize.width(), codeSize.width()) + 16);
  const QRectF frame((PdfPageSize::a4.width() - boxWidth) / 2, column.y(), boxWidth, boxHeight);
  pdf.drawBox(frame, {.stroke = PdfStroke{kVerifyBorder, 1}});
  column.moveTo(frame.top() + 8);
  column.centred(scan, scanStyle);
  column.gap(4);
  column.centred(code, codeStyle);
  // Taken from the frame and not from the end of the text, so the signature line keeps its 8
  // points from the box border.
  column.moveTo(frame.bottom() + 8);
  column.centred(underline, lineStyle);
  column.centred(signatory, signStyle);
  return pdf.finish();
}

QCoro::Task<QString> DonationCertificateService::generateReceipt(DonationRecord donation) {
  return _generate(Kind::receipt, std::move(donation));
}

QCoro::Task<QString> DonationCertificateService::generateThankYouCertificate(DonationRecord donation) {
  return _generate(Kind::certificate, std::move(donation));
}

QCoro::Task<QString> DonationCertificateService::_generate(Kind kind, DonationRecord donation) {
  // draw() takes its text styles from PdfFontService, so the fonts have to be loaded before the
  // worker starts.
  co_await PdfFontService::ensureLoaded();
  const bool hindi = AppLocale::isHindi();
  // Everything is copied into the lambda: the worker then reads neither this object nor the
  // language switch, and `donation` stays here for the file name. The language is read once, so
  // one page cannot mix two settings.
  auto drawing = [kind, donation, reg = m_registrationNumber, hindi] { return draw(kind, donation, reg, hindi); };
  const QByteArray bytes = co_await kit::onWorker(std::move(drawing));
  co_return co_await ErpExportService::savePdfBytes(bytes, fileName(kind, donation));
}
