#pragma once

class QLineEdit;
class QToolButton;
class QIcon;

// A square button inside a line edit at its left or right end, vertically centred whatever size
// the edit takes, with the text kept clear of it. (QLineEdit's own side actions are placed only on
// a resize while the edit is visible, so an edit laid out before it was shown kept them in a
// corner.) A button made with `clickable` false is only a picture: clicks reach the edit.
enum class LineEditSide { leading, trailing };
QToolButton* addLineEditSideButton(QLineEdit* edit, const QIcon& icon, LineEditSide side,
                                   bool clickable = true);
