/*
 * Builds a modal dialog from an options struct, with an optional header, title, body, optional
 * content and a row of self-painted buttons, and reports which button was pressed by its index. A
 * click goes to _answer(), which emits answered() first and then closes the dialog only if that
 * button is meant to close it. open() shows a dialog that deletes itself on closing, and ask()
 * builds on it to let a coroutine wait for the index, or for nothing if the dialog went away
 * unanswered.
 */
#include "shared/widgets/app_dialog.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "kit/async.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kButtonHeight = 40;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonPadX = 18;

// Shared by sizeHint() and paintEvent(), so the width asked for fits the text as drawn.
QFont dialogButtonFont(const QWidget* w) {
  return AppFonts::font(w, AppType::button.weighted(600).textScaleOnly());
}
}  // namespace

AppDialogButtonWidget::AppDialogButtonWidget(BiText label, DialogTone tone, QWidget* parent)
    : QPushButton(label.text(), parent),
      m_label(std::move(label)),
      m_tone(tone),
      m_spin([this] { update(); }) {
  setCursor(Qt::PointingHandCursor);
  // Keeps Enter in one of the dialog's input fields from pressing a button, which a dialog does
  // with auto-default ones.
  setAutoDefault(false);
  setAttribute(Qt::WA_Hover);
  setFont(dialogButtonFont(this));
  // The other language's label has a different width, so the layout has to ask for the size again.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
    setText(m_label.text());
    updateGeometry();
  });
}

void AppDialogButtonWidget::setLoading(bool loading) {
  if (loading == m_loading) return;
  m_loading = loading;
  loading ? m_spin.start() : m_spin.stop();
  update();
}

QSize AppDialogButtonWidget::sizeHint() const {
  const QFontMetricsF fm(dialogButtonFont(this));
  // A label 60 wide gives 60 + 36 = 96, while one of 40 gives 76 and is raised to the minimum of
  // 88.
  const int w = static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 2 * kButtonPadX;
  return {qMax(kButtonMinWidth, w), kButtonHeight};
}

void AppDialogButtonWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  const bool hover = underMouse() || isDown();
  QColor fill = AppColors::color(AppColors::transparent);
  QColor ink = AppColors::color(AppColors::primaryInk);
  switch (m_tone) {
    case DialogTone::text:
      if (hover || hasFocus()) fill = AppColors::color(AppColors::chipFill);
      break;
    case DialogTone::primary:
      fill = AppColors::color(hover ? AppColors::primaryHover : AppColors::primary);
      ink = AppColors::color(AppColors::onDark);
      break;
    case DialogTone::success:
      fill = AppColors::color(hover ? AppColors::successDark : AppColors::success);
      ink = AppColors::color(AppColors::onDark);
      break;
    case DialogTone::danger:
      fill = AppColors::color(hover ? AppColors::dangerDark : AppColors::danger);
      ink = AppColors::color(AppColors::onDark);
      break;
  }
  // Placed after the tones so that it overrides both colours; a disabled text button stays without
  // a fill.
  if (!isEnabled()) {
    fill = m_tone == DialogTone::text ? AppColors::color(AppColors::transparent) : AppColors::color(AppColors::fieldFill);
    ink = AppColors::color(AppColors::disabledText);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(box, AppRadius::m, AppRadius::m);
  // The solid tones show focus as a light ring inside the edge; the text tone has already shown it
  // by its fill.
  if (hasFocus() && m_tone != DialogTone::text) {
    p.setPen(QPen(BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.7), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), AppRadius::m - 3, AppRadius::m - 3);
  }
  // Only half the side padding is held back here, so a squeezed button uses up the other half
  // before its label is elided.
  BrandPaint::drawElided(p, box.adjusted(kButtonPadX / 2, 0, -kButtonPadX / 2, 0), text(),
                         dialogButtonFont(this), ink, Qt::AlignCenter);
}

AppDialog::AppDialog(Options options, QWidget* parent) : QDialog(parent), m_options(std::move(options)) {
  const QString name = m_options.name;
  setObjectName(name.isEmpty() ? QStringLiteral("appDialog") : name + QStringLiteral("Dialog"));
  setModal(true);
  setWindowTitle(m_options.title.text());
  // The theme paints dialogs white.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(AppSpace::xxl, AppSpace::xxl, AppSpace::xxl, AppSpace::l);
  layout->setSpacing(AppSpace::l);
  if (m_options.header) {
    // Taking over as parent makes the dialog the owner: the header, like the content below, is
    // deleted with it.
    m_options.header->setParent(this);
    layout->addWidget(m_options.header);
  }
  m_title = new AppText(m_options.title,
                        {.role = AppType::title.sized(20).textScaleOnly(),
                         .name = name.isEmpty() ? QString() : name + QStringLiteral("Title")},
                        this);
  layout->addWidget(m_title);
  m_body = new AppText(m_options.body,
                       {.role = AppType::body.textScaleOnly(),
                        .color = AppColors::secondaryText,
                        .name = name.isEmpty() ? QString() : name + QStringLiteral("Text")},
                       this);
  // A hidden widget takes no room in the layout, so an empty body leaves no gap under the title.
  m_body->setVisible(!m_options.body.isEmpty());
  layout->addWidget(m_body);
  if (m_options.content) {
    m_options.content->setParent(this);
    layout->addWidget(m_options.content);
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::s);
  row->addStretch(1);
  for (int i = 0; i < m_options.buttons.size(); ++i) {
    const AppDialogButton& spec = m_options.buttons.at(i);
    auto* button = new AppDialogButtonWidget(spec.label, spec.tone, this);
    if (!spec.name.isEmpty()) button->setObjectName(spec.name);
    // The index is captured by value and is the button's place in m_options.buttons, which
    // _answer() looks up; the list must not be reordered afterwards.
    connect(button, &QPushButton::clicked, this, [this, i] { _answer(i); });
    row->addWidget(button);
    m_buttons << button;
  }
  layout->addLayout(row);
  setMinimumWidth(m_options.minWidth);
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this,
          [this] { setWindowTitle(m_options.title.text()); });
}

void AppDialog::showFailure(AppText* line, const QString& error) {
  if (!line) return;
  // The leading :: is needed, as a plain tr here would find QObject's own translation function.
  line->setText(BiText(::tr("Error", "त्रुटि") + QStringLiteral(": ") + error));
  line->show();
  // Makes the dialog grow to fit the line that has just appeared.
  adjustSize();
}

AppDialogButtonWidget* AppDialog::button(int index) const {
  // An index out of range gives null, so callers have to check the result.
  return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void AppDialog::_answer(int index) {
  // A listener of answered() may delete the dialog, and reading m_options after that would touch
  // freed memory.
  QPointer<AppDialog> self(this);
  emit answered(index);
  if (!self) return;
  // A button that does not close leaves the dialog up and no answer stored, so its listener can do
  // some work and show a failure in place.
  if (!m_options.buttons.at(index).closes) return;
  // Must be set before done(), because done() emits finished() and the handler in ask() reads the
  // answer there.
  m_answer = index;
  // QDialog's own result codes would read the first answer (0) as a rejection.
  done(QDialog::Accepted);
}

// Returns at once without waiting for an answer. The dialog deletes itself when closed, so callers
// must not keep the bare pointer beyond that; a null context gives a dialog without a parent.
AppDialog* AppDialog::open(QWidget* context, Options options) {
  auto* dialog = new AppDialog(std::move(options), context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Named with its class because the static open() here hides the inherited one.
  dialog->QDialog::open();
  return dialog;
}

QCoro::Task<std::optional<int>> AppDialog::ask(QWidget* context, Options options) {
  kit::Future<std::optional<int>> answer;
  AppDialog* dialog = open(context, std::move(options));
  QObject::connect(dialog, &QDialog::finished, dialog, [answer, dialog](int) mutable {
    const int index = dialog->answer();
    answer.complete(index == kNoAnswer ? std::nullopt : std::optional<int>(index));
  });
  // A dialog that goes away without an answer (its window closed) counts as none.
  QObject::connect(dialog, &QObject::destroyed, [answer]() mutable { answer.complete(std::nullopt); });
  co_return co_await answer;
}
