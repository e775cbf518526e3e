/*
 * Draws a student's ID card as a one-page A4 PDF with the front and the back side by side. The
 * fonts and both images are made ready first; then a worker thread draws from copies. Each side is
 * painted in layers: white shell, content clipped to the rounded card, border. Within a side,
 * CardSide keeps a cursor that moves down as parts are drawn, while the bottom band is placed from
 * the lower edge. What is drawn straight on the document does not move the cursor, so the caller
 * adds that space itself.
 */
#include "features/student_management/data/student_id_card_service.h"

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "core/theme/app_tokens.h"
#include "features/student_management/presentation/student_management_look.h"
#include "core/school_context/data/record_images.h"
#include "features/student_management/domain/student_list_view.h"

#include <QCoroFuture>
#include <QFuture>
#include <QStringList>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Resolved once at start-up and constant from then on, so the worker thread that draws the card
// only reads them.
const QColor kGreen = AppColors::color(StudentIdCardInk::green);
const QColor kDarkGreen = AppColors::color(StudentIdCardInk::darkGreen);
const QColor kRed = AppColors::color(StudentIdCardInk::red);
const QColor kGrey = AppColors::color(StudentIdCardInk::grey);
const QColor kLightGrey = AppColors::color(StudentIdCardInk::lightGrey);
const QColor kWhite = AppColors::color(AppColors::surface);
const QColor kInk = AppColors::color(StudentIdCardInk::ink);

constexpr double kRowGap = 18;
constexpr double kTopGap = 24;
constexpr double kBorder = 2;
constexpr double kDetailInset = 10;
// Applied both when a block is measured and when wrapped text is drawn. If the two differed, the
// text would no longer fill the height reserved for it. A face line of 10 pt counts as 8.5.
constexpr double kLineFactor = 0.85;

// Parts are trimmed and blank ones dropped, so {"A", " ", "B"} with ", " gives "A, B" and no
// doubled separator. All blank gives an empty string, which callers test for.
QString joinNonEmpty(const QStringList& parts, const QString& separator) {
  QStringList kept;
  for (const QString& p : parts) {
    if (!p.trimmed().isEmpty()) kept << p.trimmed();
  }
  return kept.join(separator);
}

QString initialOf(const QString& text, const QString& fallback) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? fallback : trimmed.left(1).toUpper();
}

// One side of the card being laid out from the top down inside its clipped area.
class CardSide {
 public:
  // The document is held by reference and must outlive this object. The cursor starts at the top
  // edge of the area.
  CardSide(PdfDocument& pdf, QRectF area) : m_pdf(pdf), m_area(area), m_y(area.top()) {}

  // The card's lines stand closer than the face's own spacing, so that every detail row fits the 86 mm side.
  double lineHeight(const PdfTextStyle& style) const {
    // "Ag" has both an ascender and a descender, so the height is the same for every text in this
    // style.
    return m_pdf.measureText(QStringLiteral("Ag"), style).height() * kLineFactor;
  }
  // The height of `text` wrapped `width` wide, at most `maxLines` lines.
  double blockHeight(const QString& text, const PdfTextStyle& style, double width, int maxLines) const {
    // An empty text still takes one line, and a text that wraps to 5 lines with a limit of 3 is
    // given 3.
    const qsizetype lines =
        std::clamp<qsizetype>(qsizetype(m_pdf.textLines(text, style, width).size()), 1, maxLines);
    return double(lines) * lineHeight(style);
  }

  void header(const School& school, const std::optional<QImage>& logo) {
    constexpr double kLogo = 26;
    const double left = m_area.left() + 6;
    const double right = m_area.right() - 6;
    // The text column starts 6 + 26 + 5 = 37 pt from the left edge of the area, whether or not
    // there is a logo.
    const double textLeft = left + kLogo + 5;
    const double textWidth = right - textLeft;
    const PdfTextStyle nameStyle = PdfFontService::textStyle(true, kDarkGreen, 8);
    const PdfTextStyle placeStyle = PdfFontService::textStyle(false, kGrey, 5.5);
    const QString place =
        joinNonEmpty({school.village, school.tehsil, school.district}, QStringLiteral(", "));
    // The name may take two lines, so its height has to be known before anything in the row can be
    // placed.
    const double nameHeight = blockHeight(school.name, nameStyle, textWidth, 2);
    const double placeHeight = place.isEmpty() ? 0 : lineHeight(placeStyle);
    const double textHeight = nameHeight + placeHeight;
    // The taller of logo and text sets the row, and the other is centred in it: text 20 pt high
    // beside the 26 pt logo starts 3 pt lower.
    const double rowHeight = std::max(kLogo, textHeight);
    const double top = m_y + 5;

    const QRectF circle(left, top + (rowHeight - kLogo) / 2, kLogo, kLogo);
    if (logo) {
      // A corner radius of half the side turns the square clip into a circle. The clip is taken
      // off before the ring is drawn, or the outer half of its stroke would be cut away.
      m_pdf.pushClip(circle, kLogo / 2);
      m_pdf.drawImage(circle, *logo, PdfImageFit::cover);
      m_pdf.popClip();
    } else {
      m_pdf.drawText(circle, initialOf(school.name, QStringLiteral("S")),
                     PdfFontService::textStyle(true, kGreen, 12),
                     {.alignment = Qt::AlignHCenter | Qt::AlignVCenter, .wrap = false});
    }
    m_pdf.drawBox(circle, {.stroke = PdfStroke{kGreen, 0.5}, .cornerRadius = kLogo / 2});

    const double textTop = top + (rowHeight - textHeight) / 2;
    m_pdf.drawText(QRectF(textLeft, textTop, textWidth, nameHeight), school.name, nameStyle,
                   {.maxLines = 2, .lineFactor = kLineFactor});
    if (!place.isEmpty()) {
      m_pdf.drawText(QRectF(textLeft, textTop + nameHeight, textWidth, placeHeight), place, placeStyle,
                     {.wrap = false});
    }
    // Leaves 5 pt below the row, as above it. With the 1.5 pt rule, a 26 pt row moves the cursor
    // by 5 + 26 + 5 + 1.5 = 37.5 pt.
    m_y = top + rowHeight + 5;
    m_pdf.drawBox(QRectF(m_area.left(), m_y, m_area.width(), 1.5), {.fill = kGreen});
    m_y += 1.5;
  }

  void space(double points) { m_y += points; }

  // Centred text of at most `maxLines` lines.
  void centred(const QString& text, const PdfTextStyle& style, int maxLines) {
    const double width = m_area.width() - 2 * kDetailInset;
    // The measured height is both the drawing box and the step of the cursor, so a name of two
    // lines pushes down what follows.
    const double height = blockHeight(text, style, width, maxLines);
    m_pdf.drawText(
        QRectF(m_area.left() + kDetailInset, m_y, width, height), text, style,
        {.alignment = Qt::AlignHCenter | Qt::AlignTop, .maxLines = maxLines, .lineFactor = kLineFactor});
    m_y += height;
  }

  // Label, colon and value stand in three columns. Rows of one side must be given the same
  // labelWidth for their colons to line up.
  void detailRow(const QString& label, const QString& value, double labelWidth, const QColor& valueColor,
                 int maxLines = 1) {
    const PdfTextStyle labelStyle = PdfFontService::textStyle(true, kGrey, 8);
    const PdfTextStyle colonStyle = PdfFontService::textStyle(false, kGrey, 8);
    const PdfTextStyle valueStyle = PdfFontService::textStyle(true, valueColor, 8);
    const double left = m_area.left() + kDetailInset;
    const double right = m_area.right() - kDetailInset;
    const QString colon = QStringLiteral(": ");
    const double colonWidth = m_pdf.measureText(colon, colonStyle).width();
    const double valueLeft = left + labelWidth + colonWidth;
    const double valueWidth = right - valueLeft;
    const double line = lineHeight(valueStyle);
    double height = line;
    // Only a row allowed several lines is measured by its text; the others stay one line high and
    // are drawn unwrapped.
    if (maxLines > 1) height = blockHeight(value, valueStyle, valueWidth, maxLines);
    height = std::max(height, line);
    // With 1.5 pt above and below, a one-line row takes its line height plus 3 pt.
    m_y += 1.5;
    m_pdf.drawText(QRectF(left, m_y, labelWidth, line), label, labelStyle, {.wrap = false});
    m_pdf.drawText(QRectF(left + labelWidth, m_y, colonWidth + 1, line), colon, colonStyle, {.wrap = false});
    m_pdf.drawText(QRectF(valueLeft, m_y, valueWidth, height), value, valueStyle,
                   maxLines > 1 ? PdfTextOptions{.maxLines = maxLines, .lineFactor = kLineFactor}
                                : PdfTextOptions{.wrap = false});
    m_y += height + 1.5;
  }

  // The band across the bottom of the side; answers its top.
  double bottomBand(const QString& text) {
    const PdfTextStyle style = PdfFontService::textStyle(false, kWhite, 6);
    // The 3 pt above and below the line match the inset of the text box below. The cursor is
    // neither read nor moved, so the band stays at the bottom however many rows were drawn.
    const double height = 3 + lineHeight(style) + 3;
    const QRectF band(m_area.left(), m_area.bottom() - height, m_area.width(), height);
    m_pdf.drawBox(band, {.fill = kGreen});
    m_pdf.drawText(band.adjusted(6, 3, -6, -3), text, style,
                   {.alignment = Qt::AlignHCenter | Qt::AlignVCenter, .wrap = false});
    return band.top();
  }

  double y() const { return m_y; }
  const QRectF& area() const { return m_area; }
  PdfDocument& pdf() { return m_pdf; }

 private:
  PdfDocument& m_pdf;
  QRectF m_area;
  double m_y;
};

void drawShell(PdfDocument& pdf, const QRectF& card) {
  pdf.drawBox(card, {.fill = kWhite, .cornerRadius = 8});
}

// A stroke lies half on each side of its path. Moving the path in by 1 pt keeps the 2 pt border
// inside the card, and the radius shrinks with it from 8 to 7.
void drawBorder(PdfDocument& pdf, const QRectF& card) {
  const double half = kBorder / 2;
  pdf.drawBox(card.adjusted(half, half, -half, -half),
              {.stroke = PdfStroke{kGreen, kBorder}, .cornerRadius = 8 - half});
}

// The content reaches to the middle of the border, 1 pt inside the card. The border is painted
// later over that last point, so no white gap shows between them.
QRectF contentOf(const QRectF& card) {
  return card.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
}

void drawFront(PdfDocument& pdf, const QRectF& card, const School& school, const StudentProfile& student,
               const StudentIdCardImages& images) {
  drawShell(pdf, card);
  const QRectF area = contentOf(card);
  // The radius of 7 is the card's 8 less the 1 pt inset, so the clip runs parallel to the card's
  // corners. It stays in force until the popClip before the border.
  pdf.pushClip(area, 7);
  CardSide side(pdf, area);
  side.header(school, images.logo);
  side.space(8);

  // The photo is 74 pt wide, and starting 37 pt left of the centre puts it in the middle.
  const QRectF photo(area.center().x() - 37, side.y(), 74, 86);
  pdf.drawBox(photo, {.fill = kLightGrey, .cornerRadius = 4});
  if (images.photo) {
    // The picture begins 1.5 pt in, exactly where the frame ends.
    const QRectF inner = photo.adjusted(1.5, 1.5, -1.5, -1.5);
    pdf.pushClip(inner, 3);
    pdf.drawImage(inner, *images.photo, PdfImageFit::cover);
    pdf.popClip();
  } else {
    pdf.drawText(photo, initialOf(student.name, QStringLiteral("?")),
                 PdfFontService::textStyle(true, kGreen, 30),
                 {.alignment = Qt::AlignHCenter | Qt::AlignVCenter, .wrap = false});
  }
  // Drawn after the picture or the initial. The path lies 0.75 pt in, half of the 1.5 pt stroke,
  // so the frame covers the outermost 1.5 pt of the photo box.
  pdf.drawBox(photo.adjusted(0.75, 0.75, -0.75, -0.75), {.stroke = PdfStroke{kRed, 1.5}, .cornerRadius = 4});
  // The photo was drawn straight on the document, so its 86 pt height and a gap of 6 are added to
  // the cursor here.
  side.space(86 + 6);

  side.centred(student.name.toUpper(), PdfFontService::textStyle(true, kRed, 12), 2);
  side.centred(QStringLiteral("Student"), PdfFontService::textStyle(true, kDarkGreen, 8), 1);
  side.space(6);

  const QString dash = QStringLiteral("-");
  // The label width of 54 is repeated in all five rows to keep their colons in one column.
  side.detailRow(QStringLiteral("ID No."), student.studentIdCode, 54, kRed);
  side.detailRow(QStringLiteral("Class"),
                 StudentListView::classLabel(student.className) + QStringLiteral(" - ") + student.section, 54,
                 kRed);
  side.detailRow(QStringLiteral("Roll No."), student.rollNumber, 54, kRed);
  side.detailRow(QStringLiteral("Blood Group"), student.bloodGroup.value_or(dash), 54, kRed);
  side.detailRow(QStringLiteral("Mobile"), student.parentMobile, 54, kRed);

  side.bottomBand(school.name);
  // The clip must go before the border is drawn, since the outer half of the border lies outside
  // the clipped area.
  pdf.popClip();
  drawBorder(pdf, card);
}

// Uses the same shell, clip, header and border order as the front, so both sides match in outline.
void drawBack(PdfDocument& pdf, const QRectF& card, const School& school, const StudentProfile& student,
              const StudentIdCardImages& images) {
  drawShell(pdf, card);
  const QRectF area = contentOf(card);
  pdf.pushClip(area, 7);
  CardSide side(pdf, area);
  side.header(school, images.logo);
  side.space(8);
  // The code carries only the student's ID code as UTF-8 bytes. Its 64 pt square is centred by
  // starting 32 pt left of the middle.
  pdf.drawQr(QRectF(area.center().x() - 32, side.y(), 64, 64), student.studentIdCode.toUtf8(), kInk);
  // Moves the cursor past the square, which it does not know about, plus a gap of 8.
  side.space(64 + 8);

  const QString dash = QStringLiteral("-");
  // The student's own address leads, followed by the school's place; blank parts leave no stray
  // comma.
  const QString address = joinNonEmpty(
      {student.address.value_or(QString()), school.village, school.district, school.state, school.pincode},
      QStringLiteral(", "));
  // The parent's name is used only when no father's name is recorded.
  side.detailRow(QStringLiteral("S/D/W of"), student.fatherName.value_or(student.parentName), 52, kDarkGreen);
  side.detailRow(QStringLiteral("D.O.B"), student.dateOfBirth.value_or(dash), 52, kDarkGreen);
  side.detailRow(QStringLiteral("Blood"), student.bloodGroup.value_or(dash), 52, kDarkGreen);
  // The one row that may wrap, up to three lines; a join with nothing in it prints the dash.
  side.detailRow(QStringLiteral("Address"), address.isEmpty() ? dash : address, 52, kDarkGreen, 3);

  // The band is drawn even when the school has neither phone nor website. Its top is the anchor
  // for the signature, which is laid out from there upwards.
  const double bandTop = side.bottomBand(joinNonEmpty(
      {school.schoolPhone.value_or(QString()), school.website.value_or(QString())}, QStringLiteral("  •  ")));
  // The principal's signature line stands right, 4 pt above the band.
  const PdfTextStyle nameStyle = PdfFontService::textStyle(true, kDarkGreen, 7);
  const PdfTextStyle roleStyle = PdfFontService::textStyle(true, kRed, 7);
  const double nameHeight = side.lineHeight(nameStyle);
  const double roleHeight = side.lineHeight(roleStyle);
  // At least the 80 pt of the signature line, or as wide as the longer of the two texts.
  const double blockWidth = std::max({80.0, pdf.measureText(school.principalName, nameStyle).width(),
                                      pdf.measureText(QStringLiteral("Principal"), roleStyle).width()});
  // A long name cannot widen the block past the insets: it gets at most the width of the area less
  // 20 pt.
  const double blockWidthKept = std::min(blockWidth, area.width() - 2 * kDetailInset);
  const double right = area.right() - kDetailInset;
  const double left = right - blockWidthKept;
  // From here each position is taken from the one below it: 6 pt above the band ends the role, on
  // it stands the name, and over the name the line.
  const double bottom = bandTop - 4 - 2;
  const double roleTop = bottom - roleHeight;
  const double nameTop = roleTop - nameHeight;
  const double lineY = nameTop - 1 - 0.3;
  // Centres the 80 pt line in the block: a block of 100 starts it 10 pt in.
  const double lineLeft = left + (blockWidthKept - 80) / 2;
  // The limits matter when the block was capped below 80: at 70 the start would be 5 pt left of
  // the block, so the line begins at the block's edge and is 70 long.
  pdf.drawBox(QRectF(std::max(lineLeft, left), lineY - 0.3, std::min(80.0, blockWidthKept), 0.6),
              {.fill = kGrey});
  pdf.drawText(QRectF(left, nameTop, blockWidthKept, nameHeight), school.principalName, nameStyle,
               {.alignment = Qt::AlignHCenter | Qt::AlignTop, .wrap = false});
  pdf.drawText(QRectF(left, roleTop, blockWidthKept, roleHeight), QStringLiteral("Principal"), roleStyle,
               {.alignment = Qt::AlignHCenter | Qt::AlignTop, .wrap = false});
  pdf.popClip();
  drawBorder(pdf, card);
}

}  // namespace

QByteArray StudentIdCardService::drawIdCard(const School& school, const StudentProfile& student,
                                            const StudentIdCardImages& images) {
  PdfDocument pdf;
  pdf.addPage(PdfPageSize::a4);
  const double margin = PdfPageSize::fromMillimetres(20);
  const double rowWidth = 2 * kCardWidth + kRowGap;
  // The margins cancel out here, so the pair of cards is centred on the full width of the page.
  const double left = margin + (PdfPageSize::a4.width() - 2 * margin - rowWidth) / 2;
  const double top = margin + kTopGap;
  drawFront(pdf, QRectF(left, top, kCardWidth, kCardHeight), school, student, images);
  drawBack(pdf, QRectF(left + kCardWidth + kRowGap, top, kCardWidth, kCardHeight), school, student, images);
  return pdf.finish();
}

QCoro::Task<QByteArray> StudentIdCardService::buildIdCardPdf(School school, StudentProfile student) const {
  // Has to be complete before the worker starts, because the drawing measures text with these
  // faces.
  co_await PdfFontService::ensureLoaded();
  StudentIdCardImages images;
  // A missing or blank address skips the fetch and leaves the image empty, and the card then shows
  // an initial in its place. The two images are fetched one after the other.
  if (school.logoUrl && !school.logoUrl->trimmed().isEmpty())
    images.logo = co_await fetchRecordImage(m_fetcher, m_fetchOptions, *school.logoUrl);
  if (student.photoUrl && !student.photoUrl->trimmed().isEmpty())
    images.photo = co_await fetchRecordImage(m_fetcher, m_fetchOptions, *student.photoUrl);
  // The arguments are copied into the task, so the worker draws from its own data. It must start
  // after both images are set.
  QFuture<QByteArray> drawing = QtConcurrent::run(&StudentIdCardService::drawIdCard, school, student, images);
  QByteArray bytes = co_await drawing;
  co_return bytes;
}

// The ID code "S12" gives "ID_S12.pdf"; jobName gives the same without the ending.
QString StudentIdCardService::fileName(const StudentProfile& student) {
  return QStringLiteral("ID_") + student.studentIdCode + QStringLiteral(".pdf");
}

QString StudentIdCardService::jobName(const StudentProfile& student) {
  return QStringLiteral("ID_") + student.studentIdCode;
}

const kit::Provider<StudentIdCardService> studentIdCardServiceProvider{
    "studentIdCardServiceProvider", [](kit::Ref& ref) {
      // The logo and the student's photo are fetched with the same service and options, handed
      // over here.
      return std::make_shared<StudentIdCardService>(ref.read(schoolLogoServiceProvider),
                                                    ref.read(recordImageFetchOptionsProvider));
    }};
