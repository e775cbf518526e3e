/*
 * Finds the box by name. A box that is not open and a StoreError both become null, so callers need
 * one check.
 */
#include "features/ai_teaching/domain/quiz_results_box.h"

#include "kit/box_store.h"

kit::Box* openQuizResultsBox() {
  static const QString name = QStringLiteral("quiz_results");
  kit::BoxStore& store = kit::BoxStore::instance();
  if (!store.isBoxOpen(name)) return nullptr;
  try {
    return &store.box(name);
  } catch (const kit::StoreError&) {
    return nullptr;
  }
}
