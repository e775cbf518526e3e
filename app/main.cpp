// The application's entry, called by the engine once the host has registered
// its plugins. Start-up proper (boxes, cloud, splash, router) grows from
// startApplication; the exported entry itself stays this small.
#include "engine/app_entry.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace {

// The root window's background until the first page is shown.
constexpr QRgb kRootBackground = 0xFF232C5E;

void startApplication(engine::AppEntryContext& context) {
  auto* root = new QWidget;
  root->setAutoFillBackground(true);
  QPalette palette = root->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kRootBackground));
  root->setPalette(palette);
  context.showRootWidget(root);
  context.reportFrameDrawn();
}

}  // namespace

extern "C" Q_DECL_EXPORT void lumora_app_main(engine::AppEntryContext* context) {
  if (context) startApplication(*context);
}
