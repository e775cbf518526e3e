#pragma once

// A chapter package read aloud over a real PDF: two sentences of four words each on page 1 of a two-page
// PDF, each sentence an Opus clip made with ffmpeg (2.4 seconds unless asked otherwise), its words spoken
// one after the other from 100 ms in, each for nine tenths of a fifth of the clip (450 ms of 2.4 s). The PDF is written with
// the PDF toolkit at exact page sizes, so the word map's rectangles are where the words are printed.
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "support/chapter_package_builder.h"
#include "support/tone_clip.h"

#include <QFile>

#include <QCoroTask>

namespace spoken_chapter {

using Json = lumora::test::ChapterPackageBuilder::Json;
using lumora::test::ChapterPackageBuilder;

constexpr QSizeF kPageSize(420, 595);
constexpr int kClipMs = 2400;

inline QCoro::Task<> fontsReady() {
  co_await PdfFontService::ensureLoaded();
}

inline QByteArray opusClip(const QString& path, int clipMs, int hz) {
  if (!lumora::test::writeToneClip(path, clipMs / 1000.0, hz)) return {};
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ChapterOnDisk {
  QString pkg;
  QString pdf;
  bool ok = false;
};

inline ChapterOnDisk writeChapter(const QString& folder, int clipMs = kClipMs) {
  const int wordMs = clipMs * 5 / 24;
  ChapterOnDisk out;
  const QList<QStringList> sentences{{"Light", "travels", "in", "lines."}, {"Shadows", "form", "behind", "objects."}};
  PdfDocument document;
  document.addPage(kPageSize);
  const PdfTextStyle style = PdfFontService::textStyle(false, std::nullopt, 20);
  document.drawText(QRectF(40, 40, 340, 40), "Light and Shadow", PdfFontService::textStyle(true, std::nullopt, 24));
  Json words = Json::array();
  Json sentenceMap = Json::array();
  ChapterPackageBuilder builder(ChapterPackageBuilder::Options{.sentences = 2, .wordsPerSentence = 4});
  for (int s = 0; s < sentences.size(); ++s) {
    const std::string sid = "s" + std::to_string(s + 1);
    double x = 40;
    const double y = 140 + s * 220;
    Json wordIds = Json::array();
    Json timing = Json::array();
    for (int w = 0; w < sentences[s].size(); ++w) {
      const QString text = sentences[s][w];
      const QSizeF size = document.measureText(text, style);
      document.drawText(QRectF(x, y, size.width() + 1, size.height()), text, style);
      const std::string wid = sid + "w" + std::to_string(w + 1);
      words.push_back(Json{{"id", wid}, {"page", 1}, {"text", text.toStdString()}, {"x0", x}, {"y0", y},
                           {"x1", x + size.width()}, {"y1", y + size.height()}});
      wordIds.push_back(wid);
      timing.push_back(Json{{"word_id", wid}, {"start_ms", 100 + w * wordMs}, {"end_ms", 100 + w * wordMs + wordMs * 9 / 10}});
      x += size.width() + 12;
    }
    sentenceMap.push_back(Json{{"id", sid}, {"page", 1}, {"paragraph_id", "p" + std::to_string(s + 1)},
                               {"word_ids", wordIds}, {"voiced", true}, {"start", 0}, {"end", 1}});
    const QString clipName = QString::fromStdString(sid) + ".opus";
    const QByteArray clip = opusClip(folder + "/" + clipName, clipMs, 330 + 110 * s);
    if (clip.isEmpty()) return out;
    builder.setFile("voice/audio/" + clipName, clip);
    builder.setJson("voice/timing/" + QString::fromStdString(sid) + ".json",
                    Json{{"sentence_id", sid}, {"duration_ms", clipMs}, {"words", timing}});
  }
  document.addPage(kPageSize);
  document.drawText(QRectF(40, 40, 340, 40), "Page two", style);
  builder.setJson("word_map.json", words);
  builder.setJson("sentence_map.json", sentenceMap);
  builder.setJson("paragraph_map.json",
                  Json::array({Json{{"id", "p1"}, {"page", 1}, {"x0", 30}, {"y0", 130}, {"x1", 390}, {"y1", 190}},
                               Json{{"id", "p2"}, {"page", 1}, {"x0", 30}, {"y0", 350}, {"x1", 390}, {"y1", 410}}}));
  builder.setJson("formula_map.json", Json::array());
  builder.setJson("diagram_map.json", Json::array());
  builder.json("metadata.json")["chapter"] = "Light and Shadow";

  out.pdf = folder + "/chapter.pdf";
  QFile pdf(out.pdf);
  if (!pdf.open(QIODevice::WriteOnly)) return out;
  pdf.write(document.finish());
  pdf.close();
  out.pkg = builder.write(folder + "/chapter.chapterpkg");
  out.ok = true;
  return out;
}

}  // namespace spoken_chapter
