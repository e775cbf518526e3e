/*
 * Pins the exact bits of the average and difference hashes and the similarity computed from them.
 * Similarity is the mean of the two shares of equal bits, and an empty hash scores 0 against
 * everything tried here, itself included.
 */
#include "features/face_recognition/domain/perceptual_hash.h"

#include "face_photos.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

// The edge at 90 is five of eight columns of 18 pixels. PNG is lossless, so the hashes are exact.
QByteArray halves(bool whiteLeft) {
  const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
  return encodedPhoto(
      paintedImage(144, 128, [&](int x, int) { return (x < 90) == whiteLeft ? white : black; }));
}

}  // namespace

TEST(PerceptualHashTest, APhotoAndItsInverseShareOnlyTheirFlatEdges) {
  const PerceptualHash a = PerceptualHash::compute(halves(true));
  const PerceptualHash b = PerceptualHash::compute(halves(false));
  // Per row of 8: five white columns of A above the mean; one falling edge in A's 9-wide rows, none in B's.
  EXPECT_EQ(a.averageHash(), 0x1f1f1f1f1f1f1f1fULL);
  EXPECT_EQ(a.differenceHash(), 0x2020202020202020ULL);
  EXPECT_EQ(b.averageHash(), 0xe0e0e0e0e0e0e0e0ULL);
  EXPECT_EQ(b.differenceHash(), 0u);
  // All 64 average bits differ, giving 0, and 8 difference bits differ, giving 1 - 8/64 = 0.875;
  // the mean is 0.4375.
  EXPECT_DOUBLE_EQ(a.similarityTo(b), 0.4375);
  EXPECT_DOUBLE_EQ(a.similarityTo(a), 1.0);
}

TEST(PerceptualHashTest, FlatAndUndecodablePhotosAreEmptyAndMatchNothing) {
  const PerceptualHash grey = PerceptualHash::compute(
      encodedPhoto(paintedImage(40, 30, [](int, int) { return qRgb(128, 128, 128); })));
  EXPECT_TRUE(grey.isEmpty());
  // Without this rule two flat photos would agree in every bit and count as a perfect match.
  EXPECT_EQ(grey.similarityTo(grey), 0.0);
  const PerceptualHash broken = PerceptualHash::compute(QByteArray("not a photo"));
  EXPECT_TRUE(broken.isEmpty());
  EXPECT_TRUE(PerceptualHash::compute({}).isEmpty());
  EXPECT_EQ(PerceptualHash::compute(halves(true)).similarityTo(broken), 0.0);
}

TEST(PerceptualHashTest, TheTopBitIsOneBitLikeAnyOther) {
  const quint64 top = quint64{1} << 63;
  // One average bit of 64 differs and the difference hashes agree, so the score is 0.9921875.
  EXPECT_DOUBLE_EQ(PerceptualHash(top | 1, 7).similarityTo(PerceptualHash(1, 7)), (1 - 1 / 64.0 + 1) / 2);
  EXPECT_DOUBLE_EQ(PerceptualHash(top, top).similarityTo(PerceptualHash(~top, ~top)), 0.0);
  // 8 average and 4 difference bits apart.
  EXPECT_DOUBLE_EQ(PerceptualHash(0xff00, 0xf0).similarityTo(PerceptualHash(0xffff, 0xff)), 0.90625);
}
