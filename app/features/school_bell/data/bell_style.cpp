/*
 * Turns bell styles into their text names and back through one switch, so both directions agree.
 */
#include "features/school_bell/data/bell_style.h"

namespace {

const char* bellStyleNameOf(BellStyle style) {
  switch (style) {
    case BellStyle::electric: return "electric";
    case BellStyle::classic: return "classic";
    case BellStyle::metal: return "metal";
    case BellStyle::doubleRing: return "doubleRing";
    case BellStyle::tripleRing: return "tripleRing";
    case BellStyle::digital: return "digital";
    case BellStyle::soft: return "soft";
    case BellStyle::assembly: return "assembly";
    case BellStyle::lunch: return "lunch";
    case BellStyle::lastBell: return "lastBell";
    case BellStyle::siren: return "siren";
  }
  // A value outside the enum is named as the electric bell.
  return "electric";
}

}  // namespace

QString bellStyleName(BellStyle style) {
  return QString::fromLatin1(bellStyleNameOf(style));
}

std::optional<BellStyle> bellStyleFromName(const QString& name) {
  // Compares case and all; a style left out of kAllBellStyles would have a name but could not be
  // read back from it.
  for (BellStyle style : kAllBellStyles) {
    if (name == QLatin1String(bellStyleNameOf(style))) return style;
  }
  return std::nullopt;
}
