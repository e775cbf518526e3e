/*
 * Lays out a volunteer's card as a one-page PDF and hands it to the share sheet. Sharing runs in a
 * fixed order: the permission check, the fonts, the drawing, the saved file, then the share. The
 * layout works in two passes over one list of lines, first to measure the text and then to draw it
 * inside a border of the height found.
 */
#include "features/ngo_ecosystem/data/services/ngo_volunteer_id_service.h"

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"

#include <stdexcept>
#include <vector>

const kit::Provider<NgoVolunteerIdService> ngoVolunteerIdServiceProvider{
    "ngoVolunteerIdServiceProvider", [](kit::Ref& ref) {
      // The service keeps only a reference to the store, so the store must outlive it.
      return std::make_shared<NgoVolunteerIdService>(ref.read(ngoEcosystemServiceProvider));
    }};

namespace {

constexpr double kCardMargin = 20;
constexpr double kCardBorder = 2;
constexpr double kCardPadding = 12;
const QColor kCardGreen(46, 125, 50);

// One centred line of the card with the space above it.
struct CardLine {
  QString text;
  PdfTextStyle style;
  double spaceAbove = 0;
};

// Draws the lines centred in a column `width` wide from `top`; gives the height they took (with
// drawing off, only measures).
double cardColumn(PdfDocument& pdf, const std::vector<CardLine>& lines, double left, double top, double width,
                  bool draw) {
  double y = top;
  for (const CardLine& line : lines) {
    y += line.spaceAbove;
    // Measured at the column width, so a long name or skill list that wraps pushes the lines below
    // it down.
    const double height = pdf.measureText(line.text, line.style, width).height();
    if (draw) pdf.drawText(QRectF(left, y, width, height), line.text, line.style, {.alignment = Qt::AlignHCenter | Qt::AlignTop});
    y += height;
  }
  return y - top;
}

}  // namespace

// A document id "ab12cd34" gives "volunteer_VOL-AB12CD.pdf".
QString NgoVolunteerIdService::fileNameFor(const VolunteerProfile& volunteer) {
  return QStringLiteral("volunteer_") + volunteer.volunteerId() + QStringLiteral(".pdf");
}

QByteArray NgoVolunteerIdService::cardPdf(const VolunteerProfile& volunteer) {
  PdfDocument pdf;
  const QSizeF page(PdfPageSize::fromMillimetres(105), PdfPageSize::fromMillimetres(148));
  pdf.addPage(page);
  const double width = page.width() - 2 * kCardMargin;
  // Drawn at once, because its height decides where the box below it starts.
  const double heading = cardColumn(pdf,
                                    {{QStringLiteral("VOLUNTEER ID CARD"), PdfFontService::textStyle(true, std::nullopt, 14)},
                                     {QStringLiteral("स्वयंसेवक पहचान पत्र"), PdfFontService::textStyle(false, std::nullopt, 9)}},
                                    kCardMargin, kCardMargin, width, true);
  std::vector<CardLine> inside{
      {volunteer.name, PdfFontService::textStyle(true, std::nullopt, 16)},
      {QStringLiteral("ID: ") + volunteer.volunteerId(), PdfFontService::textStyle(), 8},
      {QStringLiteral("Mobile: ") + volunteer.mobile, PdfFontService::textStyle()},
  };
  // Without skills the line is left out altogether, and the box becomes shorter by its height.
  if (!volunteer.skills.isEmpty()) {
    inside.push_back({QStringLiteral("Skills: ") + volunteer.skills.join(QStringLiteral(", ")),
                      PdfFontService::textStyle(false, std::nullopt, 9)});
  }
  inside.push_back({QStringLiteral("Dornavi Trust"), PdfFontService::textStyle(false, std::nullopt, 8), 8});
  inside.push_back({QStringLiteral("Morvashi, Rajasthan"), PdfFontService::textStyle(false, std::nullopt, 8)});
  // 2 of border and 12 of padding keep the text 14 away from the box's outer edge on each side.
  const double inset = kCardBorder + kCardPadding;
  const double innerWidth = width - 2 * inset;
  const double boxTop = kCardMargin + heading + 12;
  // Measures only, so the position 0, 0 does not matter; the width does, since it decides the
  // wrapping.
  const double innerHeight = cardColumn(pdf, inside, 0, 0, innerWidth, false);
  // The border is stroked on the box's edge: half of it lies inside.
  const double half = kCardBorder / 2;
  // Moving the edge in by 1 and taking 2 off the width and height keeps the whole stroke within
  // the box's outer bounds.
  pdf.drawBox(QRectF(kCardMargin + half, boxTop + half, width - kCardBorder, innerHeight + 2 * inset - kCardBorder),
              {.stroke = PdfStroke{kCardGreen, kCardBorder}});
  // Must use the same lines and width as the measuring pass, or the text would no longer fit the
  // border.
  cardColumn(pdf, inside, kCardMargin + inset, boxTop + inset, innerWidth, true);
  return pdf.finish();
}

// The profile is taken by value, so the coroutine owns it across its suspensions.
QCoro::Task<ShareOutcome> NgoVolunteerIdService::generateAndShare(VolunteerProfile volunteer) const {
  // A card shows the mobile number: a visitor gets the card of their own registration only.
  if (!m_store.callerIsAdministrator() && !m_store.registeredHere(volunteer.id))
    throw std::runtime_error("Only NGO administrators make another volunteer's card");
  // Has to finish before cardPdf, which measures and draws with these faces and cannot wait for
  // them itself.
  co_await PdfFontService::ensureLoaded();
  const QByteArray bytes = cardPdf(volunteer);
  const QString path = co_await ErpExportService::savePdfBytes(bytes, fileNameFor(volunteer));
  co_return co_await ErpExportService::shareFile(path);
}
