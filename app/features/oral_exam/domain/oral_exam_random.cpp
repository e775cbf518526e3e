/*
 * Builds the examiner's random source with its default constructor, so no seed is fixed.
 */
#include "features/oral_exam/domain/oral_exam_random.h"

const kit::Provider<OralExamRandom> oralExamRandomProvider{
    QStringLiteral("oralExamRandomProvider"), [](kit::Ref&) { return std::make_shared<OralExamRandom>(); }};
