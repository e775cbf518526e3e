#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The face attendance and face enrolment screens, for the composition root to join.
std::vector<AppScreen> faceRecognitionScreens();
