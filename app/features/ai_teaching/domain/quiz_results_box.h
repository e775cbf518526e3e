#pragma once

namespace kit {
class Box;
}

// The "quiz_results" box the teaching log and day counters live in, or null while it is not open.
kit::Box* openQuizResultsBox();
