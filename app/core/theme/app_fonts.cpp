/*
 * Finds the installed fonts once per process and builds the QFont objects from them. Whichever
 * font function is called first triggers the search, and its result is kept in one shared state
 * that later calls reuse. Sizes for a widget are scaled first and then passed to the unscaled
 * overload, so both ways share the same family list and limits.
 */
#include "core/theme/app_fonts.h"

#include "core/logging/app_logger.h"
#include "core/ui/ui_scale.h"
#include "core/ui/ui_scale_wrapper.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

const QString kLatin = QStringLiteral("NotoSans");
const QString kDevanagari = QStringLiteral("NotoSansDevanagari");

struct Loaded {
  bool done = false;
  bool ok = false;
  QString latinFamily;
  QString devanagariFamily;
  QString iconFamily;
};

Loaded& state() {
  static Loaded s;
  return s;
}

// Adds every file matching `pattern` in the first folder that has one; gives the family of the first face.
QString addFonts(const QStringList& folders, const QString& pattern) {
  for (const QString& folder : folders) {
    const QDir dir(folder);
    // Files are taken in name order, so NotoSans-Bold.ttf comes before NotoSans-Regular.ttf. All
    // matches are added, but only the first family name found is returned.
    const QStringList files = dir.entryList({pattern}, QDir::Files, QDir::Name);
    QString family;
    for (const QString& f : files) {
      const int id = QFontDatabase::addApplicationFont(dir.filePath(f));
      const QStringList fams = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
      if (family.isEmpty() && !fams.isEmpty()) family = fams.first();
    }
    // A folder whose files gave no usable family is passed over and the next one is tried.
    if (!family.isEmpty()) return family;
  }
  return {};
}

}  // namespace

bool AppFonts::ensureLoaded() {
  Loaded& s = state();
  if (s.done) return s.ok;
  // Set before the search, so a failed one is not repeated either: later calls return the same
  // answer and the warnings are logged once.
  s.done = true;
  const QStringList noto{QStringLiteral("/usr/share/fonts/truetype/noto"),
                         QStringLiteral("/usr/local/share/fonts/truetype/noto")};
  // The hyphen in the pattern keeps the NotoSansDevanagari files out of the Latin family.
  s.latinFamily = addFonts(noto, QStringLiteral("NotoSans-*.ttf"));
  s.devanagariFamily = addFonts(noto, QStringLiteral("NotoSansDevanagari-*.ttf"));
  s.iconFamily = addFonts({QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont")},
                          QStringLiteral("MaterialIcons-Regular.ttf"));
  // The theme names the faces by their asset names; map them to the installed families.
  if (!s.latinFamily.isEmpty()) QFont::insertSubstitution(kLatin, s.latinFamily);
  if (!s.devanagariFamily.isEmpty()) QFont::insertSubstitution(kDevanagari, s.devanagariFamily);
  // The icon font does not count here; a missing one only gives its own warning below.
  s.ok = !s.latinFamily.isEmpty() && !s.devanagariFamily.isEmpty();
  if (!s.ok)
    AppLogger::warning(QStringLiteral("Noto Sans fonts not found; Hindi may not render"),
                       QStringLiteral("AppFonts"));
  if (s.iconFamily.isEmpty())
    AppLogger::warning(QStringLiteral("Material icon font not found"), QStringLiteral("AppFonts"));
  return s.ok;
}

QStringList AppFonts::families() {
  return {kLatin, kDevanagari, QStringLiteral("Nirmala UI"), QStringLiteral("Noto Sans Devanagari"),
          QStringLiteral("Mangal"), QStringLiteral("Segoe UI"),
          // Symbols in texts (a grade's trophy, a tick) in colour, as Windows shows them; without these
          // the fallback takes a black outline face for some of them.
          QStringLiteral("Segoe UI Emoji"), QStringLiteral("Noto Color Emoji")};
}

qreal AppFonts::pixelSize(const QWidget* widget, AppTypeRole role) {
  // The text scale applies to every role, the display mode only to roles marked for it. A role of
  // size 14 without mode scaling gives 21 at a text scale of 1.5.
  const qreal size =
      role.scaling == AppTypeScaling::modeAndText ? UiScale::fontSize(widget, role.size) : role.size;
  return size * UiScaleWrapper::textScaleOf(widget);
}

QFont AppFonts::font(const QWidget* widget, AppTypeRole role) {
  return font(pixelSize(widget, role), role.weight);
}

QFont AppFonts::font(qreal pixelSize, int weight) {
  ensureLoaded();
  QFont f;
  f.setFamilies(families());
  // QFont takes whole pixels and refuses sizes of 0 or less, so 13.6 becomes 14 and 0.3 becomes 1.
  f.setPixelSize(qMax(1, qRound(pixelSize)));
  // The limits are applied before the cast, so a weight of 950 becomes 900.
  f.setWeight(static_cast<QFont::Weight>(qBound(100, weight, 900)));
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QFont AppFonts::iconFont(qreal pixelSize) {
  ensureLoaded();
  QFont f(iconFamily());
  f.setPixelSize(qMax(1, qRound(pixelSize)));
  return f;
}

QString AppFonts::iconFamily() {
  ensureLoaded();
  // When no icon file was found the usual family name is returned, so a copy installed elsewhere
  // under that name can still be matched.
  return state().iconFamily.isEmpty() ? QStringLiteral("Material Icons") : state().iconFamily;
}
