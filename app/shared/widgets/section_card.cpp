/*
 * Unpacks the options into a BrandSection and sets an object name only when one is given.
 */
#include "shared/widgets/section_card.h"

SectionCard::SectionCard(Options options, QWidget* content, QWidget* parent)
    : BrandSection(std::move(options.title), options.icon, content, options.trailing, options.accent,
                   parent) {
  if (!options.name.isEmpty()) setObjectName(options.name);
}
