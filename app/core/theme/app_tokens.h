#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

// The named design tokens every screen takes its look from: colour roles, type roles, spacing and
// corner radii. Pages name a role, never a value; only the brand components in app/shared paint.

// The fixed accent palette: the colours that tell tiles, hubs, chips and figures apart where no brand or
// state role fits. A screen names the accent it takes; a feature's look may give it a name of its own.
namespace AppAccents {
inline constexpr QRgb purple = 0xFF6A1B9A;
inline constexpr QRgb deepPurple = 0xFF4527A0;
inline constexpr QRgb indigo = 0xFF1A237E;
inline constexpr QRgb teal = 0xFF00897B;
inline constexpr QRgb deepTeal = 0xFF004D40;
inline constexpr QRgb deepOrange = 0xFFE64A19;
inline constexpr QRgb pink = 0xFFC2185B;
inline constexpr QRgb blueGrey = 0xFF37474F;
inline constexpr QRgb amber = 0xFFFFC107;
inline constexpr QRgb darkPurple = 0xFF4A148C;
}  // namespace AppAccents

// Colour roles of the light theme. Two roles may share a value (the snack-bar surface is the brand's
// dark navy); each keeps its own name so that a change of one does not move the other.
namespace AppColors {

// Brand.
inline constexpr QRgb primary = 0xFF1565C0;  // the brand blue: buttons, links, focus
// The brand blue as ink on light surfaces: chip and heading texts, links, a selected segment, icons.
inline constexpr QRgb primaryInk = 0xFF0D47A1;
// A brand-blue fill under the pointer.
inline constexpr QRgb primaryHover = 0xFF0D47A1;
// A stock push button's brand-blue fill under the pointer and while pressed, and the faint brand-blue
// wash behind a stock text or tool button under the pointer.
inline constexpr QRgb primaryRaised = 0xFF1E6FCB;
inline constexpr QRgb primaryPressed = 0xFF125AAE;
inline constexpr QRgb primaryTint = 0x141565C0;
// The deep and the light end of the brand blue's gradients (the sky backdrop, the primary action card).
inline constexpr QRgb brandDeep = 0xFF0D47A1;
inline constexpr QRgb brandSky = 0xFF1976D2;
// The night gradient of the brand pages and the hero band: its dark start and its middle.
inline constexpr QRgb brandNight = 0xFF0D2149;
inline constexpr QRgb brandNightMid = 0xFF14337A;
// The brand's saffron (the logo mark, a brand section's bar, the primary action's pill, the avatar),
// the light end of its gradient, and ink on it.
inline constexpr QRgb brandAccent = 0xFFFF8F00;
inline constexpr QRgb brandAccentLight = 0xFFFFB300;
inline constexpr QRgb onBrandAccent = 0xFF0D2149;
// The saffron glow of the brand header, and its clear end.
inline constexpr QRgb brandGlow = 0x1AFF8F00;
inline constexpr QRgb brandGlowClear = 0x00FF8F00;
// A brand section's icon when the section names no accent.
inline constexpr QRgb brandSectionIcon = 0xFF14337A;
inline constexpr QRgb secondary = 0xFF00838F;
// Buttons that open or fetch content (the book's PDF, the chapters folder, a fresh list).
inline constexpr QRgb contentAction = 0xFF00796B;

// The frame: the app bar and the rule under it, the drawer's header, the console's own surface.
inline constexpr QRgb appBar = 0xFF0D47A1;
inline constexpr QRgb appBarRule = 0xFFFF8F00;
inline constexpr QRgb drawerHeader = 0xFF0D47A1;
inline constexpr QRgb consoleSurface = 0xFF0D1B3E;
// The ring around a focused chip.
inline constexpr QRgb focusRing = 0xFFFF8F00;
// The ink of the selected choice on a white chip (the login page's mode).
inline constexpr QRgb chipSelectedInk = 0xFF0D2149;
// A snack bar's or banner's action on the dark surface.
inline constexpr QRgb snackAction = 0xFFFFB300;
// The video site's own red (its page's bar, progress and error, its play buttons).
inline constexpr QRgb videoSite = 0xFFFF0000;

// The role badges, one per role.
inline constexpr QRgb roleSuperAdmin = 0xFF4A148C;
inline constexpr QRgb roleNgoAdmin = 0xFF1A237E;
inline constexpr QRgb rolePrincipal = 0xFF1B5E20;
inline constexpr QRgb roleTeacherAdmin = 0xFF004D40;
inline constexpr QRgb roleTeacher = 0xFF0D47A1;
inline constexpr QRgb roleParent = 0xFFE65100;
inline constexpr QRgb roleStudent = 0xFF006064;
inline constexpr QRgb rolePublic = 0xFF455A64;


// States.
inline constexpr QRgb success = 0xFF2E7D32;
inline constexpr QRgb successDark = 0xFF1B5E20;
inline constexpr QRgb danger = 0xFFC62828;
inline constexpr QRgb dangerDark = 0xFFB71C1C;
inline constexpr QRgb warning = 0xFFEF6C00;
inline constexpr QRgb warningDark = 0xFFE65100;
inline constexpr QRgb info = primary;
// Records that wait for a person's review, and their box.
inline constexpr QRgb review = 0xFF6A1B9A;
inline constexpr QRgb reviewFill = 0xFFF3E5F5;
// Sync work that is retried, in conflict, or waiting.
inline constexpr QRgb retrying = 0xFFFFC107;
inline constexpr QRgb conflict = 0xFFE64A19;
inline constexpr QRgb syncWaiting = 0xFFFF8F00;
// Content an import leaves alone (older than what is installed).
inline constexpr QRgb ignoredImport = 0xFF455A64;
// A message while work is under way (the school being saved).
inline constexpr QRgb busyText = 0xFF37474F;
// The symbol of a mandatory update.
inline constexpr QRgb updateNotice = 0xFFFFC107;
// The offer banner's pill and the text on it.
inline constexpr QRgb offerPill = 0xFFFFC107;
inline constexpr QRgb onOfferPill = 0xFF3E2723;
// The bright red of a failed sync.
inline constexpr QRgb dangerBright = 0xFFD32F2F;
// The soft red ring of the wide logout button on the dark bar.
inline constexpr QRgb dangerSoft = 0xFFEF9A9A;
// Text on a warning fill (the offline indicator).
inline constexpr QRgb warningInk = 0xFF8C3D00;
// A drawer entry whose screen is not open to this user.
inline constexpr QRgb mutedText = 0xFF6B7280;
// What has passed or is not open yet (a period that has ended, a day still to come), an empty tile's
// border, and a light error line on black.
inline constexpr QRgb inactive = 0xFFBDBDBD;
// The current day in a calendar grid: its header, and its cells (the amber accent at 20 %).
inline constexpr QRgb todayFill = 0xFFFFE082;
inline constexpr QRgb todayWash = (AppAccents::amber & 0x00FFFFFFu) | 0x33000000u;
// A sheet shown as printed paper (the monthly register).
inline constexpr QRgb paperSheet = 0xFFFFFBF0;
// The grey around a document's pages, and where no document shows.
inline constexpr QRgb documentBackdrop = 0xFF5F6B7A;

// Surfaces.
// Nothing painted (a fade's clear end, an unselected wash).
inline constexpr QRgb transparent = 0x00000000;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb pageBackground = 0xFFF5F7FA;
// Filled fields, disabled buttons, the highest surface container, progress tracks.
inline constexpr QRgb fieldFill = 0xFFE8EEF6;
// Chip and navigation indicator background.
inline constexpr QRgb chipFill = 0xFFE8F0FB;
inline constexpr QRgb infoFill = 0xFFE3F2FD;
// A stronger blue fill on an info box (the selected school's avatar).
inline constexpr QRgb infoFillStrong = 0xFFBBDEFB;
inline constexpr QRgb successFill = 0xFFE6F2E7;
inline constexpr QRgb warningFill = 0xFFFDEBDD;
inline constexpr QRgb dangerFill = 0xFFFFEBEE;
// A pale blue over a white surface under the pointer.
inline constexpr QRgb hoverFill = 0xFFF7FAFF;
// Behind a drawer that slides over the page.
inline constexpr QRgb scrim = 0x8A000000;
// A light wash of the brand blue behind a selected tool.
inline constexpr QRgb primaryWash = 0x1F1565C0;
// An icon of a tool strip that is not selected.
inline constexpr QRgb idleIcon = 0x8A000000;
// Snack bars and tooltips.
inline constexpr QRgb inverseSurface = 0xFF0D2149;
// The dark pages: behind a mandatory update, under the in-app browser's title, the analytics.
inline constexpr QRgb darkPage = 0xFF232C5E;
// The black behind a video and the shade of the players' control bars over it.
inline constexpr QRgb videoBlack = 0xFF000000;
inline constexpr QRgb videoShade = 0xD0000000;

// Outlines.
inline constexpr QRgb outline = 0xFF7C8CA5;
// Card borders and dividers.
inline constexpr QRgb outlineVariant = 0xFFCFD9E6;
// The soft shadow under cards and tiles.
inline constexpr QRgb cardShadow = 0x1A0D2149;
inline constexpr QRgb cardShadowLight = 0x140D2149;
inline constexpr QRgb cardShadowStrong = 0x1C0D2149;
// Shadows on the dark brand surfaces (under the splash's texts and logo).
inline constexpr QRgb textShadow = 0x46000000;
inline constexpr QRgb logoShadow = 0x3C000000;

// The dark a text takes on a light colour when it contrasts more than white (badges on picked colours).
inline constexpr QRgb contrastDark = 0xFF0A1628;
// The black a pressed tile is darkened by, at a few per cent.
inline constexpr QRgb pressShade = 0xFF000000;
// Black ink on paper and on the board: printed texts and rules, the whiteboard's black pen.
inline constexpr QRgb printInk = 0xFF000000;
// A plain grey fill: the whiteboard's tool strip, a photo box or tile that holds no photo.
inline constexpr QRgb mutedFill = 0xFFEEEEEE;

// Text on light surfaces.
inline constexpr QRgb onSurface = 0xFF15233D;
inline constexpr QRgb secondaryText = 0xFF44536D;
inline constexpr QRgb disabledText = 0xFF8C99B0;

// Text on the dark brand surfaces (gradients, navy pages).
inline constexpr QRgb onDark = 0xFFFFFFFF;
inline constexpr QRgb onDarkMuted = 0xD9FFFFFF;
inline constexpr QRgb onDarkFaint = 0x99FFFFFF;
inline constexpr QRgb onDarkSoft = 0xBEFFFFFF;
// Lines and hover fills on the dark surfaces.
inline constexpr QRgb onDarkDivider = 0x28FFFFFF;
inline constexpr QRgb onDarkHover = 0x18FFFFFF;
// A panel and its outline on the dark surfaces.
inline constexpr QRgb onDarkPanel = 0x14FFFFFF;
inline constexpr QRgb onDarkOutline = 0x24FFFFFF;
// A chip on the dark surfaces: its fill, the fill under the pointer and its ring.
inline constexpr QRgb onDarkChip = 0x1FFFFFFF;
inline constexpr QRgb onDarkChipHover = 0x33FFFFFF;
inline constexpr QRgb onDarkChipBorder = 0x47FFFFFF;
// The empty part of a slider's track on the dark surfaces.
inline constexpr QRgb onDarkTrack = 0x3DFFFFFF;
// A secondary mark on the dark bars (the sync banner's chevron).
inline constexpr QRgb onDarkDim = 0xB3FFFFFF;
// The shine that sweeps over the offer banner.
inline constexpr QRgb onDarkShine = 0x73FFFFFF;
// The scroll bar's handle on the dark pages.
inline constexpr QRgb onDarkHandle = 0x46FFFFFF;
// The near and far shadows of a hovered tile.
inline constexpr QRgb tileShadowNear = 0x0A0D2149;
// The second line under a name on the dark drawer header.
inline constexpr QRgb onDarkStrong = 0xE6FFFFFF;
// The drawer header's round avatar.
inline constexpr QRgb onDarkAvatar = 0x38FFFFFF;
// A field message on the dark gradient, where the error red cannot be read.
inline constexpr QRgb dangerOnDark = 0xFFFFCDD2;
// An error's symbol and line on the dark and grey player panels, and a done mark there.
inline constexpr QRgb dangerOnPanel = 0xFFFF5252;
inline constexpr QRgb successOnPanel = 0xFF69F0AE;
// A link on the dark gradient, and a highlight symbol on the dark player panels.
inline constexpr QRgb linkOnDark = 0xFFFFE0B2;
inline constexpr QRgb highlightOnDark = 0xFFFFE0B2;


inline QColor color(QRgb argb) {
  return QColor::fromRgba(argb);
}

// A colour as a style-sheet value, for the few native controls (menus, tab bars, sliders) that only a
// sheet can style.
inline QString css(QRgb argb) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(argb)).arg(qGreen(argb)).arg(qBlue(argb)).arg(qAlpha(argb));
}

}  // namespace AppColors

// How a type role grows: with the display mode and the text scale, or with the text scale only (brand
// headings whose size is part of their layout).
enum class AppTypeScaling { modeAndText, textOnly };

// A type role: size in logical pixels at the standard mode, CSS-like weight (100..900), scaling.
struct AppTypeRole {
  qreal size = 15;
  int weight = 500;
  AppTypeScaling scaling = AppTypeScaling::modeAndText;

  constexpr AppTypeRole sized(qreal px) const { return {px, weight, scaling}; }
  constexpr AppTypeRole weighted(int w) const { return {size, w, scaling}; }
  constexpr AppTypeRole textScaleOnly() const { return {size, weight, AppTypeScaling::textOnly}; }
};

// The type roles. AppFonts::font(widget, role) turns one into the font for a widget.
namespace AppType {
inline constexpr AppTypeRole display{26, 800};
inline constexpr AppTypeRole headline{24, 800};
inline constexpr AppTypeRole pageTitle{22, 700, AppTypeScaling::textOnly};
inline constexpr AppTypeRole title{18, 700};
inline constexpr AppTypeRole sectionTitle{17, 700, AppTypeScaling::textOnly};
inline constexpr AppTypeRole bodyLarge{15, 500};
inline constexpr AppTypeRole body{14, 400};
inline constexpr AppTypeRole label{13, 600};
inline constexpr AppTypeRole caption{12, 500};
inline constexpr AppTypeRole button{15, 700};
}  // namespace AppType

// Spacing steps in logical pixels. The half steps (xs_s: between xs and s) keep the tight rows of the
// players, the board and the hubs as they are drawn.
namespace AppSpace {
inline constexpr int hair = 1;
inline constexpr int xxs = 2;
inline constexpr int xxs_xs = 3;
inline constexpr int xs = 4;
inline constexpr int xs_s = 6;
inline constexpr int s = 8;
inline constexpr int s_m = 10;
inline constexpr int m = 12;
inline constexpr int m_l = 14;
inline constexpr int l = 16;
inline constexpr int l_xl = 18;
inline constexpr int xl = 20;
inline constexpr int xl_xxl = 22;
inline constexpr int xxl = 24;
inline constexpr int xxxl = 32;
}  // namespace AppSpace

// Corner radii in logical pixels.
namespace AppRadius {
inline constexpr qreal s = 8;
inline constexpr qreal m = 12;
inline constexpr qreal l = 14;
inline constexpr qreal xl = 16;
}  // namespace AppRadius
