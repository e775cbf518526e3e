#pragma once

#include <QString>
#include <QStringList>

// The class names of a school known on this PC, sorted as texts: the classes of its stored student
// lists ("students_" + school + "_" + class) and of its stored attendance days ("attendance_" + school
// + "_" + class + "_" + yyyy-MM-dd), together with Class_1 to Class_12, which are always there. A store
// that cannot be read gives what was found so far and the twelve.
QStringList availableClasses(const QString& schoolId);
