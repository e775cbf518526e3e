// Filled templates as one-page PDFs, read back with poppler and decoded with zxing: page sizes, field
// boxes, text, turns, codes, images with their placeholders, and the image fetches behind them.
#include "features/template_management/data/dynamic_pdf_generator.h"

#include "core/school_context/data/record_images.h"
#include "features/template_management/data/starter/template_starter_layouts.h"
#include "features/template_management/domain/template_tag_resolver.h"

#include "app/core/pdf/pdf_test_util.h"
#include "support/http_test_server.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <ZXing/ReadBarcode.h>
#include <poppler-qt6.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

using lumora::test::await;
using lumora::test::HttpReply;
using lumora::test::HttpRequestRecord;
using lumora::test::HttpTestServer;

namespace {

// A single flat colour in a lossless format: however the image is scaled on the page, a pixel well
// inside it keeps exactly this colour, so tests can compare without a tolerance.
QByteArray png(const QColor& colour) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

std::string decode(const QImage& image, ZXing::BarcodeFormat format) {
  // The view below only points at these pixels, so the grey copy has to stay alive until the
  // barcode is read. The row length is passed along because QImage pads its rows.
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                        int(gray.bytesPerLine()));
  ZXing::DecodeHints hints;
  // Limiting the reader to one format lets a page with a QR code and a barcode be read twice, once
  // for each.
  hints.setFormats(format);
  return QString::fromStdWString(ZXing::ReadBarcode(view, hints).text()).toStdString();
}

// The one page of a PDF with the document it belongs to (a page reads through its document).
struct OnePage {
  // Declared before the page, so it is destroyed after it.
  std::unique_ptr<Poppler::Document> doc;
  std::unique_ptr<Poppler::Page> page;
  explicit operator bool() const { return page != nullptr; }
  Poppler::Page* operator->() const { return page.get(); }
};

// The page stays null when the PDF does not load or has another number of pages; callers check
// that before using it.
OnePage firstPage(const QByteArray& pdf) {
  OnePage one{Poppler::Document::loadFromData(pdf), nullptr};
  if (one.doc && one.doc->numPages() == 1) one.page = one.doc->page(0);
  return one;
}

// The marker keeps a broken PDF apart from a blank page, whose text is empty.
QString pageText(const QByteArray& pdf) {
  OnePage page = firstPage(pdf);
  return page ? page->text(QRectF()).simplified() : QStringLiteral("<no page>");
}

// Position and size are fractions of the page, measured from its top left corner. The kind's name
// serves as id.
TemplateField field(TemplateFieldKind kind, double x, double y, double w, double h) {
  TemplateField f;
  f.id = TemplateFieldKindX::name(kind);
  f.kind = kind;
  f.x = x;
  f.y = y;
  f.width = w;
  f.height = h;
  return f;
}

// A template on the ID card page, about 242.65 by 153.01 points, the size behind the numbers in
// the tests below.
DocumentTemplate card(QList<TemplateField> fields) {
  DocumentTemplate t;
  t.type = DocumentTemplateType::studentIdCardFront;
  t.fields = std::move(fields);
  return t;
}

class DynamicPdfGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadPdfFonts();
    // The path picks the answer: a red photo, a blue signature, a body of 20 MiB, a reply that
    // stalls, and 404 for the rest.
    server.setHandler([](const HttpRequestRecord& r) {
      if (r.path == "/photo.png")
        return HttpReply{.status = 200, .contentType = "image/png", .body = png(Qt::red)};
      if (r.path == "/sig.png")
        return HttpReply{.status = 200, .contentType = "image/png", .body = png(Qt::blue)};
      if (r.path == "/big.png")
        return HttpReply{.status = 200, .contentType = "image/png", .body = QByteArray(20 << 20, 'x')};
      // The parts of a streamed reply go out through releasePart(), which no test of this fixture
      // calls, so this answer never finishes.
      if (r.path == "/stall.png") return HttpReply{.status = 200, .streamed = true, .parts = {"a", "b"}};
      return HttpReply{.status = 404, .body = "missing"};
    });
  }

  QString url(const QString& path) const { return server.baseUrl() + path; }
  // How often a path was asked for, which is how the tests tell a cached image from a fetched one.
  int requestsFor(const QString& path) const {
    int n = 0;
    for (const HttpRequestRecord& r : server.requests()) n += r.path == path;
    return n;
  }

  QByteArray render(const DocumentTemplate& t, const MergeMap& map = {},
                    const SchoolBrandingAssets& branding = {}) {
    return await(generator.generate(branding, map, t));
  }

  // Members are initialised in this order, and the generator needs the server's port and the
  // fetcher, so it has to come last.
  HttpTestServer server;
  SchoolLogoService fetcher;
  // The record-image rule with the test server standing in for the embedded storage.
  DynamicPdfGenerator generator{fetcher, recordImageFetchOptions(server.port())};
};

// The colour at the centre of a box given in points, on a rendering at 144 dpi.
QColor colourAt(const QByteArray& pdf, const QRectF& box) {
  // A PDF point is 1/72 inch, so 144 dpi gives two pixels per point, hence the factor 2 below.
  // Without a page the result is an invalid colour, which equals none of the expected ones.
  OnePage page = firstPage(pdf);
  if (!page) return {};
  const QImage image = page->renderToImage(144, 144);
  return QColor(image.pixel(int(box.center().x() * 2), int(box.center().y() * 2)));
}

}  // namespace

TEST_F(DynamicPdfGeneratorTest, AnEmptyTemplateIsOneBlankPageOfItsKind) {
  const QByteArray cardPdf = render(card({}));
  // The page size is looked up in the raw bytes, so the numbers have to match to the last digit; a
  // rounded size would fail.
  EXPECT_TRUE(cardPdf.contains("/MediaBox [ 0 0 242.645669 153.014173 ]")) << "card MediaBox";
  DocumentTemplate letter;
  letter.type = DocumentTemplateType::appointmentLetter;
  const QByteArray a4 = render(letter);
  EXPECT_TRUE(a4.contains("/MediaBox [ 0 0 595.275591 841.889764 ]")) << "A4 MediaBox";
  DocumentTemplate admit;
  admit.type = DocumentTemplateType::admitCard;  // printed on A4 despite its name
  EXPECT_TRUE(render(admit).contains("/MediaBox [ 0 0 595.275591 841.889764 ]"));
  OnePage page = firstPage(cardPdf);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->text(QRectF()).isEmpty());
}

TEST_F(DynamicPdfGeneratorTest, TextIsPlacedInItsBoxWrappedAtItsWidthAndCentredInItsHeight) {
  TemplateField text = field(TemplateFieldKind::text, 0.5, 0.5, 0.3, 0.08);
  text.staticText = "Left";
  text.style.fontSize = 6;
  TemplateField wrapped = field(TemplateFieldKind::text, 0.1, 0.1, 0.3, 0.3);
  wrapped.id = "wrapped";
  wrapped.staticText = "several short words that need more than one line";
  wrapped.style.fontSize = 7;
  const QByteArray pdf = render(card({text, wrapped}));
  OnePage page = firstPage(pdf);
  ASSERT_TRUE(page);
  // The field's box in points: 0.5 of 242.65 is 121.32, 0.5 of 153.01 is 76.51, 0.3 of the width
  // is 72.79 and 0.08 of the height is 12.24.
  const QRectF box(121.32, 76.51, 72.79, 12.24);
  QRectF left;
  QRectF wrappedWords;
  for (const auto& word : page->textList()) {
    // Any word other than "Left" belongs to the long text; their boxes are united to give the
    // extent of the wrapped block.
    if (word->text() == "Left")
      left = word->boundingBox();
    else
      wrappedWords |= word->boundingBox();
  }
  ASSERT_FALSE(left.isNull());
  EXPECT_NEAR(left.left(), box.left(), 0.5);
  EXPECT_NEAR(left.center().y(), box.center().y(), 0.5);
  EXPECT_LT(left.height(), box.height());
  // The long text's lines stay inside the 72.8 point width and lie around the box's middle.
  EXPECT_GE(wrappedWords.left(), 24.26 - 0.5);
  EXPECT_LE(wrappedWords.right(), 24.26 + 72.79 + 0.5);
  // More than 14 points of height at font size 7 cannot be a single line, so the text did wrap.
  EXPECT_GT(wrappedWords.height(), 2 * 7.0);
  // The box begins at 0.1 of the height, 15.3 points, and is 45.9 points high, so its middle lies
  // at about 38.3.
  EXPECT_NEAR(wrappedWords.center().y(), 15.3 + 45.9 / 2, 1.0);
}

TEST_F(DynamicPdfGeneratorTest, AlignmentStaticTextAndMissingTags) {
  TemplateField right = field(TemplateFieldKind::text, 0.1, 0.1, 0.8, 0.1);
  right.staticText = "Right";
  right.style.alignment = "right";
  right.style.fontSize = 8;
  TemplateField centred = field(TemplateFieldKind::text, 0.1, 0.3, 0.8, 0.1);
  centred.staticText = "Centre";
  centred.style.alignment = "center";
  centred.style.fontSize = 8;
  TemplateField tagged = field(TemplateFieldKind::text, 0.0, 0.6, 1.0, 0.1);
  tagged.staticText = "Name: ";
  tagged.mergeTag = "{{student_name}}";
  tagged.style.fontSize = 8;
  // The map holds another tag but not this one. A tag without an entry is printed as it stands,
  // after the static text.
  const QByteArray pdf = render(card({right, centred, tagged}), MergeMap{{"{{class}}", "8"}});
  OnePage page = firstPage(pdf);
  ASSERT_TRUE(page);
  const double w = 242.6457;
  for (const auto& word : page->textList()) {
    // The box runs from 0.1 to 0.9 of the width, so right-aligned text ends at 0.9, about 218.4
    // points, and centred text has its middle at 0.5.
    if (word->text() == "Right") EXPECT_NEAR(word->boundingBox().right(), 0.9 * w, 0.5);
    if (word->text() == "Centre") EXPECT_NEAR(word->boundingBox().center().x(), 0.5 * w, 0.5);
  }
  EXPECT_TRUE(pageText(pdf).contains("Name: {{student_name}}")) << pageText(pdf).toStdString();
}

TEST_F(DynamicPdfGeneratorTest, LinesBeyondTheBoxAreLeftOut) {
  // About 73 points wide and 23 high: at font size 8 the eleven words need more lines than fit.
  // The first lines are kept and the rest is dropped, not shrunk or drawn below the box.
  TemplateField small = field(TemplateFieldKind::text, 0.1, 0.1, 0.3, 0.15);
  small.staticText = "alpha beta gamma delta epsilon zeta theta iota kappa lambda omicron";
  small.style.fontSize = 8;
  const QString text = pageText(render(card({small})));
  EXPECT_TRUE(text.startsWith("alpha")) << text.toStdString();
  EXPECT_FALSE(text.contains("omicron")) << text.toStdString();
}

TEST_F(DynamicPdfGeneratorTest, ARotatedTextReadsUpwardAboutTheBoxCentre) {
  TemplateField turned = field(TemplateFieldKind::text, 0.4, 0.1, 0.5, 0.1);
  turned.staticText = "Upward";
  turned.rotation = 90;
  turned.style.fontSize = 8;
  const QByteArray pdf = render(card({turned}));
  OnePage page = firstPage(pdf);
  ASSERT_TRUE(page);
  const auto words = page->textList();
  // A single word also proves that the turned text was not wrapped into pieces.
  ASSERT_EQ(words.size(), 1u);
  const Poppler::TextBox& word = *words[0];
  EXPECT_EQ(word.text(), "Upward");
  // A box higher than it is wide shows that the word was really turned.
  EXPECT_GT(word.boundingBox().height(), word.boundingBox().width());
  // Counter-clockwise on paper: the first letter lies lowest.
  EXPECT_GT(word.charBoundingBox(0).center().y(), word.charBoundingBox(5).center().y());
  // Turned about the box's centre, the layout kept at the box's own width (121 points across, so the
  // word is not broken).
  const QPointF centre(0.65 * 242.6457, 0.15 * 153.0142);
  EXPECT_NEAR(word.boundingBox().center().x(), centre.x(), 1.0);
}

TEST_F(DynamicPdfGeneratorTest, CodesCarryTheirValueOrTheirStandIn) {
  // Neither field sets a merge tag, so they take their values from {{qr_code}} and {{barcode}}.
  // Both are empty in the first map, which gives the fallbacks "N/A" and "0".
  TemplateField qr = field(TemplateFieldKind::qrCode, 0.05, 0.1, 0.3, 0.5);
  TemplateField bars = field(TemplateFieldKind::barcode, 0.4, 0.2, 0.55, 0.35);
  const MergeMap empty{{"{{qr_code}}", ""}, {"{{barcode}}", ""}};
  QByteArray pdf = render(card({qr, bars}), empty);
  OnePage page = firstPage(pdf);
  ASSERT_TRUE(page);
  QImage image = page->renderToImage(300, 300);
  EXPECT_EQ(decode(image, ZXing::BarcodeFormat::QRCode), "N/A");
  EXPECT_EQ(decode(image, ZXing::BarcodeFormat::Code128), "0");
  // The QR code adds no text of its own, so the barcode's "0" is the page's entire text.
  EXPECT_EQ(page->text(QRectF()).simplified(), "0") << "the barcode's text under its bars";

  // A tag set on the field replaces the kind's usual one.
  qr.mergeTag = "{{student_id}}";
  const MergeMap filled{{"{{student_id}}", "GSS2026080001"}, {"{{barcode}}", "STU-001"}};
  pdf = render(card({qr, bars}), filled);
  page = firstPage(pdf);
  ASSERT_TRUE(page);
  image = page->renderToImage(300, 300);
  EXPECT_EQ(decode(image, ZXing::BarcodeFormat::QRCode), "GSS2026080001");
  EXPECT_EQ(decode(image, ZXing::BarcodeFormat::Code128), "STU-001");
}

TEST_F(DynamicPdfGeneratorTest, ABarcodeOutsidePrintableAsciiIsAnError) {
  TemplateField bars = field(TemplateFieldKind::barcode, 0.1, 0.1, 0.8, 0.3);
  // The fallback is for an empty value only. A value the barcode cannot encode is an error, so no
  // card goes out with a code that says something else.
  EXPECT_THROW(render(card({bars}), MergeMap{{"{{barcode}}", "छात्र-1"}}), std::invalid_argument);
}

TEST_F(DynamicPdfGeneratorTest, ImageFieldsTakeTheirTagThenTheirAssetThenThePlaceholder) {
  // The field has both a tag and an asset, so each render below takes away one source and shows
  // which comes next.
  TemplateField photo = field(TemplateFieldKind::image, 0.1, 0.1, 0.3, 0.4);
  photo.mergeTag = "{{photo}}";
  photo.assetKey = "principal_signature";
  SchoolBrandingAssets branding;
  branding.principalSignatureUrl = url("/sig.png");
  const DocumentTemplate t = card({photo});
  // The field's fractions turned into points, for sampling the middle of the image.
  const QRectF box(0.1 * 242.6457, 0.1 * 153.0142, 0.3 * 242.6457, 0.4 * 153.0142);

  // The tag's address wins over the asset: red is the photo, blue would be the signature.
  QByteArray pdf = render(t, MergeMap{{"{{photo}}", url("/photo.png")}}, branding);
  EXPECT_EQ(colourAt(pdf, box), QColor(Qt::red));
  pdf = render(t, MergeMap{{"{{photo}}", ""}}, branding);
  EXPECT_EQ(colourAt(pdf, box), QColor(Qt::blue));
  pdf = render(t, MergeMap{{"{{photo}}", ""}}, {});
  // With neither source the field prints its kind's name as a placeholder.
  EXPECT_EQ(pageText(pdf), "image");
  // A value that is no address (here the tag itself, the map lacking it) falls to the asset.
  pdf = render(t, {}, branding);
  EXPECT_EQ(colourAt(pdf, box), QColor(Qt::blue));
  EXPECT_EQ(requestsFor("/photo.png"), 1) << "fetched once, then taken from the cache";
  // The signature is drawn by the second and the fourth render but was requested once, so the
  // later one took it from the cache.
  EXPECT_EQ(requestsFor("/sig.png"), 1);
}

TEST_F(DynamicPdfGeneratorTest, BackgroundCoversThePageAndAWatermarkIsContained) {
  // The watermark's box is the whole page. Contained in it, the square image is 153 points wide
  // and centred, from about x = 45 to x = 198. The samples at x = 10 and x = 232 therefore lie
  // beside it, on the background.
  DocumentTemplate t = card({field(TemplateFieldKind::watermark, 0.0, 0.0, 1.0, 1.0)});
  t.fields[0].assetKey = "watermark";
  t.backgroundUrl = url("/photo.png");
  SchoolBrandingAssets branding;
  branding.watermarkUrl = url("/sig.png");
  const QByteArray pdf = render(t, {}, branding);
  // The square watermark fills the page's height in the middle; the red background shows at the sides.
  EXPECT_EQ(colourAt(pdf, QRectF(121, 76, 1, 1)), QColor(Qt::blue));
  EXPECT_EQ(colourAt(pdf, QRectF(10, 76, 1, 1)), QColor(Qt::red));
  EXPECT_EQ(colourAt(pdf, QRectF(232, 140, 1, 1)), QColor(Qt::red));
}

TEST_F(DynamicPdfGeneratorTest, FailedImagesShowThePlaceholderAndAreAskedForAgain) {
  TemplateField logo = field(TemplateFieldKind::logo, 0.1, 0.1, 0.3, 0.4);
  logo.assetKey = "school_logo";
  SchoolBrandingAssets branding;
  branding.schoolLogoUrl = url("/missing.png");
  EXPECT_EQ(pageText(render(card({logo}), {}, branding)), "logo");
  EXPECT_EQ(pageText(render(card({logo}), {}, branding)), "logo");
  // Two renders, two requests: a failure is not cached, so an image that becomes available later
  // can still appear.
  EXPECT_EQ(requestsFor("/missing.png"), 2);

  struct Case {
    QString address;
    QString why;
  };
  // A second server on the same machine has another port and so another origin, which the fetch
  // rule does not admit.
  HttpTestServer otherHost;
  const QList<Case> refused = {
      {"gs://bucket/logo.png", "a storage reference the fetcher cannot read"},
      {otherHost.baseUrl() + "/logo.png", "plain http of another origin"},
      {"http://example.invalid/logo.png", "plain http of another host"},
      {"file:///etc/hostname", "a local file"},
      {url("/big.png"), "20 MiB, past the 5 MiB cap"},
  };
  for (const Case& c : refused) {
    branding.schoolLogoUrl = c.address;
    EXPECT_EQ(pageText(render(card({logo}), {}, branding)), "logo") << c.why.toStdString();
  }
  // The refusal happens before any connection: the other server never saw a request. The
  // placeholder alone would not show that.
  EXPECT_TRUE(otherHost.requests().isEmpty());
}

TEST_F(DynamicPdfGeneratorTest, AStallingImageGivesThePlaceholderWithinTheLimit) {
  // Starting from the fixture's options keeps the server's address permitted. Without that the
  // fetch would be refused at once and the placeholder would say nothing about the time limit.
  ImageFetchOptions options = recordImageFetchOptions(server.port());
  options.limit = std::chrono::milliseconds(400);
  DynamicPdfGenerator quick(fetcher, options);
  TemplateField logo = field(TemplateFieldKind::logo, 0.1, 0.1, 0.3, 0.4);
  logo.assetKey = "school_logo";
  SchoolBrandingAssets branding;
  branding.schoolLogoUrl = url("/stall.png");
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(pageText(await(quick.generate(branding, {}, card({logo})))), "logo");
  // Far above the 400 ms limit, to leave room for a slow machine, yet finite where the reply
  // itself never ends.
  EXPECT_LT(clock.elapsed(), 3000);
}

TEST(SchoolLogoServiceLimitTest, ATrickleIsCutAtTheWholeFetchsLimit) {
  // A part every 100 ms never leaves the line silent for the limit, but the whole answer would take 3 s.
  HttpTestServer server([](const HttpRequestRecord&) {
    // Thirty parts at 100 ms each take 3 s. A limit that started afresh with every part would
    // never strike, so 500 ms has to cover the whole fetch.
    return HttpReply{.status = 200, .streamed = true, .parts = QList<QByteArray>(30, "x")};
  });
  QTimer drip;
  // Releases one part per tick while the fetch is being awaited.
  QObject::connect(&drip, &QTimer::timeout, &server, [&server] { server.releasePart(); });
  drip.start(100);
  SchoolLogoService fetcher;
  // Plain http is accepted from the named origin alone, so the test server has to be given here.
  ImageFetchOptions options{.plainHttpOrigin = QUrl(server.baseUrl()),
                            .limit = std::chrono::milliseconds(500)};
  QElapsedTimer clock;
  clock.start();
  // Running out of time gives an empty result, not an exception.
  EXPECT_FALSE(await(fetcher.fetch(QUrl(server.baseUrl() + "/t.png"), options)));
  // Less than the 3 s of the full answer, so passing means the fetch was cut off and did not
  // simply run to its end.
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(DynamicPdfGeneratorTest, HindiAndTheRupeeSignExtractExactly) {
  TemplateField name = field(TemplateFieldKind::text, 0.05, 0.2, 0.9, 0.2);
  // Devanagari joins letters into combined shapes, so the glyphs drawn differ from the characters
  // stored. The exact comparison below shows that the PDF maps them back, in order.
  name.staticText = "नाम: ";
  name.mergeTag = "{{student_name}}";
  name.style.fontSize = 10;
  TemplateField fee = field(TemplateFieldKind::text, 0.05, 0.5, 0.9, 0.2);
  fee.mergeTag = "{{fee_amount}}";
  fee.style.fontSize = 10;
  // Bold, so that the rupee sign is tried in the bold face as well.
  fee.style.bold = true;
  const QByteArray pdf =
      render(card({name, fee}), MergeMap{{"{{student_name}}", "प्रिया शर्मा"}, {"{{fee_amount}}", "₹2500.00"}});
  EXPECT_EQ(pageText(pdf), "नाम: प्रिया शर्मा ₹2500.00");
  OnePage page = firstPage(pdf);
  ASSERT_TRUE(page);
  // Setting this variable to a folder saves the page as a picture to look at; without it the test
  // writes nothing.
  const QString shots = qEnvironmentVariable("LUMORA_TEMPLATE_SHOTS");
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    page->renderToImage(400, 400).save(shots + "/hindi_card.png");
  }
}

TEST(DynamicPdfGeneratorColourTest, ColoursAreReadAsHexadecimalAarrggbb) {
  struct Case {
    QString hex;
    QColor colour;
  };
  // Six digits get full opacity, eight begin with the alpha: "80FF0000" is red at 128. Other
  // lengths are read as a plain number, so "#FFF" is 0x00000FFF: alpha 0, red 0, green 0x0F, blue
  // 0xFF. Hash signs are dropped wherever they stand, which makes "##00##FF00" opaque green. What
  // is not hexadecimal gives opaque black.
  const QList<Case> cases = {
      {"#FF0000", QColor(255, 0, 0, 255)},
      {"80FF0000", QColor(255, 0, 0, 128)},
      {"#2e7d32", QColor(0x2E, 0x7D, 0x32, 255)},
      {"not a colour", QColor(0, 0, 0, 255)},
      {"", QColor(0, 0, 0, 255)},
      {"#FFF", QColor(0, 0x0F, 0xFF, 0)},
      {"##00##FF00", QColor(0, 255, 0, 255)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DynamicPdfGenerator::parseColor(c.hex), c.colour) << c.hex.toStdString();
  }
}

TEST(TemplateImageCacheTest, TheLeastRecentlyUsedImagesGoPastTheBound) {
  QImage image(32, 32, QImage::Format_ARGB32);  // 4 KiB decoded
  // Room for exactly three images: 32 x 32 pixels at 4 bytes are 4096 bytes, so the bound is
  // 12288.
  TemplateImageCache cache(3 * image.sizeInBytes());
  cache.insert("a", image);
  cache.insert("b", image);
  cache.insert("c", image);
  // A lookup counts as a use. It moves "a" ahead of "b" and "c", so inserting "d" pushes out "b",
  // although "a" was inserted first.
  ASSERT_TRUE(cache.find("a"));  // now the most recent
  cache.insert("d", image);
  EXPECT_FALSE(cache.find("b"));
  EXPECT_TRUE(cache.find("a"));
  EXPECT_TRUE(cache.find("c"));
  EXPECT_TRUE(cache.find("d"));
  cache.insert("d", image);  // replaced, not counted twice
  EXPECT_EQ(cache.bytes(), 3 * image.sizeInBytes());
  // 64 x 64 pixels take 16384 bytes, more than the whole bound. Such an image is not kept, and it
  // must not push out the others on its way, which the unchanged byte count shows.
  cache.insert("huge", QImage(64, 64, QImage::Format_ARGB32));
  EXPECT_FALSE(cache.find("huge"));
  EXPECT_EQ(cache.bytes(), 3 * image.sizeInBytes());
}

TEST_F(DynamicPdfGeneratorTest, EveryStarterPrintsWithItsSampleData) {
  SchoolBrandingAssets branding;
  branding.schoolLogoUrl = url("/photo.png");
  branding.principalSignatureUrl = url("/sig.png");
  const QString shots = qEnvironmentVariable("LUMORA_TEMPLATE_SHOTS");
  for (DocumentTemplateType type : DocumentTemplateTypeX::all()) {
    // Types without a starter layout are passed over; the test does not demand one for each type.
    if (!TemplateStarterLayouts::hasStarter(type)) continue;
    const DocumentTemplate t = TemplateStarterLayouts::build(type, "demo");
    // The branding goes in twice: into the sample data, which may refer to its images, and into
    // the render for fields that name an asset.
    const QByteArray pdf = render(t, TemplateTagResolver::sampleMergeData(type, branding), branding);
    OnePage page = firstPage(pdf);
    // The type's name is printed on failure because the loop would not otherwise tell which
    // starter broke.
    ASSERT_TRUE(page) << DocumentTemplateTypeX::name(type).toStdString();
    EXPECT_FALSE(page->text(QRectF()).isEmpty());
    if (!shots.isEmpty()) {
      QDir().mkpath(shots);
      // One picture per type, named after it, so the starters can be looked through side by side.
      page->renderToImage(300, 300).save(shots + "/" + DocumentTemplateTypeX::name(type) + ".png");
    }
  }
}
