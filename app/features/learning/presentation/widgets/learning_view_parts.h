#pragma once

#include <QMargins>

class QVBoxLayout;
class QWidget;

namespace learning_view {

// The vertical layout of `owner`: children `spacing` apart inside `margins`.
QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins = {});

}  // namespace learning_view
