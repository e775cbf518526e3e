/*
 * Shows a chapter's study material in a tab bar over a stack of panes of fixed height. Tab
 * numbers, the order of the stacked panes and the enumerators used in hasContent are one numbering
 * and must change together. The text and question panes are built once from the chapter copy,
 * while the PDF pane is an empty holder that _openTab fills on each visit and whose viewer it
 * closes on leaving. Material that is missing is replaced by a placeholder saying how to supply
 * it.
 */
#include "features/smart_board/presentation/widgets/content_tabs/chapter_content_tabs.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "features/learning/domain/display_name.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "features/smart_board/presentation/widgets/pdf_viewer/pdf_viewer_widget.h"
#include "shared/widgets/app_text.h"

#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Keys under which a pane carries its raw text and style flag, so paneText and paneIsPlaceholder
// can read them without knowing the widget type.
const char* const kPaneTextProperty = "paneText";
const char* const kPanePlaceholderProperty = "panePlaceholder";

// The green dot after the label of a tab with content.
class ContentTabDot : public QWidget {
 public:
  explicit ContentTabDot(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("contentTabDot"));
    setFixedSize(10, 10);
    // Clicks on the dot pass through to the tab bar, so the whole tab stays clickable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(VideoPlayerInk::tabDot));
    // The 8 px circle sits 1 px inside the 10 px widget, leaving room for its smoothed edge.
    p.drawEllipse(QRectF(1, 1, 8, 8));
  }
};

// Text in a vertically scrolling pane with a line height of 1.65; a placeholder muted and in italics.
QWidget* contentTabPane(const QString& text, bool placeholder) {
  auto* edit = new QTextEdit;
  edit->setObjectName(QStringLiteral("contentTabPane"));
  edit->setReadOnly(true);
  edit->setFrameShape(QFrame::NoFrame);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Set as plain text, so markup in the notes or transcript appears literally. It must come before
  // the line height below, which is merged into the blocks that exist at that moment.
  edit->setPlainText(text);
  QFont f = AppFonts::font(edit, AppType::body);
  f.setItalic(placeholder);
  edit->setFont(f);
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Text, AppColors::color(placeholder ? AppColors::disabledText : AppColors::onSurface));
  pal.setColor(QPalette::Base, AppColors::color(AppColors::surface));
  edit->setPalette(pal);
  QTextCursor cursor(edit->document());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat block;
  // Proportional height is given in percent: 165 stands for 1.65 times the normal line.
  block.setLineHeight(165, QTextBlockFormat::ProportionalHeight);
  cursor.mergeBlockFormat(block);
  edit->setProperty(kPaneTextProperty, text);
  edit->setProperty(kPanePlaceholderProperty, placeholder);
  return edit;
}

QWidget* contentTextTab(const std::optional<QString>& text, const QString& placeholder) {
  // A missing or empty text is drawn in the placeholder style; an empty one shows as an empty pane.
  const bool present = text && !text->isEmpty();
  return contentTabPane(text ? *text : placeholder, !present);
}

// One row per question: its number from 1 in a small badge, then the question text; rows 6 px apart.
QWidget* questionsPane(const QList<QuizQuestion>& questions) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("contentQuestionsPane"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the list take the width of the viewport rather than keep its own size.
  scroll->setWidgetResizable(true);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s);
  column->setSpacing(AppSpace::xs_s);
  for (qsizetype i = 0; i < questions.size(); ++i) {
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::s);
    auto* badge = new AppText(BiText(QString::number(i + 1)),
                              {.role = AppType::caption, .color = AppColors::primary, .align = Qt::AlignCenter});
    badge->setObjectName(QStringLiteral("questionBadge"));
    badge->setFixedSize(22, 22);
    // Aligned to the top, so the number stays beside the first line of a question that runs over
    // several.
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* text = new AppText(BiText(questions[i].question), {.color = AppColors::onSurface});
    text->setObjectName(QStringLiteral("questionText"));
    row->addWidget(text, 1);
    column->addLayout(row);
  }
  // Takes up the spare height, so a few questions stay at the top instead of spreading over the
  // pane.
  column->addStretch(1);
  scroll->setWidget(list);
  return scroll;
}

}  // namespace

// Accepts a missing chapter: the tabs then carry no dots and every pane shows its placeholder. The
// chapter is taken once and kept, so new material needs a new widget.
ChapterContentTabs::ChapterContentTabs(kit::ProviderContainer& container, std::optional<ChapterContent> chapter,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_chapter(std::move(chapter)) {
  setObjectName(QStringLiteral("chapterContentTabs"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_bar = new QTabBar;
  m_bar->setObjectName(QStringLiteral("contentTabBar"));
  // Tabs keep their natural width; when they don't fit, the scroll buttons enabled below reach the
  // rest.
  m_bar->setExpanding(false);
  m_bar->setUsesScrollButtons(true);
  m_bar->setDrawBase(true);
  const struct {
    const char* emoji;
    const char* label;
  } tabs[] = {{"📄", "PDF Notes"}, {"📝", "Notes"}, {"🎙️", "Transcript"}, {"📋", "Summary"}, {"❓", "Questions"}};
  for (int i = 0; i < 5; ++i) {
    // `_buildTab`: the emoji, the label and, with content, the green dot.
    const int index = m_bar->addTab(QString::fromUtf8(tabs[i].emoji) + QLatin1Char(' ') +
                                    QString::fromUtf8(tabs[i].label));
    // The bar takes ownership of the dot. It is decided here once, from the same test that
    // _openTab and the panes rely on for their content.
    if (hasContent(i)) m_bar->setTabButton(index, QTabBar::RightSide, new ContentTabDot);
  }
  column->addWidget(m_bar);

  m_views = new QStackedWidget;
  m_views->setFixedHeight(kViewHeight);
  const std::optional<QString> summary = m_chapter ? m_chapter->summary : std::nullopt;
  const std::optional<QString> transcript = m_chapter ? m_chapter->transcript : std::nullopt;
  // Holds place 0 in the stack even while no viewer exists, so the other panes keep their numbers
  // when the viewer comes and goes.
  m_pdfHolder = new QWidget;
  m_pdfHolder->setObjectName(QStringLiteral("contentPdfHolder"));
  auto* holder = new QVBoxLayout(m_pdfHolder);
  holder->setContentsMargins(0, 0, 0, 0);
  m_views->addWidget(m_pdfHolder);
  // This tab and the Summary tab show the same summary text; they differ in their placeholders.
  // That is why hasContent answers alike for both.
  m_views->addWidget(contentTextTab(
      summary, QStringLiteral("Notes will appear here after AI processes the video.\n"
                              "Place video.mp4 in the chapter folder to begin.")));
  m_views->addWidget(
      contentTextTab(transcript, QStringLiteral("Transcript will be auto-generated by AI from the video audio.")));
  m_views->addWidget(contentTextTab(summary, QStringLiteral("AI-generated summary will appear here.")));
  if (m_chapter && m_chapter->hasQuestions()) {
    m_views->addWidget(questionsPane(m_chapter->questions));
  } else {
    m_views->addWidget(contentTabPane(
        QStringLiteral("Quiz questions will be auto-generated by AI.\nAdd questions.json to the chapter folder."),
        true));
  }
  column->addWidget(m_views);
  // Connected after the tabs are added, because the first addTab already makes a tab current and
  // emits this signal, at a time when m_views and m_pdfHolder don't exist yet. The first tab is
  // therefore opened by hand below.
  connect(m_bar, &QTabBar::currentChanged, this, &ChapterContentTabs::_openTab);
  _openTab(0);
}

bool ChapterContentTabs::hasContent(int tab) const {
  if (!m_chapter) return false;
  switch (tab) {
    case pdfNotes: return m_chapter->hasPdf();
    case notes:
    case summary: return m_chapter->hasSummary();
    case transcript: return m_chapter->hasTranscript();
    case questions: return m_chapter->hasQuestions();
    default: return false;
  }
}

// The result is null for a number outside the stack, which paneText and paneIsPlaceholder accept.
QWidget* ChapterContentTabs::pane(int tab) const {
  return m_views->widget(tab);
}

// A pane without the property, such as the list of questions or the PDF holder, gives an empty
// string.
QString ChapterContentTabs::paneText(const QWidget* pane) {
  return pane ? pane->property(kPaneTextProperty).toString() : QString();
}

bool ChapterContentTabs::paneIsPlaceholder(const QWidget* pane) {
  return pane && pane->property(kPanePlaceholderProperty).toBool();
}

// Runs for the first tab and on each tab change. Opening the PDF tab always builds its content
// anew, so the holder is emptied first and a viewer exists only while that tab is current.
void ChapterContentTabs::_openTab(int index) {
  // Leaving the PDF Notes tab closes its viewer: zoom, page and strokes go with it.
  if (m_pdfViewer && index != pdfNotes) {
    // Hidden at once and deleted from the event loop; the pointer is cleared so the next visit
    // starts with a new viewer.
    m_pdfViewer->hide();
    m_pdfViewer->deleteLater();
    m_pdfViewer = nullptr;
  }
  if (index == pdfNotes) {
    QLayoutItem* old = nullptr;
    // takeAt hands over the layout item but not its widget, so both are released: the item
    // directly, the widget through deleteLater.
    while ((old = m_pdfHolder->layout()->takeAt(0)) != nullptr) {
      if (old->widget()) old->widget()->deleteLater();
      delete old;
    }
    QWidget* content = nullptr;
    if (m_chapter && m_chapter->hasPdf()) {
      const QString name = displayChapterName(*m_chapter);
      // hasPdf above guards the access to the optional path.
      m_pdfViewer = new PdfViewerWidget(m_container, *m_chapter->pdf,
                                        BiText(name + QStringLiteral(" — Notes"), name + QStringLiteral(" — नोट्स")));
      content = m_pdfViewer;
    } else {
      content = contentTabPane(QStringLiteral("Add notes.pdf to the chapter folder to view notes here."), true);
    }
    m_pdfHolder->layout()->addWidget(content);
  }
  m_views->setCurrentIndex(index);
}
