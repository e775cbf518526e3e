#pragma once

#include <QMargins>
#include <QString>

#include <optional>

class PageMessage;
class QStackedLayout;
class QWidget;

// The views a page shows before its content: the spinner while it loads and the message when it
// cannot be shown, both centred.
struct PageStates {
  QWidget* loading = nullptr;
  PageMessage* message = nullptr;
  QWidget* messageBox = nullptr;
};

// Adds both views to `views`, the spinner first; their object names start with `prefix`
// ("<prefix>Loading", "<prefix>Message"); `margins` keep them away from the page's edges (the centring
// box's own when not given). The page adds its content after them.
PageStates addPageStates(QStackedLayout* views, const QString& prefix, std::optional<QMargins> margins = std::nullopt);
