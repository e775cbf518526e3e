#include "kit/vector_state.h"

#include "support/dirty_vector_state.h"

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

TEST(VectorState, ClearingPutsTheUpperHalvesAtRestAndAQHashMayDirtyThemAgain) {
  if (!lumora::test::dirtyUpperVectorState()) GTEST_SKIP() << "this processor cannot tell the state";
  kit::clearUpperVectorState();
  EXPECT_FALSE(kit::upperVectorStateDirty());
  kit::clearUpperVectorState();  // clearing clean registers changes nothing
  EXPECT_FALSE(kit::upperVectorStateDirty());
  // Where Qt's hash leaves them dirty (VAES), the next clear still brings them back.
  QHash<QString, int> names;
  names.insert(QStringLiteral("a"), 1);
  kit::clearUpperVectorState();
  EXPECT_FALSE(kit::upperVectorStateDirty());
}
