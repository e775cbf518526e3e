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
  void setDialogTexts(const engine::FileDialogTexts& texts) override { m_texts = texts; }

  // The folder a dialog opens in when the caller names none: the user's documents, else home (never
  // the folder the program was started from).
  static QString defaultDirectory();

 private:
  enum class Accept { open, choose };
  QFileDialog* _dialog(const QString& title, const QString& directory, Accept accept);

  QPointer<QWidget> m_view;
  engine::FileDialogTexts m_texts;
};

// Qt's name filter text for a filter: "PDF (*.pdf *.PDF)".
QString NameFilterFor(const engine::FileTypeFilter& filter);

}  // namespace plugins

void RegisterFileSelectorPlugin(engine::PluginRegistrar& registrar);
