/*
 * Represents an icon as a bare code point that is drawn as text, and holds the table of icons that
 * other code names. An AppIcon carries no colour, size or state: the caller passes colour and size
 * with each drawing call, so one constant can serve several sizes and colours. paint draws on a
 * painter the caller already has, while pixmap and icon make a picture of their own by way of
 * paint. Code point 0 stands for no icon, and the drawing methods accept it.
 */
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

// paint takes the painter by reference, so this declaration is enough here; a file that creates a
// painter has to include QPainter itself.
class QPainter;

// One glyph of the Material icon font, named by its code point.
struct AppIcon {
  // 0 is the null icon. The 32-bit type has room for a whole Unicode code point, which paint
  // converts to a QString.
  char32_t codepoint = 0;

  constexpr AppIcon() = default;
  // explicit keeps a plain number from turning into an icon by accident: an AppIcon parameter
  // refuses 0xe145 but takes AppIcons::add or AppIcon{0xe145}.
  constexpr explicit AppIcon(char32_t cp) : codepoint(cp) {}

  // paint returns at once for a null icon, but pixmap does not test for it: its result still has
  // the size asked for and is fully transparent.
  bool isNull() const { return codepoint == 0; }
  // Compares code points only, so two names given the same code point would be equal.
  bool operator==(const AppIcon& o) const { return codepoint == o.codepoint; }

  // Draws the glyph `size` pixels high, centred in `box`, in `color`.
  void paint(QPainter& painter, const QRectF& box, qreal size, const QColor& color) const;
  // The glyph, `glyphSize` high (the whole square when 0), centred in a transparent square of `size`
  // logical pixels, drawn sharp for device pixel ratio `dpr`: for stock widgets that take a QIcon.
  QPixmap pixmap(int size, const QColor& color, qreal glyphSize = 0, qreal dpr = 1) const;
  // The QIcon gets a single pixmap with the colour and pixel ratio already drawn in. When either
  // changes, the caller has to ask for a new icon, as the old one keeps its pixels.
  QIcon icon(int size, const QColor& color, qreal glyphSize = 0, qreal dpr = 1) const;
};

// The one icon set: every glyph a screen or component shows, by its Material name. Pages name icons
// from here, never by code point.
namespace AppIcons {
// inline gives the program one object per name however many files include this header, and
// constexpr fixes the values at compile time, so other static tables can use them without concern
// for initialisation order. The code points lie in Unicode's private use area, U+E000 to U+F8FF,
// which has no agreed shapes: the same number drawn in another font shows something else or a
// missing-glyph box.
inline constexpr AppIcon accountBalance{0xe84f};
inline constexpr AppIcon accountCircle{0xe853};
inline constexpr AppIcon accountTree{0xe97a};
inline constexpr AppIcon acUnit{0xeb3b};
inline constexpr AppIcon add{0xe145};
inline constexpr AppIcon addBusiness{0xe729};
inline constexpr AppIcon addShoppingCart{0xe854};
inline constexpr AppIcon air{0xefd8};
// The list is only roughly alphabetical, as here, so search for a name before adding it. The order
// has no effect on the code.
inline constexpr AppIcon adminPanelSettings{0xef3d};
inline constexpr AppIcon analytics{0xef3e};
inline constexpr AppIcon apartment{0xea40};
inline constexpr AppIcon api{0xf1b7};
// Directional glyphs are drawn as given: paint does no mirroring, so a right-to-left layout that
// wants the opposite arrow has to pick arrowForward itself.
inline constexpr AppIcon arrowBack{0xe5c4};
inline constexpr AppIcon arrowDownward{0xe5db};
inline constexpr AppIcon arrowForward{0xe5c8};
inline constexpr AppIcon arrowUpward{0xe5d8};
inline constexpr AppIcon assignment{0xe85d};
inline constexpr AppIcon audioTrack{0xe3a1};
inline constexpr AppIcon autoStories{0xe666};
inline constexpr AppIcon backup{0xe864};
inline constexpr AppIcon badge{0xea67};
// An outlined form is a glyph with its own code point, not a drawing mode of the filled one; paint
// has no switch between the two.
inline constexpr AppIcon badgeOutline{0xe85e};
inline constexpr AppIcon barChart{0xe26b};
inline constexpr AppIcon bed{0xefdf};
inline constexpr AppIcon block{0xe14b};
inline constexpr AppIcon book{0xe865};
inline constexpr AppIcon borderColor{0xe22b};
inline constexpr AppIcon brandingWatermark{0xe06b};
inline constexpr AppIcon bugReport{0xe868};
inline constexpr AppIcon build{0xe869};
inline constexpr AppIcon bus{0xe530};
inline constexpr AppIcon business{0xe0af};
inline constexpr AppIcon calculate{0xea5f};
inline constexpr AppIcon calendarMonth{0xebcc};
inline constexpr AppIcon calendarToday{0xe935};
inline constexpr AppIcon camera{0xe3af};
inline constexpr AppIcon campaign{0xef49};
inline constexpr AppIcon cancel{0xe5c9};
inline constexpr AppIcon chair{0xefed};
inline constexpr AppIcon chat{0xe0b7};
inline constexpr AppIcon check{0xe5ca};
inline constexpr AppIcon checkCircle{0xe86c};
inline constexpr AppIcon checklist{0xe6b1};
inline constexpr AppIcon chevronLeft{0xe5cb};
inline constexpr AppIcon chevronRight{0xe5cc};
// The suffix is needed because class is a C++ keyword and cannot name a constant.
inline constexpr AppIcon classIcon{0xe86e};
inline constexpr AppIcon close{0xe5cd};
inline constexpr AppIcon cloud{0xe2bd};
inline constexpr AppIcon computer{0xe30a};
inline constexpr AppIcon cleaningServices{0xf0ff};
inline constexpr AppIcon cloudOff{0xe2c1};
inline constexpr AppIcon cloudSync{0xeb5a};
inline constexpr AppIcon cloudUpload{0xe2c3};
inline constexpr AppIcon contentCopy{0xe14d};
inline constexpr AppIcon currencyRupee{0xeaf7};
inline constexpr AppIcon customDashboard{0xe99b};
inline constexpr AppIcon dashboard{0xe871};
// Suffixed for the same reason as classIcon: delete is a keyword.
inline constexpr AppIcon deleteIcon{0xe872};
inline constexpr AppIcon deleteSweep{0xe16c};
inline constexpr AppIcon designServices{0xf10a};
inline constexpr AppIcon devices{0xe1b1};
inline constexpr AppIcon document{0xe873};
inline constexpr AppIcon done{0xe876};
inline constexpr AppIcon download{0xf090};
inline constexpr AppIcon dragHandle{0xe25d};
inline constexpr AppIcon drawingPen{0xe746};
inline constexpr AppIcon edit{0xe3c9};
inline constexpr AppIcon editNote{0xe745};
inline constexpr AppIcon editOff{0xe950};
inline constexpr AppIcon electricalServices{0xf102};
inline constexpr AppIcon email{0xe0be};
inline constexpr AppIcon emojiEvents{0xea23};
inline constexpr AppIcon equalizer{0xe01d};
// The lowest code point in the table and the first of the private use area. It is still not 0, so
// isNull is false for it.
inline constexpr AppIcon error{0xe000};
inline constexpr AppIcon event{0xe878};
inline constexpr AppIcon expandLess{0xe5ce};
inline constexpr AppIcon expandMore{0xe5cf};
inline constexpr AppIcon face{0xe87c};
inline constexpr AppIcon factCheck{0xf0c5};
inline constexpr AppIcon fiberNew{0xe05e};
inline constexpr AppIcon family{0xeb41};
inline constexpr AppIcon firstPage{0xe5dc};
inline constexpr AppIcon fitScreen{0xea10};
inline constexpr AppIcon flag{0xe153};
inline constexpr AppIcon flashOn{0xe3e7};
inline constexpr AppIcon folderOpen{0xe2c8};
inline constexpr AppIcon formatBold{0xe238};
inline constexpr AppIcon formatItalic{0xe23f};
// An AppIcon knows no state, so a control that switches between two looks has to choose between
// two constants, here this one and fullscreenExit, and repaint itself.
inline constexpr AppIcon fullscreen{0xe5d0};
inline constexpr AppIcon fullscreenExit{0xe5d1};
inline constexpr AppIcon grading{0xea4f};
inline constexpr AppIcon gridView{0xe9b0};
inline constexpr AppIcon groups{0xf233};
inline constexpr AppIcon hearing{0xe023};
inline constexpr AppIcon help{0xe887};
inline constexpr AppIcon helpOutline{0xe8fd};
inline constexpr AppIcon history{0xe889};
inline constexpr AppIcon home{0xe88a};
inline constexpr AppIcon homeWork{0xea09};
inline constexpr AppIcon house{0xea44};
inline constexpr AppIcon hub{0xe9f4};
inline constexpr AppIcon image{0xe3f4};
// AppColors also has an info and a warning. Where using directives for both namespaces are in
// force, the bare names are ambiguous and do not compile, so keep the AppIcons:: prefix.
inline constexpr AppIcon info{0xe88e};
inline constexpr AppIcon insertDriveFile{0xe24d};
inline constexpr AppIcon insights{0xf092};
inline constexpr AppIcon inventory{0xe1a1};
inline constexpr AppIcon key{0xe73c};
inline constexpr AppIcon keyboard{0xe312};
inline constexpr AppIcon language{0xe894};
inline constexpr AppIcon lightbulb{0xe0f0};
inline constexpr AppIcon lineWeight{0xe91a};
inline constexpr AppIcon link{0xe157};
inline constexpr AppIcon linkOff{0xe16f};
inline constexpr AppIcon list{0xe896};
inline constexpr AppIcon localCafe{0xe541};
inline constexpr AppIcon localLibrary{0xe54b};
inline constexpr AppIcon lock{0xe897};
inline constexpr AppIcon lockReset{0xeade};
inline constexpr AppIcon logout{0xe9ba};
inline constexpr AppIcon manageAccounts{0xf02e};
// Like list, this name also exists in namespace std; another reason to write AppIcons::map in
// full.
inline constexpr AppIcon map{0xe55b};
inline constexpr AppIcon meetingRoom{0xeb4f};
inline constexpr AppIcon menu{0xe5d2};
inline constexpr AppIcon moreVert{0xe5d4};
inline constexpr AppIcon menuBook{0xea19};
inline constexpr AppIcon networkCheck{0xe640};
inline constexpr AppIcon mic{0xe029};
inline constexpr AppIcon micNone{0xe02a};
inline constexpr AppIcon movie{0xe02c};
inline constexpr AppIcon newspaper{0xeb81};
inline constexpr AppIcon noPhotography{0xf1a8};
inline constexpr AppIcon notifications{0xe7f4};
inline constexpr AppIcon notificationsNone{0xe7f5};
inline constexpr AppIcon openInNew{0xe89e};
inline constexpr AppIcon panorama{0xe40b};
inline constexpr AppIcon password{0xf042};
inline constexpr AppIcon pause{0xe034};
inline constexpr AppIcon payments{0xef63};
inline constexpr AppIcon people{0xe7fb};
inline constexpr AppIcon person{0xe7fd};
inline constexpr AppIcon personAdd{0xe7fe};
inline constexpr AppIcon personCheck{0xe174};
// The highest code point in the table. It is below 0x10000, so even this one becomes a single
// UTF-16 unit in the QString that paint builds.
inline constexpr AppIcon personLock{0xf8f3};
inline constexpr AppIcon personOff{0xe510};
inline constexpr AppIcon personSearch{0xf106};
inline constexpr AppIcon photoCamera{0xe3b0};
inline constexpr AppIcon photoLibrary{0xe413};
inline constexpr AppIcon pictureAsPdf{0xe415};
inline constexpr AppIcon place{0xe0c8};
inline constexpr AppIcon playArrow{0xe037};
inline constexpr AppIcon playlistAdd{0xe03b};
inline constexpr AppIcon premiumBadge{0xe7af};
inline constexpr AppIcon preview{0xf1c5};
inline constexpr AppIcon print{0xe8ad};
inline constexpr AppIcon psychology{0xea4a};
inline constexpr AppIcon qrCode{0xef6b};
inline constexpr AppIcon qrCodeScanner{0xf206};
inline constexpr AppIcon quiz{0xf04c};
// The checked form has the higher code point of the pair, 0xe837 against 0xe836, although it is
// listed first; choose by name and not by arithmetic.
inline constexpr AppIcon radioButtonChecked{0xe837};
inline constexpr AppIcon radioButtonUnchecked{0xe836};
inline constexpr AppIcon receiptLong{0xef6e};
inline constexpr AppIcon redo{0xe15a};
inline constexpr AppIcon science{0xea4b};
inline constexpr AppIcon send{0xe163};
inline constexpr AppIcon refresh{0xe5d5};
inline constexpr AppIcon replay{0xe042};
inline constexpr AppIcon report{0xe160};
inline constexpr AppIcon restaurant{0xe56c};
inline constexpr AppIcon restore{0xe8b3};
inline constexpr AppIcon ringingBell{0xe7f7};
inline constexpr AppIcon save{0xe161};
inline constexpr AppIcon schedule{0xe8b5};
inline constexpr AppIcon school{0xe80c};
inline constexpr AppIcon search{0xe8b6};
inline constexpr AppIcon security{0xe32a};
inline constexpr AppIcon selfImprovement{0xea78};
inline constexpr AppIcon sensors{0xe51e};
inline constexpr AppIcon settings{0xe8b8};
inline constexpr AppIcon share{0xe80d};
inline constexpr AppIcon shield{0xe9e0};
inline constexpr AppIcon skipNext{0xe044};
inline constexpr AppIcon skipPrevious{0xe045};
inline constexpr AppIcon smartDisplay{0xf06a};
inline constexpr AppIcon smartToy{0xf06c};
inline constexpr AppIcon sparkle{0xe3e4};
inline constexpr AppIcon speakingHead{0xe91f};
inline constexpr AppIcon speed{0xe9e4};
inline constexpr AppIcon sportsSoccer{0xeb2f};
inline constexpr AppIcon star{0xe838};
inline constexpr AppIcon starBorder{0xe83a};
inline constexpr AppIcon stop{0xe047};
inline constexpr AppIcon storage{0xe1db};
inline constexpr AppIcon summary{0xf071};
inline constexpr AppIcon swapHoriz{0xe8d4};
inline constexpr AppIcon sync{0xe627};
inline constexpr AppIcon systemUpdate{0xe62a};
inline constexpr AppIcon tableView{0xf1be};
inline constexpr AppIcon tablet{0xe32f};
inline constexpr AppIcon timer{0xe425};
inline constexpr AppIcon today{0xe8df};
inline constexpr AppIcon toggleOn{0xe9f6};
inline constexpr AppIcon tune{0xe429};
inline constexpr AppIcon tv{0xe333};
inline constexpr AppIcon undo{0xe166};
inline constexpr AppIcon uploadFile{0xe9fc};
inline constexpr AppIcon upgrade{0xf0fb};
inline constexpr AppIcon upload{0xf09b};
inline constexpr AppIcon usb{0xe1e0};
inline constexpr AppIcon verified{0xef76};
inline constexpr AppIcon videoCamera{0xe04b};
inline constexpr AppIcon videocamOff{0xe04c};
inline constexpr AppIcon videoFile{0xeb87};
inline constexpr AppIcon videoLibrary{0xe04a};
inline constexpr AppIcon visibility{0xe8f4};
inline constexpr AppIcon visibilityOff{0xe8f5};
// The three volume glyphs are not numbered in a row: 0xe04d + 1 is 0xe04e, which is not in this
// table, while volumeOff is 0xe04f. A level therefore has to be mapped to a name.
inline constexpr AppIcon volumeDown{0xe04d};
inline constexpr AppIcon volumeOff{0xe04f};
inline constexpr AppIcon volumeUp{0xe050};
inline constexpr AppIcon volunteerActivism{0xea70};
inline constexpr AppIcon wallet{0xe850};
inline constexpr AppIcon warning{0xe002};
inline constexpr AppIcon wifi{0xe63e};
inline constexpr AppIcon wifiOff{0xe648};
inline constexpr AppIcon zoomIn{0xe8ff};
// A further entry needs a code point that the icon font contains, since AppIcon itself does not
// check for the glyph.
inline constexpr AppIcon zoomOut{0xe900};
}  // namespace AppIcons
