/*
 * Shows Qt file dialogs without blocking the caller: each request builds a dialog, ties its
 * finished signal to the caller's callback and returns while the dialog is still open. _dialog
 * does the setup the requests share, namely parent window, start folder, button and field texts
 * and deletion on close; the public methods then add the file mode and any name filters. Accepting
 * and cancelling both reach the callback, and a cancelled dialog yields nullopt or an empty list.
 * New dialog texts affect only dialogs built after they are set.
 */
#include "plugins/file_selector/file_selector_plugin.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace plugins {

QString NameFilterFor(const engine::FileTypeFilter& filter) {
  QStringList patterns;
  for (const QString& extension : filter.extensions) {
    // Both "pdf" and ".pdf" become "pdf". Only one leading dot goes, so ".tar.gz" keeps its inner
    // dot as "tar.gz".
    const QString bare = extension.startsWith(u'.') ? extension.mid(1) : extension;
    if (bare.isEmpty()) continue;
    // Windows matches extensions without regard to case; so do we.
    for (const QString& variant : {bare.toLower(), bare.toUpper()}) {
      const QString pattern = QStringLiteral("*.") + variant;
      // An extension without letters, such as "001", is the same in both cases and is listed once.
      if (!patterns.contains(pattern)) patterns.append(pattern);
    }
  }
  // With no usable extension the filter admits every file: an empty filter becomes "Files (*)".
  if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
  const QString label = filter.label.isEmpty() ? QStringLiteral("Files") : filter.label;
  // Both values go in with one arg call, so a label that itself contains "%2" is not filled in by
  // the patterns.
  return QStringLiteral("%1 (%2)").arg(label, patterns.join(u' '));
}

FileSelectorPlugin::FileSelectorPlugin(QWidget* view) : m_view(view) {}

QString FileSelectorPlugin::defaultDirectory() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The system may name a documents folder that does not exist, hence the check on disk.
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

QFileDialog* FileSelectorPlugin::_dialog(const QString& title, const QString& directory, Accept accept) {
  // m_view becomes null by itself when the view is destroyed; the dialog then opens without a
  // parent. Otherwise the top-level window is the parent, so the dialog blocks all of it.
  QWidget* parent = m_view ? m_view->window() : nullptr;
  auto* dialog = new QFileDialog(parent, title, directory.isEmpty() ? defaultDirectory() : directory);
  // Qt deletes the dialog once it has closed, so results must be read in the finished handler and
  // no pointer to it may be kept.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Qt's own dialog carries no translation of ours: the words are set on it one by one.
  const QString acceptText = accept == Accept::choose ? m_texts.choose : m_texts.open;
  const std::pair<QFileDialog::DialogLabel, const QString*> labels[] = {{QFileDialog::LookIn, &m_texts.lookIn},
                                                                        {QFileDialog::FileName, &m_texts.fileName},
                                                                        {QFileDialog::FileType, &m_texts.fileType},
                                                                        {QFileDialog::Accept, &acceptText},
                                                                        {QFileDialog::Reject, &m_texts.cancel}};
  for (const auto& [label, text] : labels) {
    // A text left empty keeps Qt's own label.
    if (!text->isEmpty()) dialog->setLabelText(label, *text);
  }
  return dialog;
}

namespace {

void applyFilters(QFileDialog* dialog, const QList<engine::FileTypeFilter>& filters) {
  QStringList names;
  for (const auto& filter : filters) names.append(NameFilterFor(filter));
  if (!names.isEmpty()) dialog->setNameFilters(names);
}

}  // namespace

void FileSelectorPlugin::openFile(const engine::OpenFileOptions& options,
                                  std::function<void(std::optional<QString>)> done) {
  QFileDialog* dialog = _dialog(options.title, options.initialDirectory, Accept::open);
  dialog->setFileMode(QFileDialog::ExistingFile);
  applyFilters(dialog, options.filters);
  // The callback moves into the handler because this method returns before the user has answered.
  // The dialog is also the connection's context, so the handler goes away with it.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    const QStringList files = dialog->selectedFiles();
    if (done)
      done(result == QDialog::Accepted && !files.isEmpty() ? std::optional(files.first()) : std::nullopt);
  });
  dialog->open();
}

void FileSelectorPlugin::openFiles(const engine::OpenFileOptions& options,
                                   std::function<void(QStringList)> done) {
  QFileDialog* dialog = _dialog(options.title, options.initialDirectory, Accept::open);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  applyFilters(dialog, options.filters);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    if (done) done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
  });
  dialog->open();
}

void FileSelectorPlugin::selectDirectory(const QString& title, const QString& initialDirectory,
                                         std::function<void(std::optional<QString>)> done) {
  QFileDialog* dialog = _dialog(title, initialDirectory, Accept::choose);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    const QStringList folders = dialog->selectedFiles();
    if (done)
      done(result == QDialog::Accepted && !folders.isEmpty() ? std::optional(folders.first()) : std::nullopt);
  });
  dialog->open();
}

}  // namespace plugins

void RegisterFileSelectorPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::FileSelectorPlugin>(registrar.view()));
}
