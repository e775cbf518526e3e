#pragma once

#include <chrono>
#include <functional>

class QWidget;

// Runs `work` once from the event loop after `widget` was first painted, when its picture is on the
// screen, so that a first frame waits for nothing it does not show. A widget that is not painted
// within `latest` (its window hidden or covered) gets the work then. Nothing runs once the widget is gone.
void runAfterFirstPaint(QWidget* widget, std::function<void()> work,
                        std::chrono::milliseconds latest = std::chrono::seconds(2));
