#pragma once

#include <QStringView>

#include <span>

// One substitution of the legacy Hindi converter: every occurrence of `legacy` becomes `unicode`.
struct LegacyHindiRow {
  QStringView legacy;
  QStringView unicode;
};

// The converter's substitutions in the order they apply (generated from legacy_hindi_table.tsv).
std::span<const LegacyHindiRow> legacyHindiTable();
