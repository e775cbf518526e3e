/*
 * Uploads logo and banner images through the branding service as a school's principal, then reads
 * storage directly to compare bytes and content types. The second test sends an oversized image
 * and unusable school ids, which must be refused.
 */
#include "core/admin/domain/state_error.h"
#include "core/school_context/data/school_branding_upload_service.h"

#include "app/core/storage/storage_fixture.h"

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::kMiB;

namespace {

class SchoolBrandingUploadTest : public lumora::test::StorageFixture {
 protected:
  SchoolBrandingUploadService& branding() { return read(schoolBrandingUploadServiceProvider); }
};

}  // namespace

TEST_F(SchoolBrandingUploadTest, LogoAndBannerGoToTheSchoolsBrandingFolderWithTheirContentTypes) {
  actAs("principal", "sch000001", "head@sch000001.in");  // the school's own principal brands it
  // The length counts the eight signature bytes plus "logo", 12 in total. The stored name ends in
  // .jpg, yet image/png is expected, so the type does not follow the name.
  const QByteArray png("\x89PNG\r\n\x1a\nlogo", 12);
  const QString logoUrl = await(branding().uploadLogo(png, "sch000001"));
  EXPECT_EQ(stored("schools/sch000001/branding/logo.jpg"), png);
  EXPECT_EQ(fetch(logoUrl).contentType, "image/png");

  const QByteArray jpeg = bytesOfSize(3 * kMiB);  // the branding limit exactly
  const QString bannerUrl = await(branding().uploadBanner(jpeg, "sch000001"));
  EXPECT_EQ(fetch(bannerUrl).body, jpeg);
  EXPECT_EQ(fetch(bannerUrl).contentType, "image/jpeg");
}

TEST_F(SchoolBrandingUploadTest, TheStoragePolicyAndTheSchoolIdDecideWhatGoesUp) {
  EXPECT_EQ(deniedMessage([&] { return branding().uploadLogo(bytesOfSize(3 * kMiB + 1), "sch000001"); }),
            "Image max 3 MB.");
  EXPECT_EQ(stored("schools/sch000001/branding/logo.jpg"), std::nullopt);
  // Empty, dotted or slashed ids would not name one plain folder, hence ArgumentError.
  for (const char* id : {"", "sch1/students", "..", "."}) {
    EXPECT_THROW(await(branding().uploadBanner("x", id)), ArgumentError) << id;
  }
}
