#include "shared/widgets/line_edit_side.h"

#include "support/test_util.h"

#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The button stays inside its end of the edit and centred on its height, also when the edit is
// laid out before it is shown and resized afterwards; the text keeps clear of it.
TEST(LineEditSideButton, SitsCentredAtItsEndWhateverSizeTheEditTakes) {
  for (const LineEditSide side : {LineEditSide::leading, LineEditSide::trailing}) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit;
    edit->setMinimumHeight(50);
    layout->addWidget(edit);
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    QToolButton* button = addLineEditSideButton(edit, QIcon(picture), side);
    window.resize(400, 80);
    window.show();
    lumora::test::drainEvents();
    window.resize(600, 120);
    lumora::test::drainEvents();

    const QRect at = button->geometry();
    EXPECT_NEAR(at.center().y(), edit->height() / 2, 1);
    EXPECT_GE(at.left(), 0);
    EXPECT_LE(at.right(), edit->width() - 1);
    if (side == LineEditSide::leading) {
      EXPECT_LT(at.right(), edit->width() / 2);
      EXPECT_GE(edit->textMargins().left(), at.width());
    } else {
      EXPECT_GT(at.left(), edit->width() / 2);
      EXPECT_GE(edit->textMargins().right(), at.width());
    }
  }
}

}  // namespace
