/*
 * Collects a class, a subject, a book name and a PDF, runs the chapter detection in the background
 * and lists the result as cards. The state sits in optional members and a flag: _render carries
 * the chosen file, the progress and the status into the widgets, and _chapterList rebuilds the
 * cards from m_index, so a change shows only after the matching call. _detect checks the input and
 * hands copies to the static coroutine _runDetect, which writes the outcome back if the page still
 * exists.
 */
#include "features/smart_ebook/presentation/book_index_manager_page.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/syllabus/lesson_choices.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/file_selector.h"
#include "features/smart_ebook/data/pdf_book_indexer.h"
#include "features/smart_ebook/presentation/book_chapter_card.h"
#include "features/smart_ebook/presentation/book_reader_page.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kBookManagerTag = QStringLiteral("BookIndexManagerPage");

// The name after the last separator of a path the picker gave, in the platform's own form.
QString pickedFileName(const QString& path) {
  // QFileInfo works with forward slashes, so a Windows path is converted first:
  // C:\Books\Kshitij.pdf gives Kshitij.pdf.
  return QFileInfo(QDir::fromNativeSeparators(path)).fileName();
}

}  // namespace

const QStringList& BookIndexManagerPage::classChoices() {
  return LessonChoices::classes();
}

const QStringList& BookIndexManagerPage::subjectChoices() {
  return LessonChoices::subjects();
}


BookIndexManagerPage::BookIndexManagerPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("BookIndexManagerPage"));
  // Has to come first, as the two calls after it write into the widgets made here.
  _build();
  _render();
  // With no index yet this only hides the heading above the empty list.
  _chapterList();
}

BookIndexManagerPage::~BookIndexManagerPage() = default;

// The box writes the choice straight into target through a captured reference, so target has to be
// a member of the page and not a local. It stays unset until a first choice is made, which is how
// _detect notices a missing one.
SelectBox* BookIndexManagerPage::_dropdown(const BiText& label, const QStringList& choices, const QString& name,
                                           std::optional<QString>& target) {
  auto* box = new SelectBox({.label = label, .name = name, .onChanged = [&target](const QString& value) {
                               target = value;
                             }});
  QList<SelectOption> options;
  for (const QString& choice : choices) options.append({choice, BiText(choice)});
  box->setChoices(options);
  return box;
}

// Makes each widget once. Texts and actions that depend on the state are left empty here and
// filled by _render and _chapterList.
void BookIndexManagerPage::_build() {
  m_column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("smartEbookList")});
  m_column->add(new AppText(
      BiText(QStringLiteral("Add one full NCERT PDF — the engine finds Class → Subject → Chapter → page range on "
                            "its own. No manual chapter/page work."),
             QStringLiteral("एक ही पूरी NCERT PDF डालें — इंजन खुद Class → Subject → Chapter → पेज-रेंज निकाल देगा। "
                            "कोई manual chapter/page काम नहीं।")),
      {.role = AppType::body, .color = AppColors::secondaryText, .name = QStringLiteral("smartEbookIntro")}));

  m_classBox = m_column->add(_dropdown(BiText(QStringLiteral("Class"), QStringLiteral("कक्षा")), classChoices(),
                                       QStringLiteral("ebookClass"), m_class));
  m_subjectBox = m_column->add(_dropdown(BiText(QStringLiteral("Subject"), QStringLiteral("विषय")),
                                         subjectChoices(), QStringLiteral("ebookSubject"), m_subject));
  m_bookField = m_column->add(new TextField(
      {.label = BiText(QStringLiteral("Book (e.g. Kshitij)"), QStringLiteral("पुस्तक (जैसे Kshitij)")),
       .name = QStringLiteral("ebookBook")}));

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(AppSpace::m);
  m_pdfButton = new AppButton(BiText(QStringLiteral("Choose PDF"), QStringLiteral("PDF चुनें")), {},
                              {.fullWidth = true, .icon = AppIcons::pictureAsPdf, .tone = ButtonTone::teal});
  m_pdfButton->setObjectName(QStringLiteral("ebookChoosePdf"));
  m_detectButton =
      new AppButton(BiText(QStringLiteral("Auto-Detect")), {}, {.fullWidth = true, .icon = AppIcons::sparkle});
  m_detectButton->setObjectName(QStringLiteral("ebookAutoDetect"));
  buttons->addWidget(m_pdfButton, 1);
  buttons->addWidget(m_detectButton, 1);
  m_column->addLayout(buttons);

  m_statusLabel = m_column->add(
      new AppText({}, {.role = AppType::label, .color = AppColors::primary, .name = QStringLiteral("ebookStatus")}));
  m_column->add(new AppDivider);
  m_heading = m_column->add(
      new AppText({}, {.role = AppType::sectionTitle, .name = QStringLiteral("ebookChapterHeading")}));
  // The cards get a container with a layout of their own, so _chapterList can append to its end
  // and they still stand above the stretch.
  auto* cards = new QWidget;
  m_cardColumn = new QVBoxLayout(cards);
  m_cardColumn->setContentsMargins(0, 0, 0, 0);
  m_cardColumn->setSpacing(AppSpace::s);
  m_column->add(cards);
  m_column->addStretch();

  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("Smart E-Book"), QStringLiteral("स्मार्ट e-बुक")), m_column);
}

QString BookIndexManagerPage::bookName() const {
  return m_bookField->text();
}

// Whatever is neither bookmarks nor headings is named a single book, so a further kind of
// detection needs its own branch here.
QString BookIndexManagerPage::_detectLabel(const QString& detectedBy) {
  if (detectedBy == QLatin1String(BookIndex::kBookmarks)) return ::tr("from PDF bookmarks", "PDF bookmarks से");
  if (detectedBy == QLatin1String(BookIndex::kHeadings)) return ::tr("from chapter headings", "अध्याय-heading से");
  return ::tr("single book", "एकल पुस्तक");
}

// Derives everything from m_pdf, m_detecting and m_status, so it can be repeated freely after any
// change to them.
void BookIndexManagerPage::_render() {
  const bool idle = !m_detecting;
  m_pdfButton->setLabel(m_pdf ? BiText(pickedFileName(*m_pdf))
                              : BiText(QStringLiteral("Choose PDF"), QStringLiteral("PDF चुनें")));
  // An empty function takes the action away: during a detection neither button can open the picker
  // or start a second run.
  m_pdfButton->setAction(idle ? std::function<void()>([this] { _pickPdf(); }) : std::function<void()>());
  m_detectButton->setAction(idle ? std::function<void()>([this] { _detect(); }) : std::function<void()>());
  m_detectButton->setLoading(m_detecting);
  m_statusLabel->setText(BiText(m_status.value_or(QString())));
  m_statusLabel->setVisible(m_status.has_value());
}

void BookIndexManagerPage::_chapterList() {
  // deleteLater waits for the event loop, so no card is destroyed inside its own click handler.
  // Hiding comes first, or the old cards would stand beside the new ones until then.
  for (BookChapterCard* card : m_cards) {
    card->hide();
    card->deleteLater();
  }
  // Cleared before the early return below, or chapterCards would hand out cards that are about to
  // be deleted.
  m_cards.clear();
  m_heading->setVisible(m_index.has_value());
  if (!m_index) return;
  const QString count = QString::number(m_index->chapters.size());
  m_heading->setText(BiText(m_index->book + QStringLiteral(" — Chapter list (") + count + u')',
                            m_index->book + QStringLiteral(" — Chapter सूची (") + count + u')'));
  for (const BookChapter& chapter : m_index->chapters) {
    // The number is copied for the tap handler because the loop's reference points into m_index,
    // whose chapters the next detection replaces.
    const int number = chapter.number;
    auto* card = new BookChapterCard(chapter, [this, number] {
      if (m_index) BookReaderPage::open(this, m_container, *m_index, number);
    });
    m_cardColumn->addWidget(card);
    m_cards.append(card);
  }
}

void BookIndexManagerPage::_pickPdf() {
  auto* picker = m_container.read(appPluginsProvider).find<engine::FileSelector>();
  if (!picker) {
    AppLogger::warning(QStringLiteral("no file selection plugin registered"), kBookManagerTag);
    return;
  }
  engine::OpenFileOptions options;
  options.title = ::tr("Choose PDF", "PDF चुनें");
  options.filters = {{QStringLiteral("PDF"), {QStringLiteral("pdf")}}};
  // The answer can come after the page has been closed. The guarded pointer is null by then, where
  // a captured this would dangle.
  QPointer<BookIndexManagerPage> page(this);
  picker->openFile(options, [page](std::optional<QString> path) {
    // Without a path, or with an empty one, the earlier PDF and the book name stay as they were.
    if (!page || !path || path->isEmpty()) return;
    page->m_pdf = *path;
    // Only a blank name is filled in from the file, so Kshitij.pdf suggests Kshitij but a name
    // already typed is kept.
    if (page->m_bookField->text().trimmed().isEmpty()) {
      QString name = pickedFileName(*path);
      name.remove(QStringLiteral(".pdf")).remove(QStringLiteral(".PDF"));
      page->m_bookField->setText(name);
    }
    page->_render();
  });
}

void BookIndexManagerPage::_detect() {
  // The button has no action during a run, but this method is public and can be called directly.
  if (m_detecting) return;
  const QString book = m_bookField->text().trimmed();
  // The name was trimmed above, so one made of spaces counts as missing. The list of an earlier
  // detection stays in place.
  if (!m_class || !m_subject || book.isEmpty() || !m_pdf) {
    m_status = ::tr("Choose all four — Class, Subject, Book name and PDF.", "Class, Subject, Book नाम व PDF — चारों चुनें।");
    _render();
    return;
  }
  // Set before the coroutine starts, because _runDetect clears it at its end: if that ran through
  // without suspending, a flag set afterwards would stay on and block further runs.
  m_detecting = true;
  m_status = ::tr("Detecting chapters…", "Chapters auto-detect हो रहे हैं…");
  _render();
  // The inputs go in as copies, so changing the fields in the meantime does not affect the running
  // detection.
  kit::detached(_runDetect(QPointer<BookIndexManagerPage>(this), &m_container, book, *m_class, *m_pdf, *m_subject),
                kBookManagerTag);
}

// Static, so there is no this to use by mistake: after the await, page is the only way to the
// widget and has to be tested first. The container is a plain pointer without such a guard and
// must be alive by other means.
QCoro::Task<> BookIndexManagerPage::_runDetect(QPointer<BookIndexManagerPage> page, kit::ProviderContainer* container,
                                               QString book, QString className, QString pdf, QString subject) {
  std::optional<BookIndex> index;
  QString error;
  // Every exception is caught, not only PdfBookIndexError: one that escaped would skip the reset
  // of m_detecting and leave both buttons without an action.
  try {
    index = co_await container->read(pdfBookIndexerProvider).buildIndex(book, className, pdf, subject);
  } catch (...) {
    error = kit::describeException(std::current_exception());
    AppLogger::warning(QStringLiteral("Chapter detection failed: ") + error, kBookManagerTag);
  }
  // A result that comes after the page has closed is dropped.
  if (!page) co_return;
  if (index) {
    const QString chapters = QString::number(index->chapters.size());
    const QString pages = QString::number(index->pageCount);
    page->m_status = ::tr(chapters + QStringLiteral(" chapters found · ") + pages + QStringLiteral(" pages · "),
                          chapters + QStringLiteral(" chapters मिले · ") + pages + QStringLiteral(" पेज · ")) +
                     _detectLabel(index->detectedBy);
    // Moved only now, as the status text above still reads index. The cards are rebuilt after the
    // move because _chapterList reads m_index.
    page->m_index = std::move(index);
    page->_chapterList();
  } else {
    page->m_status = ::tr(QStringLiteral("Could not read the PDF: "), QStringLiteral("PDF पढ़ने में समस्या: ")) + error;
  }
  // Success and failure both pass here. The flag has to fall before _render, which reads it to
  // give the buttons their actions back.
  page->m_detecting = false;
  page->_render();
}
