#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace kit {
class ProviderContainer;
}

// Picking and uploading an exam's files from its screens.
namespace ExamFiles {

// Asks the file picker for one file of those extensions; `onPicked` runs with its path, never after a
// cancel. Without a picker the reason shows over `context`.
void pick(kit::ProviderContainer& container, QWidget* context, const QString& title,
          const QStringList& extensions, std::function<void(QString)> onPicked);

// Reads the file and hands its bytes and name to `upload`: none when the file holds no bytes (nothing is
// sent), "" once stored, else the text to show: the policy's refusal, or "Upload failed".
QCoro::Task<std::optional<QString>> upload(QString path,
                                           std::function<QCoro::Task<QString>(QByteArray, QString)> upload);

// The upload's end over `context`: its refusal or failure in red, else `done` (for 4 seconds).
void showOutcome(QWidget* context, const QString& failure, const QString& done);

}  // namespace ExamFiles
