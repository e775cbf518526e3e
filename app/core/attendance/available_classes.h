#pragma once

#include <QString>
#include <QStringList>

// The class names the class pickers offer for a school, sorted as texts ("Class_1", "Class_10", ...,
// "Class_2"): the classes of its roster caches ("students_" + school + "_" + class), of its day maps
// ("attendance_" + school + "_" + class + "_" + a day of the form dddd-dd-dd), and Class_1 to Class_12,
// which are always there. A store that cannot be read gives what was found so far and the twelve.
QStringList availableClasses(const QString& schoolId);
