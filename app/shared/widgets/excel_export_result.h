#pragma once

#include <QString>

#include <optional>

class QWidget;

// Tells how a spreadsheet export ended in a snack bar over `context`: "Excel saved: <path>" in green,
// or "Excel export failed: <why>" in red, in the language shown.
void showExcelExportResult(QWidget* context, const std::optional<QString>& failure, const QString& path);
