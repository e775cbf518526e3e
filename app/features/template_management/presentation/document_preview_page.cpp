/*
 * Renders one template to PDF bytes and shows them, with output actions that all work from those
 * same bytes. The constructor builds the bar buttons, the stacked views and the frame, then starts
 * _generate, which fills m_bytes or m_error. _show turns these two fields and m_loading into what
 * is visible. The static coroutines hold the page through a QPointer and copy what they need
 * before waiting, because the page may be closed while they run.
 */
#include "features/template_management/presentation/document_preview_page.h"

#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/platform/process_runner_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/printing.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/template_management/data/document_output_service.h"
#include "features/template_management/data/dynamic_pdf_generator.h"
#include "features/template_management/data/template_firestore_service.h"
#include "features/template_management/domain/template_tag_resolver.h"
#include "features/template_management/presentation/template_management_look.h"
#include "kit/async.h"
#include "kit/router.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"

#include <QDir>
#include <QStackedLayout>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kPreviewTag = QStringLiteral("DocumentPreviewPage");

}  // namespace

QWidget* DocumentPreviewPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  DocumentPreviewArgs args;
  // An extra of another type, or none, leaves the defaults: an empty template filled with sample
  // values and the name document.pdf.
  if (state.extra.metaType() == QMetaType::fromType<DocumentPreviewArgs>())
    args = state.extra.value<DocumentPreviewArgs>();
  return new DocumentPreviewPage(container, std::move(args));
}

DocumentPreviewPage::DocumentPreviewPage(kit::ProviderContainer& container, DocumentPreviewArgs args,
                                         QWidget* parent)
    : QWidget(parent), m_container(container), m_args(std::move(args)) {
  setObjectName(QStringLiteral("documentPreviewPage"));
  _build();
}

// Defined here because the unique_ptr member needs the complete QTemporaryFile, which the header
// only declares.
DocumentPreviewPage::~DocumentPreviewPage() = default;

void DocumentPreviewPage::_build() {
  QPointer<DocumentPreviewPage> self(this);
  struct ActionRow {
    AppIcon icon;
    const char* tooltip;
    QCoro::Task<> (*run)(QPointer<DocumentPreviewPage>);
    const char* name;
  };
  const ActionRow rows[] = {
      {AppIcons::print, "Print", &DocumentPreviewPage::print, "previewPrint"},
      {AppIcons::download, "Download", &DocumentPreviewPage::download, "previewDownload"},
      {AppIcons::share, "Share", &DocumentPreviewPage::share, "previewShare"},
      {AppIcons::chat, "WhatsApp", &DocumentPreviewPage::shareWhatsApp, "previewWhatsApp"},
      {AppIcons::email, "Email", &DocumentPreviewPage::email, "previewEmail"},
  };
  // Hidden until the document exists; the frame keeps them so across its rebuilds of the bar.
  for (const ActionRow& row : rows) {
    // A copy of the function pointer goes into the click handler, since the row table is gone once
    // _build returns.
    auto run = row.run;
    QWidget* button = AppBarActions::icon(
        row.icon, [self, run] { kit::detached(run(self), kPreviewTag); },
        BiText(QString::fromLatin1(row.tooltip)));
    button->setObjectName(QString::fromLatin1(row.name));
    button->setVisible(false);
    m_actions << button;
  }

  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  const PageStates states = addPageStates(m_views, QStringLiteral("preview"));
  m_spinner = states.loading;
  m_message = states.message;
  m_messageBox = states.messageBox;

  m_document = new QWidget;
  m_document->setObjectName(QStringLiteral("previewDocument"));
  // A child widget paints its own palette's window colour only with this switched on; otherwise
  // the ground colour set below would not show.
  m_document->setAutoFillBackground(true);
  QPalette ground = m_document->palette();
  ground.setColor(QPalette::Window, QColor::fromRgba(TemplateDesignInk::ground));
  m_document->setPalette(ground);
  auto* column = new QVBoxLayout(m_document);
  column->setContentsMargins(0, 0, 0, 0);
  // Without a viewer plugin m_view stays null and a notice takes its place in the document view.
  // The bytes are still generated, so the output actions are offered all the same.
  if (auto* viewer = m_container.read(appPluginsProvider).find<engine::StudyPdfViewer>()) {
    m_view = viewer->createView(m_document);
    m_view->setObjectName(QStringLiteral("previewPdfView"));
    column->addWidget(m_view, 1);
  } else {
    column->addWidget(new PageMessage(BiText(QStringLiteral("PDF preview is not available"),
                                             QStringLiteral("PDF पूर्वावलोकन उपलब्ध नहीं है"))),
                      1);
  }
  m_views->addWidget(m_document);

  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("Preview"), QStringLiteral("पूर्वावलोकन")),
                        body, {.actions = m_actions});
  // m_loading starts out true, so this first call shows the spinner. Both this and _generate touch
  // the views and the actions, so they come after everything is built.
  _show();
  kit::detached(_generate(self), kPreviewTag);
}

QString DocumentPreviewPage::messageText() const {
  // The label keeps its last text while another view is in front, so the current view decides
  // whether that text counts.
  return m_views->currentWidget() == m_messageBox ? m_message->text() : QString();
}

bool DocumentPreviewPage::offersActions() const {
  // The first action can speak for the rest because _show switches them together. isHidden looks
  // at the button's own flag, whereas isVisible would also be false while the page itself is not
  // yet on screen.
  return !m_actions.isEmpty() && !m_actions.front()->isHidden();
}

void DocumentPreviewPage::_show() {
  // The branches go by priority: loading, then error, then an empty result, then the document. A
  // run that ends without error but with 0 bytes gives ready = false and the text "No PDF", so no
  // action is offered for it.
  const bool ready = !m_loading && !m_bytes.isEmpty();
  for (QWidget* action : m_actions) action->setVisible(ready);
  if (m_loading) {
    m_views->setCurrentWidget(m_spinner);
  } else if (m_error) {
    m_message->setText(BiText(*m_error));
    m_views->setCurrentWidget(m_messageBox);
  } else if (m_bytes.isEmpty()) {
    m_message->setText(BiText(QStringLiteral("No PDF")));
    m_views->setCurrentWidget(m_messageBox);
  } else {
    m_views->setCurrentWidget(m_document);
  }
}

QCoro::Task<> DocumentPreviewPage::_generate(QPointer<DocumentPreviewPage> page) {
  if (!page) co_return;
  page->m_loading = true;
  page->m_error.reset();
  page->_show();
  // A copy rather than a reference into the page: the template and the values are still needed
  // after a wait, when the page may be gone. The two services are fetched now for the same reason.
  const DocumentPreviewArgs args = page->m_args;
  TemplateFirestoreService& store = page->m_container.read(templateFirestoreServiceProvider);
  DynamicPdfGenerator& generator = page->m_container.read(dynamicPdfGeneratorProvider);
  QByteArray bytes;
  QString failure;
  try {
    SchoolBrandingAssets branding = args.branding.value_or(SchoolBrandingAssets{});
    // The school's images are read only when none came with the arguments. A failed read throws
    // into the catch below and is shown like a failed rendering.
    if (!args.branding) branding = co_await store.getBranding(args.tmpl.schoolId);
    // Sample values are built from the branding, so this has to follow the read above.
    MergeMap data = args.mergeData ? *args.mergeData : TemplateTagResolver::sampleMergeData(args.tmpl.type, branding);
    bytes = co_await generator.generate(branding, std::move(data), args.tmpl);
  } catch (...) {
    // The text is only stored here; the page is not touched until the null check below, which
    // covers success and failure alike.
    failure = kit::describeException(std::current_exception());
  }
  // The page may have been destroyed during either wait, and from here on its fields are written.
  if (!page) co_return;
  page->m_loading = false;
  if (!failure.isEmpty()) {
    page->m_error = failure;
    page->_show();
    co_return;
  }
  page->m_bytes = bytes;
  page->_show();
  // Without a viewer there is nothing to open the file, and empty bytes have already been shown as
  // "No PDF".
  if (!page->m_view || bytes.isEmpty()) co_return;
  // The viewer opens files: the document lives in a temporary file of the page's own.
  auto file =
      std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("lumora_preview_XXXXXX.pdf")));
  // The viewer reads by path, so the bytes must have left Qt's buffer before it opens the file. A
  // short write counts as a failure, and the local pointer then deletes the incomplete file.
  if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) co_return;
  const QString path = file->fileName();
  // A QTemporaryFile removes its file when destroyed, so the page takes ownership before the
  // viewer opens the path. Otherwise the file would vanish at the end of this function.
  page->m_file = std::move(file);
  page->m_view->open(path);
}

void DocumentPreviewPage::_showFailure(QPointer<DocumentPreviewPage> page, const QString& failure) {
  // A closed page or an empty text is ignored, which lets callers pass their result on without
  // testing it.
  if (!page || failure.isEmpty()) return;
  AppSnackBar::show(page, failure, {.background = AppColors::color(AppColors::danger)});
}

QCoro::Task<> DocumentPreviewPage::print(QPointer<DocumentPreviewPage> page) {
  if (!page || page->m_bytes.isEmpty()) co_return;
  engine::Printing* printing = page->m_container.read(appPluginsProvider).find<engine::Printing>();
  // Bytes and name are taken before the wait, so printing does not depend on the page staying
  // open.
  const QByteArray bytes = page->m_bytes;
  const QString name = page->m_args.fileName;
  QString failure;
  try {
    co_await DocumentOutputService::printPdf(printing, bytes, name);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  _showFailure(page, failure);
}

QCoro::Task<> DocumentPreviewPage::download(QPointer<DocumentPreviewPage> page) {
  if (!page || page->m_bytes.isEmpty()) co_return;
  const QByteArray bytes = page->m_bytes;
  const QString name = page->m_args.fileName;
  QString path;
  QString failure;
  try {
    path = co_await DocumentOutputService::saveLocal(bytes, name);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  // Success also needs a live page, as the snack bar is shown on it; _showFailure makes its own
  // check but the success message does not.
  if (!page) co_return;
  if (!failure.isEmpty()) {
    _showFailure(page, failure);
    co_return;
  }
  AppSnackBar::show(page, QStringLiteral("Saved: ") + path);
}

// This and the next two only choose the target and return the task of _saveAndHand, so they hold
// no waiting state of their own.
QCoro::Task<> DocumentPreviewPage::share(QPointer<DocumentPreviewPage> page) {
  return _saveAndHand(page, Output::share);
}

QCoro::Task<> DocumentPreviewPage::shareWhatsApp(QPointer<DocumentPreviewPage> page) {
  return _saveAndHand(page, Output::whatsApp);
}

QCoro::Task<> DocumentPreviewPage::email(QPointer<DocumentPreviewPage> page) {
  return _saveAndHand(page, Output::email);
}

// Saves first and shares second, because the sharing calls take a file path and not bytes. If
// saving throws, the switch is never reached. Success shows nothing on the page; only a failure is
// reported.
QCoro::Task<> DocumentPreviewPage::_saveAndHand(QPointer<DocumentPreviewPage> page, Output output) {
  if (!page || page->m_bytes.isEmpty()) co_return;
  const QByteArray bytes = page->m_bytes;
  const QString name = page->m_args.fileName;
  // Only e-mail uses the runner, but it is fetched up front because the page may be gone once the
  // file is saved.
  kit::ProcessRunner& runner = page->m_container.read(processRunnerProvider);
  QString failure;
  try {
    const QString file = co_await DocumentOutputService::saveLocal(bytes, name);
    switch (output) {
      case Output::share:
        co_await DocumentOutputService::sharePdf(file);
        break;
      case Output::whatsApp:
        co_await DocumentOutputService::shareWhatsApp(file);
        break;
      case Output::email:
        co_await DocumentOutputService::shareEmail(runner, file, name);
        break;
    }
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  _showFailure(page, failure);
}
