/*
 * Clamps the system text scale to the range of the display mode and passes it to the widgets
 * inside as a font size. Window resizes, changes of the stored mode and setSystemTextScale() all
 * lead to refresh(), which acts only when the clamped scale differs from the applied one.
 */
#include "core/ui/ui_scale_wrapper.h"

#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "kit/box_store.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {
qreal g_systemTextScale = 1.0;

void relayoutTree(QWidget* root) {
  root->updateGeometry();
  root->update();
  // updateGeometry() reports only the widget it is called on, so each descendant must be told as
  // well.
  for (QWidget* w : root->findChildren<QWidget*>()) {
    w->updateGeometry();
    w->update();
  }
}
}  // namespace

UiScaleWrapper::UiScaleWrapper(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);
  // The watcher makes this wrapper its parent and is deleted with it.
  new WindowResizeWatcher(this, [this] { refresh(); });
  try {
    kit::Box& settings = kit::BoxStore::instance().box(QStringLiteral("settings"));
    connect(&settings, &kit::Box::changed, this, [this](const QString& key) {
      // An empty key names no single setting, so the mode may have changed too.
      if (key.isEmpty() || key == QLatin1String("ui_display_mode")) refresh();
    });
  } catch (const std::exception&) {
    // Without the settings box the width alone decides the mode; resizes still refresh.
  }
  // Gives m_applied its first real value, which refresh() compares against and textScaleOf()
  // returns.
  _applyFont();
}

qreal UiScaleWrapper::textScale() const {
  return UiScale::textScaleRange(UiScale::modeOf(this)).clamp(g_systemTextScale);
}

void UiScaleWrapper::refresh() {
  if (qFuzzyCompare(m_applied, textScale())) return;
  _applyFont();
  relayoutTree(this);
}

void UiScaleWrapper::_applyFont() {
  m_applied = textScale();
  // Stock widgets scale through the inherited font; the shared components ask textScaleOf.
  QFont f = QApplication::font();
  // The base is the application font, not this widget's own, so repeated calls do not compound the
  // scale. pixelSize() is -1 for a font set in points; 14 is used then, and a scale of 1.3 gives
  // 18.2, rounded to 18.
  const int base = f.pixelSize() > 0 ? f.pixelSize() : 14;
  f.setPixelSize(qMax(1, qRound(base * m_applied)));
  setFont(f);
}

qreal UiScaleWrapper::textScaleOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* wrapper = qobject_cast<const UiScaleWrapper*>(w)) return wrapper->m_applied;
  }
  return g_systemTextScale;
}

qreal UiScaleWrapper::systemTextScale() {
  return g_systemTextScale;
}

void UiScaleWrapper::setSystemTextScale(qreal scale) {
  if (scale <= 0 || qFuzzyCompare(scale, g_systemTextScale)) return;
  g_systemTextScale = scale;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    for (UiScaleWrapper* w : top->findChildren<UiScaleWrapper*>()) w->refresh();
    // findChildren() leaves out the object it is called on, so a wrapper that is itself a
    // top-level window is refreshed here.
    if (auto* self = qobject_cast<UiScaleWrapper*>(top)) self->refresh();
  }
}
