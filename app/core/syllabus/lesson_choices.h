#pragma once

#include <QStringList>

// The classes and subjects a teacher picks from where lesson material is filed by hand (video links,
// textbook PDFs): one list, so that material filed on one page is found under the same names on another.
namespace LessonChoices {

const QStringList& classes();
const QStringList& subjects();

}  // namespace LessonChoices
