/*
 * Lists a school's fee structures as cards and lets the user add, edit and delete them. The live
 * list is the only source of the cards: saving and deleting write through the service, and the
 * screen changes when the next feed replaces m_structures and _render rebuilds everything. Adding
 * and editing share the dialog of _showAddStructure, whose typed text structureOf turns into a
 * record or a message, and _runSave stores that record. The tab or the dialog may go while a write
 * is running, so the coroutines hold both through QPointer.
 */
#include "features/fees_management/presentation/fee_structure_tab.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/fees_management/data/fee_texts.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/tappable_card.h"
#include "shared/widgets/text_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <memory>

namespace {

const QString kStructureTabTag = QStringLiteral("FeeStructureTab");

AppText* structureTabText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  // Titles are typed by users; plain text shows one like "<b>Fee</b>" as typed and not as bold.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Used for the button's first label and again after each pick, so both read the same in either
// language.
BiText dueDateLabel(const kit::LocalDateTime& due) {
  const QString date = FeeTexts::dayMonthYear(due);
  return BiText(QStringLiteral("Due Date: ") + date, QStringLiteral("अंतिम तिथि: ") + date);
}

// For the total amount in English this gives "Total Amount (₹): enter a number like 1500".
QString structureFieldMessage(const BiText& field, const BiText& example) {
  return field.text() + ::tr(": enter a number like ", ": ऐसी संख्या लिखें: ") + example.text();
}

// An amount field: empty gives the default, digits with up to two decimals the amount in paise.
std::optional<qint64> structureAmount(const QString& text, qint64 fallback) {
  // Blank and unreadable must stay apart: blank gives the fallback, while text that is no amount
  // gives nullopt, which structureOf reports. "1500.50" gives 150050.
  if (text.trimmed().isEmpty()) return fallback;
  return kit::typedPaise(text);
}

}  // namespace

FeeStructureTab::FeeStructureTab(kit::ProviderContainer& container, QString schoolId, QWidget* parent)
    : QWidget(parent), m_container(container), m_schoolId(std::move(schoolId)) {
  setObjectName(QStringLiteral("feeStructureTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("feeStructureColumn")});
  // English in both languages.
  auto* add = new CommonPrimaryButton(BiText("Add Fee Structure"), [this] { _showAddStructure(); },
                                      {.icon = AppIcons::add});
  add->setObjectName(QStringLiteral("feeAddStructure"));
  // Without a school there is nothing to add to; _showAddStructure returns null for the same case.
  if (m_schoolId.isEmpty()) add->setAction({});
  column->add(add, 0, Qt::AlignLeft);
  m_listBox = column->add(new QWidget);
  m_list = new QVBoxLayout(m_listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  column->addStretch(1);
  layout->addWidget(column);

  if (!m_schoolId.isEmpty()) {
    m_stream = container.read(feesFirestoreServiceProvider).watchStructures(m_schoolId);
    // A delivery that comes after the tab is destroyed finds a null pointer and is ignored.
    const QPointer<FeeStructureTab> self(this);
    m_subscription = m_stream->listen([self](const FeeStructuresFeed& feed) {
      if (!self) return;
      // A failed list shows as empty.
      self->m_structures = feed.structures;
      self->_render();
    });
  }
  _render();
}

// Amounts of 900 in 3 instalments with a late fee of 10 and a 5 percent discount read "₹900 · 3
// installments · Due <date> · Late ₹10/day · 5% discount" in English. The last two parts appear
// only when they are above 0.
QString FeeStructureTab::summaryLine(const FeeStructure& s) {
  const QString dot = QStringLiteral(" · ");
  QString line = QStringLiteral("₹") + FeeTexts::wholeRupees(s.totalAmount) + dot + QString::number(s.installments) +
                 QLatin1Char(' ') + ::tr("installments", "किस्तें") + dot + ::tr("Due", "अंतिम") + QLatin1Char(' ') +
                 FeeTexts::dayMonthYear(s.dueDate);
  // The test is made in paise, so a late fee that comes to 0 paise leaves the part out.
  if (kit::paiseOf(s.lateFeePerDay) > 0)
    line += dot + ::tr("Late", "विलंब") + QStringLiteral(" ₹") + FeeTexts::wholeRupees(s.lateFeePerDay) +
            QStringLiteral("/day");
  if (s.discountPercent > 0)
    line += dot + kit::fixed(s.discountPercent, 0) + QStringLiteral("% ") + ::tr("discount", "छूट");
  return line;
}

QStringList FeeStructureTab::shownIds() const {
  QStringList ids;
  for (const FeeStructure& s : m_structures) ids << s.id;
  return ids;
}

QStringList FeeStructureTab::cardLines() const {
  return m_lines;
}

// The pointer leads into m_structures and holds only until the next feed replaces that list, so
// callers use or copy it at once. It is null for an id not in the list.
const FeeStructure* FeeStructureTab::_shown(const QString& id) const {
  for (const FeeStructure& s : m_structures) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

void FeeStructureTab::_render() {
  LayoutTools::clearLater(m_listBox);
  m_lines.clear();
  for (const FeeStructure& s : m_structures) {
    // The handlers below run long after this loop, when `s` may refer to a list already replaced,
    // so they capture a copy of the id and look the structure up again.
    const QString id = s.id;
    auto* card = new TappableCard([this, id] { edit(id); },
                                  {.elevation = AppCard::Elevation::flat,
                                   .padding = {AppSpace::m, AppSpace::s, AppSpace::xs, AppSpace::s},
                                   .name = QStringLiteral("feeStructureCard")});
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    texts->addWidget(structureTabText(
        s.title, {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("feeStructureTitle")}));
    auto* summary = structureTabText(summaryLine(s), {.role = AppType::caption,
                                                      .color = AppColors::secondaryText,
                                                      .name = QStringLiteral("feeStructureSummary")});
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    auto* more = new IconButton(
        AppIcons::moreVert, BiText("Actions", "कार्य"), {},
        {.color = AppColors::secondaryText, .iconSize = 22, .boxSize = 36, .name = QStringLiteral("feeStructureMenu")});
    // The button is passed on so that the menu can be placed under it.
    connect(more, &QAbstractButton::clicked, this, [this, more, id] { _showMenu(more, id); });
    row->addWidget(more, 0, Qt::AlignVCenter);
    card->column()->addLayout(row);
    m_list->addWidget(card);
    // Each card adds two entries, title then summary, so card n (from 0) has entries 2n and 2n +
    // 1.
    m_lines << s.title << summaryLine(s);
  }
}

void FeeStructureTab::_showMenu(QWidget* anchor, const QString& id) {
  QMenu menu(anchor);
  menu.addAction(::tr("Edit", "एडिट"), this, [this, id] { edit(id); });
  // The local `remove` is already in scope inside its own initializer and hides the method, hence
  // this->remove.
  QAction* remove = menu.addAction(::tr("Delete", "हटाएँ"), this, [this, id] { this->remove(id); });
  remove->setIcon(AppIcons::deleteIcon.icon(18, QColor::fromRgba(AppColors::danger)));
  // The menu opens at the button's lower left corner. exec() returns once the menu has closed,
  // which is why it can live on the stack.
  menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// False means the id is not in the current list and no dialog was opened.
bool FeeStructureTab::edit(const QString& structureId) {
  const FeeStructure* s = _shown(structureId);
  if (!s) return false;
  // The structure is copied into the parameter, so the open dialog does not depend on
  // m_structures, which a feed may replace at any time.
  _showAddStructure(*s);
  return true;
}

// True means the deletion was started, not that it succeeded; a failure shows up later as a
// message from _runDelete.
bool FeeStructureTab::remove(const QString& structureId) {
  if (!_shown(structureId)) return false;
  kit::detached(_runDelete(QPointer<FeeStructureTab>(this), structureId), kStructureTabTag);
  return true;
}

QCoro::Task<> FeeStructureTab::_runDelete(QPointer<FeeStructureTab> tab, QString structureId) {
  if (!tab) co_return;
  FeesFirestoreService& fees = tab->m_container.read(feesFirestoreServiceProvider);
  try {
    // Nothing is taken off the screen here: the card goes when the live list arrives without it.
    co_await fees.deleteStructure(tab->m_schoolId, structureId);
  } catch (const std::exception& e) {
    // The card stays; say why.
    if (tab)
      AppSnackBar::show(tab, QStringLiteral("Error: ") + QString::fromUtf8(e.what()),
                        {.background = AppColors::color(AppColors::danger)});
  }
}

std::variant<FeeStructure, QString> FeeStructureTab::structureOf(const FeeStructureForm& form,
                                                                 const QString& schoolId,
                                                                 const std::optional<FeeStructure>& existing) {
  // An edit starts from the stored record, so what the form does not offer (id, scope, student,
  // academic year) is carried over. A new record gets those values in the block below.
  FeeStructure s = existing.value_or(FeeStructure{});
  s.schoolId = schoolId;
  s.title = form.title.trimmed();
  s.className = form.className.trimmed();
  s.dueDate = form.dueDate;
  if (!existing) {
    s.id.clear();
    s.scope = FeeScope::classWise;
    s.studentId.reset();
    s.academicYear = QStringLiteral("2025-26");
  }
  // One table runs the four amount fields through the same check. The rows hold references into
  // `form` and pointers into `s`, so both must stay in place until the loop ends. Fallbacks are in
  // paise: an empty late fee gives 1000, which is stored as 10 rupees a day.
  const struct {
    const QString& text;
    qint64 fallback;
    BiText label;
    double* into;
  } amounts[] = {
      {form.amount, 0, BiText("Total Amount (₹)", "कुल राशि (₹)"), &s.totalAmount},
      {form.lateFee, 1000, BiText("Late Fee ₹/day", "विलंब शुल्क ₹/दिन"), &s.lateFeePerDay},
      {form.discount, 0, BiText("Discount %", "छूट %"), &s.discountPercent},
      {form.scholarship, 0, BiText("Scholarship ₹", "छात्रवृत्ति ₹"), &s.scholarshipAmount},
  };
  // The first field that cannot be read ends the work with its own message, in table order. The
  // discount takes the same route although it is a percentage: "12.5" becomes 1250 and then 12.5
  // again.
  for (const auto& a : amounts) {
    const std::optional<qint64> paise = structureAmount(a.text, a.fallback);
    if (!paise) return structureFieldMessage(a.label, BiText("1500", "1500 या 1500.50"));
    *a.into = kit::rupeesOf(*paise);
  }
  const QString installments = form.installments.trimmed();
  // One to four ASCII digits, so toInt() cannot overflow: "12" passes, while "2.5", "-1" and
  // "12345" are refused.
  static const QRegularExpression kWhole(QStringLiteral("^[0-9]{1,4}$"));
  if (installments.isEmpty()) {
    s.installments = 1;
  } else if (kWhole.match(installments).hasMatch()) {
    s.installments = installments.toInt();
  } else {
    return structureFieldMessage(BiText("Installments", "किस्तें"), BiText("4"));
  }
  return s;
}

// With `existing` the dialog edits that structure, without it a new one is made. It returns as
// soon as the dialog is open; saving happens later in the answered handler.
AppDialog* FeeStructureTab::_showAddStructure(std::optional<FeeStructure> existing) {
  if (m_schoolId.isEmpty()) return nullptr;
  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(AppSpace::l);
  grid->setVerticalSpacing(AppSpace::s);
  const auto field = [](BiText label, const char* name, const QString& text, bool number, BiText hint = {}) {
    auto* f = new TextField({.label = std::move(label), .hint = std::move(hint), .name = QString::fromLatin1(name)});
    f->setText(text);
    if (number) f->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return f;
  };
  // A default record stands in for a new structure so that `shown` can be read in both cases; the
  // conditions below give a new form its own starting values.
  const FeeStructure shown = existing.value_or(FeeStructure{});
  auto* title = field(BiText("Title", "शीर्षक"), "feeTitle", existing ? shown.title : QString(), false,
                      BiText("e.g. Annual Fee", "जैसे वार्षिक शुल्क"));
  auto* amount = field(BiText("Total Amount (₹)", "कुल राशि (₹)"), "feeAmount",
                       existing ? FeeTexts::wholeRupees(shown.totalAmount) : QString(), true);
  auto* className = field(BiText("Class", "कक्षा"), "feeClass",
                          existing ? shown.className.value_or(QStringLiteral("Class_8")) : QStringLiteral("Class_8"),
                          false);
  auto* installments = field(BiText("Installments", "किस्तें"), "feeInstallments",
                             QString::number(existing ? shown.installments : 1), true);
  // A new form starts with 10 here and 1 instalment above, the same values structureOf uses for
  // cleared fields. Change them together, or clearing a field would no longer restore the value
  // first shown.
  auto* lateFee = field(BiText("Late Fee ₹/day", "विलंब शुल्क ₹/दिन"), "feeLateFee",
                        kit::shortestDouble(existing ? shown.lateFeePerDay : 10.0), true);
  auto* discount = field(BiText("Discount %", "छूट %"), "feeDiscount",
                         kit::shortestDouble(existing ? shown.discountPercent : 0.0), true);
  auto* scholarship = field(BiText("Scholarship ₹", "छात्रवृत्ति ₹"), "feeScholarship",
                            kit::shortestDouble(existing ? shown.scholarshipAmount : 0.0), true);
  // The date is shared by the picker's callback and the Save handler, which both run after this
  // function has returned, so it lives on the heap. A new structure is due in 2,592,000 seconds,
  // which is 30 days (30 × 86,400).
  auto due = std::make_shared<kit::LocalDateTime>(existing ? shown.dueDate
                                                           : kit::LocalDateTime::now() + std::chrono::seconds(2'592'000));
  auto* dueButton = new AppTextButton(dueDateLabel(*due), {}, {.icon = AppIcons::calendarToday});
  dueButton->setObjectName(QStringLiteral("feeDueDate"));
  const QPointer<AppTextButton> dueGuard(dueButton);
  // The action is set after construction because it needs a guarded pointer to the button itself.
  dueButton->setAction([dueGuard, due] {
    if (!dueGuard) return;
    DatePickerDialog::open(dueGuard, {.initial = due->toQDate(), .first = QDate(2024, 1, 1), .last = QDate(2030, 1, 1)},
                           [dueGuard, due](QDate picked) {
                             *due = kit::LocalDateTime::fromQDate(picked);
                             if (dueGuard) dueGuard->setLabel(dueDateLabel(*due));
                           });
  });
  grid->addWidget(title, 0, 0, 1, 2);
  grid->addWidget(amount, 1, 0);
  grid->addWidget(className, 1, 1);
  grid->addWidget(installments, 2, 0);
  grid->addWidget(dueButton, 2, 1, Qt::AlignBottom | Qt::AlignLeft);
  grid->addWidget(lateFee, 3, 0);
  grid->addWidget(discount, 3, 1);
  grid->addWidget(scholarship, 4, 0);
  // One line serves both kinds of trouble: input refused by structureOf and an error from the
  // store.
  auto* failure = new AppText({}, {.color = AppColors::danger, .name = QStringLiteral("feeStructureError")});
  failure->setTextFormat(Qt::PlainText);
  failure->hide();
  grid->addWidget(failure, 5, 0, 1, 2);

  // Buttons are known by their position: Cancel is 0 and Save is 1. Save does not close the dialog
  // by itself, so refused input or a failed write leaves the typed text in place; _runSave closes
  // it after success.
  AppDialog* dialog = AppDialog::open(
      this, {.title = existing ? BiText("Edit Fee Structure", "शुल्क संरचना संपादित करें")
                               : BiText("New Fee Structure", "नई शुल्क संरचना"),
             .content = content,
             .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("feeStructureCancel")},
                         {.label = BiText("Save", "सेव"),
                          .tone = DialogTone::primary,
                          .name = QStringLiteral("feeStructureSave"),
                          .closes = false}},
             .name = QStringLiteral("feeStructure"),
             .minWidth = 560});
  const QPointer<FeeStructureTab> self(this);
  const QPointer<AppDialog> guard(dialog);
  connect(dialog, &AppDialog::answered, this,
          [self, guard, failure, existing, due, title, amount, className, installments, lateFee, discount,
           scholarship](int index) {
            // The guards come first because the field pointers below are raw and may only be used
            // while the dialog exists. The loading test keeps a second Save from storing a new
            // structure twice.
            if (index != 1 || !self || !guard || guard->button(1)->isLoading()) return;
            const FeeStructureForm form{.title = title->text(),
                                        .amount = amount->text(),
                                        .className = className->text(),
                                        .installments = installments->text(),
                                        .dueDate = *due,
                                        .lateFee = lateFee->text(),
                                        .discount = discount->text(),
                                        .scholarship = scholarship->text()};
            // `existing` is the copy taken when the dialog opened, so the values the form does not
            // show are those of that moment.
            std::variant<FeeStructure, QString> built = structureOf(form, self->m_schoolId, existing);
            if (const QString* refused = std::get_if<QString>(&built)) {
              failure->setText(BiText(*refused));
              failure->show();
              guard->adjustSize();  // the line makes the dialog taller
              return;
            }
            // Clears the message of an earlier attempt before the new one starts.
            failure->hide();
            kit::detached(_runSave(self, guard, failure, std::get<FeeStructure>(built), !existing),
                          kStructureTabTag);
          });
  return dialog;
}

// All arguments are copies or guarded pointers, because the coroutine outlives the handler that
// starts it and its record `built`.
QCoro::Task<> FeeStructureTab::_runSave(QPointer<FeeStructureTab> tab, QPointer<AppDialog> dialog,
                                        QPointer<AppText> failure, FeeStructure structure, bool isNew) {
  if (!tab) co_return;
  FeesFirestoreService& fees = tab->m_container.read(feesFirestoreServiceProvider);
  // The loading state is also the lock the answered handler tests, so it is set before the first
  // wait.
  if (dialog) dialog->button(1)->setLoading(true);
  std::optional<QString> error;
  try {
    if (isNew) {
      co_await fees.createStructure(structure);
    } else {
      co_await fees.updateStructure(structure);
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // If the dialog was closed during the write, there is nothing left to update and the outcome is
  // not shown. After this point only the dialog is used, so the tab needs no second test.
  if (!dialog) co_return;
  // Released before the error is looked at, so that Save can be pressed again after a failure.
  dialog->button(1)->setLoading(false);
  if (error) {
    // The dialog stays with what was typed.
    if (failure) dialog->showFailure(failure, *error);
    co_return;
  }
  // Only a completed write closes the dialog; the new or changed card comes with the next feed.
  dialog->done(1);
}
