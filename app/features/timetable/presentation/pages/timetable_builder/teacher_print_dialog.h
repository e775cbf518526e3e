#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// The teacher-wise print dialog over `context`'s window: the typed name, trimmed, when "Print" was
// chosen (Enter in the field chooses it too); none after "Cancel" or closing the dialog. The name may
// be empty.
QCoro::Task<std::optional<QString>> askTeacherName(QWidget* context);
