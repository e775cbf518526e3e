#pragma once

#include <QString>

// One plain line on the console, outside the logger: for the services whose lines the support
// staff read as they are ("[SchoolOnboarding] ..."). Never throws.
void consolePrint(const QString& line);
