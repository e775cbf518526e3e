#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// One glyph of the Material icon font, named by its code point.
struct AppIcon {
  char32_t codepoint = 0;

  constexpr AppIcon() = default;
  constexpr explicit AppIcon(char32_t cp) : codepoint(cp) {}

  bool isNull() const { return codepoint == 0; }
  bool operator==(const AppIcon& o) const { return codepoint == o.codepoint; }

  // Draws the glyph `size` pixels high, centred in `box`, in `color`.
  void paint(QPainter& painter, const QRectF& box, qreal size, const QColor& color) const;
};

// The icons the shared components and pages use most.
namespace AppIcons {
inline constexpr AppIcon school{0xe80c};
inline constexpr AppIcon playArrow{0xe037};
inline constexpr AppIcon check{0xe5ca};
inline constexpr AppIcon checkCircle{0xe86c};
inline constexpr AppIcon arrowForward{0xe5c8};
inline constexpr AppIcon arrowBack{0xe5c4};
inline constexpr AppIcon videoLibrary{0xe04a};
inline constexpr AppIcon pictureAsPdf{0xe415};
inline constexpr AppIcon people{0xe7fb};
inline constexpr AppIcon groups{0xf233};
inline constexpr AppIcon person{0xe7fd};
inline constexpr AppIcon classIcon{0xe86e};
inline constexpr AppIcon menuBook{0xea19};
inline constexpr AppIcon autoStories{0xe666};
inline constexpr AppIcon event{0xe878};
inline constexpr AppIcon calendarToday{0xe935};
inline constexpr AppIcon schedule{0xe8b5};
inline constexpr AppIcon assignment{0xe85d};
inline constexpr AppIcon notifications{0xe7f4};
inline constexpr AppIcon settings{0xe8b8};
inline constexpr AppIcon logout{0xe9ba};
inline constexpr AppIcon dashboard{0xe871};
inline constexpr AppIcon home{0xe88a};
inline constexpr AppIcon add{0xe145};
inline constexpr AppIcon edit{0xe3c9};
inline constexpr AppIcon deleteIcon{0xe872};
inline constexpr AppIcon search{0xe8b6};
inline constexpr AppIcon close{0xe5cd};
inline constexpr AppIcon star{0xe838};
inline constexpr AppIcon info{0xe88e};
inline constexpr AppIcon warning{0xe002};
inline constexpr AppIcon error{0xe000};
inline constexpr AppIcon payments{0xef63};
inline constexpr AppIcon accountBalance{0xe84f};
inline constexpr AppIcon campaign{0xef49};
inline constexpr AppIcon barChart{0xe26b};
inline constexpr AppIcon fullscreen{0xe5d0};
inline constexpr AppIcon fullscreenExit{0xe5d1};
inline constexpr AppIcon smartDisplay{0xf06a};
inline constexpr AppIcon language{0xe894};
inline constexpr AppIcon help{0xe887};
}  // namespace AppIcons
