#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/file_selector.h"

#include <QPointer>
#include <QWidget>

class QFileDialog;

namespace plugins {

// The desktop's file dialogs, opened window-modal over the app's view.
class FileSelectorPlugin final : public engine::FileSelector {
 public:
  explicit FileSelectorPlugin(QWidget* view);

  void openFile(const engine::OpenFileOptions& options,
                std::function<void(std::optional<QString>)> done) override;
  void openFiles(const engine::OpenFileOptions& options, std::function<void(QStringList)> done) override;
  void selectDirectory(const QString& title, const QString& initialDirectory,
                       std::function<void(std::optional<QString>)> done) override;

 private:
  QFileDialog* _dialog(const QString& title, const QString& directory);

  QPointer<QWidget> m_view;
};

// Qt's name filter text for a filter: "PDF (*.pdf *.PDF)".
QString NameFilterFor(const engine::FileTypeFilter& filter);

}  // namespace plugins

void RegisterFileSelectorPlugin(engine::PluginRegistrar& registrar);
