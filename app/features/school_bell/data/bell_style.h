#pragma once

#include <QString>

#include <array>
#include <optional>

// The eleven bell sounds, in their stored order; settings keep them by name.
enum class BellStyle {
  electric,
  classic,
  metal,
  doubleRing,
  tripleRing,
  digital,
  soft,
  assembly,
  lunch,
  lastBell,
  siren,
};

inline constexpr std::array<BellStyle, 11> kAllBellStyles = {
    BellStyle::electric, BellStyle::classic,  BellStyle::metal,    BellStyle::doubleRing,
    BellStyle::tripleRing, BellStyle::digital, BellStyle::soft,     BellStyle::assembly,
    BellStyle::lunch,    BellStyle::lastBell, BellStyle::siren};

// "electric", "doubleRing", ...: the member's name as settings store it.
QString bellStyleName(BellStyle style);
// The member of that exact name; none for any other text.
std::optional<BellStyle> bellStyleFromName(const QString& name);
