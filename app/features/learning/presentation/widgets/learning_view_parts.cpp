/*
 * Gives a widget a vertical layout with explicit margins and spacing, so the style's defaults do
 * not apply.
 */
#include "features/learning/presentation/widgets/learning_view_parts.h"

#include <QVBoxLayout>

namespace learning_view {

QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(margins);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace learning_view
