/*
 * Draws payment texts as QR codes, grabs the widget's pixels and reads them back with ZXing, so
 * the tests judge the picture itself rather than the view's record of its payload.
 */
#include "shared/widgets/qr_code_view.h"

#include <QImage>

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace {

QString decode(QrCodeView& view) {
  const QImage gray = view.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  // ImageView only points into gray's pixels, so gray must outlive the read. The row length is
  // passed because QImage pads rows to four bytes.
  ZXing::ImageView image(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                         gray.bytesPerLine());
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  return QString::fromStdWString(ZXing::ReadBarcode(image, hints).text());
}

TEST(QrCodeViewTest, ItsImageDecodesBackToThePayloadAtEachSizeThePagesUse) {
  const QString upi = "upi://pay?pa=school@bank&pn=शारदा विद्यालय&am=1250.50&cu=INR";
  const QString fallback = "pay://school/s7/schoolFees";
  for (const int side : {80, 160, 240}) {
    for (const QString& payload : {upi, fallback}) {
      QrCodeView view(side);
      view.setPayload(payload);
      ASSERT_TRUE(view.hasCode()) << side;
      EXPECT_EQ(view.size(), QSize(side, side));
      EXPECT_EQ(decode(view), payload) << side << " " << payload.toStdString();
    }
  }
}

TEST(QrCodeViewTest, ATextThatCannotBeEncodedLeavesNoCode) {
  QrCodeView view(160);
  view.setPayload("pay://school/s7/schoolFees");
  ASSERT_TRUE(view.hasCode());
  // A code is on show at this point, so the empty text has to clear it.
  view.setPayload("");
  EXPECT_FALSE(view.hasCode());
  view.setPayload(QString(8000, 'x'));  // past a QR code's capacity
  EXPECT_FALSE(view.hasCode());
  EXPECT_TRUE(decode(view).isEmpty());
}

}  // namespace
