#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"

#include <QMargins>
#include <QRgb>
#include <QString>

#include <optional>

class AppIconView;
class AppText;
class PageMessage;
class QStackedLayout;
class QWidget;

// How a page's state views look.
struct PageStatesOptions {
  // Kept between the views and the page's edges (the centring box's own when not given).
  std::optional<QMargins> margins = std::nullopt;
  // Over a dark surface (a video panel): the spinner and the texts in the on-dark colours.
  bool onDark = false;
  // Both views painted in this colour (0: they show what lies behind them).
  QRgb fill = 0;
  // A line under the spinner (empty: none).
  BiText loadingText{};
};

// The views a page shows before its content: the spinner while it loads and the message when it
// cannot be shown, both centred. The message may carry an icon and a heading above it.
struct PageStates {
  QWidget* loading = nullptr;
  PageMessage* message = nullptr;
  QWidget* messageBox = nullptr;
  AppIconView* messageIcon = nullptr;  // hidden until a message names an icon
  AppText* messageTitle = nullptr;     // hidden until a message names a heading

  // Fills the message view: `text`, with `title` and `icon` (in `iconColor`, else the text's colour)
  // above it when given. The page still chooses which view shows.
  void setMessage(BiText text, BiText title = {}, std::optional<AppIcon> icon = std::nullopt,
                  std::optional<QRgb> iconColor = std::nullopt) const;
};

// Adds both views to `views`, the spinner first; their object names start with `prefix`
// ("<prefix>Loading", "<prefix>Message", "<prefix>MessageTitle", "<prefix>MessageIcon"). The page adds
// its content after them.
PageStates addPageStates(QStackedLayout* views, const QString& prefix, PageStatesOptions options = {});
