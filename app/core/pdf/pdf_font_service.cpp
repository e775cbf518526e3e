/*
 * Loads the PDF faces into a fontconfig configuration of their own and answers style questions
 * from the result. ensureLoaded starts runLoad, which sends loadFaces to a worker and then
 * publishes faces, emoji family and configuration together under the mutex of one shared state.
 * Until that has happened, theme, fieldStyle, faceConfig and describe throw PdfFontError. Styles
 * carry face names only; describe later turns these into the family list, weight and slant of the
 * loaded files.
 */
#include "core/pdf/pdf_font_service.h"

#include "core/logging/app_logger.h"
#include "core/pdf/pdf_font_registry.h"
#include "kit/paths.h"
#include "kit/private_files.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <vector>

namespace {

const QString kPdfFontTag = QStringLiteral("PdfFontService");
const char kNotLoaded[] = "Call PdfFontService.ensureLoaded() before generating PDFs.";

// The family and the two flags come from inside the font file, not from the face name, since
// describe passes them on to select the face again.
struct LoadedFace {
  QString path;
  QString family;
  bool bold = false;
  bool italic = false;
};

// All that the worker produces, so that loadFaces need not touch the shared state. When `error` is
// set, `faces` may be half filled and `config` is null.
struct LoadResult {
  std::map<QString, LoadedFace> faces;
  QString emojiFamily;
  std::shared_ptr<FcConfig> config;
  QString error;
};

// The mutex guards every other field. Being recursive, it lets runLoad lock it again should the
// coroutine run straight through while ensureLoaded still holds it on the same thread.
// `generation` tells a load whether the state was reset after it began.
struct PdfFontState {
  std::recursive_mutex mutex;
  PdfFontService::Sources sources = PdfFontService::defaultSources();
  std::optional<kit::Future<kit::Unit>> load;
  std::map<QString, LoadedFace> faces;
  QString emojiFamily;
  std::shared_ptr<FcConfig> config;
  quint64 generation = 0;
};

PdfFontState& state() {
  static PdfFontState* s = new PdfFontState;  // lives for the run, like the faces it holds
  return *s;
}

// Parses `bytes` as a TrueType face and checks that it is the face asked for.
std::optional<LoadedFace> inspect(const QByteArray& bytes, const QString& faceName) {
  // Empty bytes are how a source reports a file it could not read.
  if (bytes.isEmpty()) return std::nullopt;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return std::nullopt;
  std::optional<LoadedFace> result;
  FT_Face face = nullptr;
  // FreeType does not copy the buffer, so `bytes` has to stay alive until FT_Done_Face. Zero means
  // success.
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.constData()), bytes.size(), 0,
                         &face) == 0) {
    const char* psName = FT_Get_Postscript_Name(face);
    // The PostScript name inside the file decides, not the file's name: a NotoSans-Bold.ttf that
    // holds NotoSans-Regular is turned down.
    if (FT_IS_SFNT(face) && face->family_name && psName && QString::fromLatin1(psName) == faceName) {
      LoadedFace loaded;
      loaded.family = QString::fromUtf8(face->family_name);
      loaded.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
      loaded.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      result = loaded;
    }
    // The face is released before its library, because FT_Done_FreeType frees the faces still open
    // and would leave this pointer dangling.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return result;
}

// A face from the second source is kept in the data folder, since the text engine reads faces from files.
QString keepFetched(const QString& faceName, const QByteArray& bytes) {
  const QString path =
      QDir(kit::dataPath(QStringLiteral("fonts"))).filePath(faceName + QStringLiteral(".ttf"));
  // A result that tests true is taken as a failed write. The empty path then makes loadFaces give
  // up on the face.
  if (kit::privatefiles::writePrivateFile(path, bytes)) return {};
  return path;
}

// The family of the face file at `path`, or empty when FreeType cannot open it.
QString familyOfFile(const QString& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  QString family;
  FT_Face face = nullptr;
  if (FT_New_Face(library, QFile::encodeName(path).constData(), 0, &face) == 0) {
    if (face->family_name) family = QString::fromUtf8(face->family_name);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return family;
}

// A colour emoji face holds bitmaps of one size only: without this rule a glyph is drawn at that size
// (136 pixels) whatever the text's size. The rule scales such faces to the size asked for, as the
// system's own font configuration does for the desktop.
const char kScaleBitmapFaces[] = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <test name="pixelsizefixupfactor" compare="not_eq"><double>1.0</double></test>
    <edit name="matrix" mode="assign">
      <times>
        <name>matrix</name>
        <matrix>
          <name>pixelsizefixupfactor</name><double>0</double>
          <double>0</double><name>pixelsizefixupfactor</name>
        </matrix>
      </times>
    </edit>
    <edit name="size" mode="assign"><divide><name>size</name><name>pixelsizefixupfactor</name></divide></edit>
  </match>
</fontconfig>)";

// The emoji face is a fallback, not one of the faces documents need: a missing one is only logged.
QString addEmojiFace(FcConfig* config, const QString& path) {
  const QString family = path.isEmpty() || !QFileInfo::exists(path) ? QString() : familyOfFile(path);
  // The conditions run left to right and stop at the first failure, so a missing file, or one
  // FreeType cannot open, adds neither the scaling rules nor a font to the configuration.
  if (family.isEmpty() ||
      !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kScaleBitmapFaces), FcTrue) ||
      !FcConfigAppFontAddFile(config,
                              reinterpret_cast<const FcChar8*>(QFile::encodeName(path).constData()))) {
    AppLogger::warning(QStringLiteral("Emoji face %1 unusable; emoji print as empty boxes").arg(path),
                       kPdfFontTag);
    return {};
  }
  return family;
}

// Runs on a worker: reads, checks and registers the five faces in order, then the emoji face.
LoadResult loadFaces(const PdfFontService::Sources& sources) {
  LoadResult result;
  // FcConfigCreate gives an empty configuration, so text set with it finds only the faces added
  // below and not whatever the system has installed. The last owner to let go destroys it.
  std::shared_ptr<FcConfig> config(FcConfigCreate(), FcConfigDestroy);
  for (const QString& name : PdfFontService::faceNames()) {
    const QString shipped = QDir(sources.assetFolder).filePath(name + QStringLiteral(".ttf"));
    std::optional<LoadedFace> face = inspect(sources.read ? sources.read(shipped) : QByteArray(), name);
    QString path = shipped;
    if (!face) {
      AppLogger::warning(QStringLiteral("Shipped face %1 unusable; trying the second source").arg(name),
                         kPdfFontTag);
      const QByteArray fetched = sources.fetch ? sources.fetch(name) : QByteArray();
      // The second source's bytes pass the same check as the shipped file before they are written
      // to disk.
      face = inspect(fetched, name);
      path = face ? keepFetched(name, fetched) : QString();
    }
    // Three failures end here: neither source gave the right face, the fetched copy could not be
    // stored, or fontconfig refused the file.
    if (!face || path.isEmpty() ||
        !FcConfigAppFontAddFile(config.get(),
                                reinterpret_cast<const FcChar8*>(QFile::encodeName(path).constData()))) {
      result.error = QStringLiteral("Font %1 could not be loaded").arg(name);
      return result;
    }
    // inspect sees only bytes and leaves the path empty, so it is filled in once the file is
    // registered.
    face->path = path;
    result.faces[name] = *face;
  }
  result.emojiFamily = addEmojiFace(config.get(), sources.emojiFile);
  // Set only after all the required faces are registered; the early return above leaves it null.
  result.config = config;
  return result;
}

// The parameters are taken by value because the coroutine outlives the call, and the sources in
// the shared state may be replaced while it waits.
QCoro::Task<kit::Unit> runLoad(PdfFontService::Sources sources, quint64 generation) {
  auto job = [sources]() { return loadFaces(sources); };
  QFuture<LoadResult> pending = QtConcurrent::run(job);
  // The coroutine resumes through the event loop of the thread that started it, so that thread
  // needs a running one.
  LoadResult loaded = co_await pending;
  if (!loaded.error.isEmpty()) {
    AppLogger::error(QStringLiteral("PDF fonts failed to load"), kPdfFontTag, loaded.error);
    throw PdfFontError(loaded.error.toStdString());
  }
  PdfFontState& s = state();
  std::lock_guard lock(s.mutex);
  // A load started at generation 0 finds 1 here if resetForTesting ran in between. Its result is
  // then dropped, though its future still completes without an error.
  if (s.generation == generation) {
    s.faces = std::move(loaded.faces);
    s.emojiFamily = loaded.emojiFamily;
    s.config = loaded.config;
  }
  co_return kit::Unit{};
}

// Two faces can stand for the whole set because runLoad publishes all of them or none. The caller
// must hold the mutex.
bool facesReady(const PdfFontState& s) {
  return s.faces.count(PdfFontService::kLatinRegular) && s.faces.count(PdfFontService::kDevanagariRegular);
}

}  // namespace

PdfTextStyle PdfTextStyle::withSize(double size) const {
  PdfTextStyle copy = *this;
  copy.fontSize = size;
  return copy;
}

PdfTextStyle PdfTextStyle::withColor(const QColor& c) const {
  PdfTextStyle copy = *this;
  copy.color = c;
  return copy;
}

const QStringList& PdfFontService::faceNames() {
  static const QStringList names{kLatinRegular, kLatinBold, kLatinItalic, kDevanagariRegular,
                                 kDevanagariBold};
  return names;
}

PdfFontService::Sources PdfFontService::defaultSources() {
  Sources sources;
  sources.assetFolder = QStringLiteral("/usr/share/fonts/truetype/noto");
  sources.emojiFile = QDir(sources.assetFolder).filePath(QStringLiteral("NotoColorEmoji.ttf"));
  sources.read = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  // Nothing is downloaded at run time: the second source is any other installed copy of the face that
  // the system's font configuration knows by its PostScript name.
  sources.fetch = [folder = sources.assetFolder](const QString& faceName) {
    QByteArray bytes;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME,
                       reinterpret_cast<const FcChar8*>(faceName.toUtf8().constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    // A null configuration means fontconfig's current one, that is, the system's fonts and not
    // those loaded here.
    FcFontSet* found = FcFontList(nullptr, pattern, objects);
    for (int i = 0; found && i < found->nfont && bytes.isEmpty(); ++i) {
      FcChar8* file = nullptr;
      // The string belongs to the pattern: it must not be freed, and it is copied into `path`
      // before the font set is destroyed.
      if (FcPatternGetString(found->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      const QString path = QFile::decodeName(reinterpret_cast<const char*>(file));
      // A file lying directly in the asset folder is passed over, since loadFaces has already
      // tried that folder and failed.
      if (QFileInfo(path).absolutePath() == QDir(folder).absolutePath()) continue;
      QFile f(path);
      if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    }
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return bytes;
  };
  return sources;
}

void PdfFontService::resetForTesting(Sources sources) {
  PdfFontState& s = state();
  std::lock_guard lock(s.mutex);
  s.sources = std::move(sources);
  s.load.reset();
  s.faces.clear();
  s.emojiFamily.clear();
  s.config.reset();
  ++s.generation;
}

kit::Future<kit::Unit> PdfFontService::ensureLoaded() {
  PdfFontState& s = state();
  std::lock_guard lock(s.mutex);
  // Check and start happen under one lock, so two callers cannot begin two loads.
  if (!s.load) s.load = kit::Future<kit::Unit>::fromTask(runLoad(s.sources, s.generation));
  return *s.load;
}

bool PdfFontService::isLoaded() {
  PdfFontState& s = state();
  std::lock_guard lock(s.mutex);
  // The configuration is published only by a load that succeeded in full, so its presence answers
  // for the faces too.
  return s.config != nullptr;
}

QString PdfFontService::emojiFamily() {
  PdfFontState& s = state();
  std::lock_guard lock(s.mutex);
  return s.emojiFamily;
}

PdfTheme PdfFontService::theme() {
  if (!isLoaded()) throw PdfFontError(kNotLoaded);
  // The bold face also fills the bold italic place, in line with the choice made in fieldStyle.
  return PdfTheme{kLatinRegular, kLatinBold, kLatinItalic, kLatinBold, {kDevanagariRegular, kDevanagariBold}};
}

PdfTextStyle PdfFontService::textStyle(bool bold, std::optional<QColor> color, double fontSize) {
  return fieldStyle(bold, color, false, fontSize);
}

PdfTextStyle PdfFontService::fieldStyle(bool bold, std::optional<QColor> color, bool italic,
                                        double fontSize) {
  {
    // The lock covers only the check; the rest uses constant face names and the arguments.
    PdfFontState& s = state();
    std::lock_guard lock(s.mutex);
    if (!facesReady(s)) throw PdfFontError(kNotLoaded);
  }
  // Bold wins over italic: there is no bold italic face.
  const QString& face = bold ? kLatinBold : (italic ? kLatinItalic : kLatinRegular);
  PdfTextStyle style;
  style.color = color;
  style.fontSize = fontSize;
  // The flag is kept even when bold wins, and face() then reads fontItalic, so the chosen face has
  // to be stored there. Bold and italic together put NotoSans-Bold in fontItalic, and describe
  // reports the weight and slant of that file.
  style.italic = italic;
  (italic ? style.fontItalic : style.font) = face;
  // The Devanagari face of the same weight comes first, the other one after it.
  style.fontFallback = bold ? QStringList{kDevanagariBold, kDevanagariRegular}
                            : QStringList{kDevanagariRegular, kDevanagariBold};
  return style;
}

namespace pdf_detail {

std::shared_ptr<FcConfig> faceConfig() {
  PdfFontState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.config) throw PdfFontError(kNotLoaded);
  // The caller becomes a co-owner, so its configuration stays alive even if the state is reset.
  return s.config;
}

PdfFont describe(const PdfTextStyle& style) {
  PdfFontState& s = state();
  std::lock_guard lock(s.mutex);
  // The pointers lead into the shared map and hold only while the lock above is held.
  auto faceOf = [&s](const QString& name) -> const LoadedFace* {
    auto it = s.faces.find(name);
    return it == s.faces.end() ? nullptr : &it->second;
  };
  const LoadedFace* main = faceOf(style.face());
  // An unknown or unset face name falls back to the regular Latin face. If that is missing too,
  // nothing has been loaded.
  if (!main) main = faceOf(PdfFontService::kLatinRegular);
  if (!main) throw PdfFontError(kNotLoaded);
  QStringList families{main->family};
  for (const QString& fallback : style.fontFallback) {
    // Fallbacks that were not loaded are skipped, and faces reporting the same family name add it
    // once.
    if (const LoadedFace* f = faceOf(fallback); f && !families.contains(f->family)) families << f->family;
  }
  // The emoji family goes last, so the text faces come before it in the order of preference.
  if (!s.emojiFamily.isEmpty()) families << s.emojiFamily;
  // The face decides weight and slant, whatever the style's italic flag says.
  return PdfFont{.families = families.join(QLatin1Char(',')).toUtf8(),
                 .bold = main->bold,
                 .italic = main->italic,
                 .size = style.fontSize};
}

}  // namespace pdf_detail
