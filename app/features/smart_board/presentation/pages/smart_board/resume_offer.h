#pragma once

class QWidget;

namespace kit {
class ProviderContainer;
}

// Once the board has opened: opens "/classroom_resume" over `board` when a class was saved and the page
// has not been shown in this run, for a signed-in user outside the teaching-only view, while the board
// is still shown. True when it opened the page.
bool offerClassroomResume(QWidget* board, kit::ProviderContainer& container, bool teachingOnly);
