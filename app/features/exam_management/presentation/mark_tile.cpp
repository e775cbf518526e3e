/*
 * Lets a mark be typed, checked, evaluated and stored for one student, and an answer sheet be
 * sent. save() validates the field and enters the saving state; _runSave then works detached, asks
 * for the evaluation text, stores it with the mark and reports back to the tile.
 * uploadAnswerSheet() leads through the file picker to _runUpload, which does not depend on the
 * saving state. Both coroutines are static and hold a QPointer: they copy what they need before
 * waiting and test the tile before touching it again.
 */
#include "features/exam_management/presentation/mark_tile.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/exam_management/data/exam_ai_service.h"
#include "features/exam_management/data/exam_firestore_service.h"
#include "features/exam_management/presentation/exam_files.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kMarkTileTag = QStringLiteral("MarkTile");
const QString kRobot = QStringLiteral("🤖 ");

}  // namespace

MarkTile::MarkTile(kit::ProviderContainer& container, SchoolExam exam, QString studentId, QString studentName,
                   std::optional<ExamMark> mark, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_exam(std::move(exam)),
      m_studentId(std::move(studentId)),
      m_studentName(std::move(studentName)) {
  // The parameters have been moved from by now, so the body must read the members.
  setObjectName(QStringLiteral("markTile_") + m_studentId);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                            .name = QStringLiteral("markCard")});
  outer->addWidget(card);
  auto* name = new AppText(BiText(m_studentName), {.role = AppType::bodyLarge.weighted(700),
                                                   .name = QStringLiteral("markStudentName")});
  // Keeps Qt from reading a name that contains tags as rich text.
  name->setTextFormat(Qt::PlainText);
  card->add(name);

  auto* controls = new QHBoxLayout;
  controls->setSpacing(AppSpace::m);
  m_marks = new TextField({.label = BiText(QStringLiteral("Marks / ") + kit::shortestDouble(m_exam.maxMarks)),
                           .name = QStringLiteral("markMarks")});
  // Just a hint for on-screen keyboards: other text can still be typed or pasted, and parsedMarks
  // has to cope with it.
  m_marks->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Without a saved mark the field stays empty, which sets it apart from a saved 0.
  if (mark) m_marks->setText(kit::shortestDouble(mark->marks));
  controls->addWidget(m_marks, 1, Qt::AlignBottom);
  m_sheet = new IconButton(AppIcons::uploadFile, BiText("Answer Sheet"), [this] { uploadAnswerSheet(); },
                           {.color = AppColors::primary,
                            .iconSize = 24,
                            .boxSize = 44,
                            .name = QStringLiteral("markAnswerSheet")});
  controls->addWidget(m_sheet, 0, Qt::AlignBottom);
  m_save = new CommonPrimaryButton(BiText("Save"), [this] { save(); });
  m_save->setObjectName(QStringLiteral("markSave"));
  controls->addWidget(m_save, 0, Qt::AlignBottom);
  card->column()->addLayout(controls);

  m_evaluationText = card->add(new AppText(
      BiText(),
      {.role = AppType::body, .color = AppColors::secondaryText, .name = QStringLiteral("markEvaluation")}));
  m_evaluationText->setTextFormat(Qt::PlainText);  // the model's words, shown as they are
  m_error = card->add(new AppText(
      BiText(), {.role = AppType::body, .color = AppColors::danger, .name = QStringLiteral("markError")}));
  m_error->setTextFormat(Qt::PlainText);
  m_error->hide();
  _setEvaluation(mark ? mark->aiSuggestion : std::nullopt);
}

std::optional<QString> MarkTile::evaluationLine() const {
  if (!m_evaluation) return std::nullopt;
  return kRobot + *m_evaluation;
}

QString MarkTile::errorText() const {
  // isHidden tells the label's own state; isVisible would also be false while the page around it
  // is not on screen.
  return m_error->isHidden() ? QString() : m_error->biText().text();
}

// The decimal sign is a point whatever the locale, and outer spaces are dropped: " 42.5 " gives
// 42.5 and "abc" gives 0.
double MarkTile::parsedMarks(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : 0.0;
}

std::optional<QString> MarkTile::rangeError(double marks, double maxMarks) {
  // Both ends are allowed: with a maximum of 80, 80 passes while 80.5 and -1 are refused. As a
  // test for being inside, it also refuses NaN, for which both comparisons are false.
  if (marks >= 0 && marks <= maxMarks) return std::nullopt;
  const QString max = kit::shortestDouble(maxMarks);
  return ::tr(QStringLiteral("Marks must be between 0 and ") + max,
              QStringLiteral("अंक 0 और ") + max + QStringLiteral(" के बीच हों"));
}

void MarkTile::_setSaving(bool saving) {
  m_saving = saving;
  m_save->setLoading(saving);
}

void MarkTile::_setEvaluation(std::optional<QString> text) {
  // Kept without the robot prefix, which evaluationLine and the label each add. A missing value
  // hides the label; an empty text would still show the prefix.
  m_evaluation = std::move(text);
  m_evaluationText->setText(BiText(m_evaluation ? kRobot + *m_evaluation : QString()));
  m_evaluationText->setVisible(m_evaluation.has_value());
}

void MarkTile::_setError(const QString& text) {
  m_error->setText(BiText(text));
  m_error->setVisible(!text.isEmpty());
}

void MarkTile::save() {
  // A second tap during a save is ignored, so one tile does not have two writes under way.
  if (m_saving) return;
  const double marks = parsedMarks(m_marks->text());
  // Checked before the model is asked or anything is written.
  if (const std::optional<QString> error = rangeError(marks, m_exam.maxMarks)) {
    _setError(*error);
    return;
  }
  // Removes the message of an earlier attempt before the new one starts.
  _setError(QString());
  _setSaving(true);
  // The checked number is passed by value, so typing during the save does not change what is
  // written.
  kit::detached(_runSave(QPointer<MarkTile>(this), marks), kMarkTileTag);
}

QCoro::Task<> MarkTile::_runSave(QPointer<MarkTile> tile, double marks) {
  if (!tile) co_return;
  kit::ProviderContainer& container = tile->m_container;
  // A copy, because the tile may be gone by the time the exam's ids are needed for the write.
  const SchoolExam exam = tile->m_exam;
  ExamMark mark;
  mark.studentId = tile->m_studentId;
  mark.studentName = tile->m_studentName;
  mark.marks = marks;
  mark.maxMarks = exam.maxMarks;
  mark.enteredBy = container.read(currentUserProvider).uid;
  // Both read before the first await: the mark is written even when the screen closes meanwhile.
  ExamAiService& ai = container.read(examAiServiceProvider);
  ExamFirestoreService& exams = container.read(examFirestoreServiceProvider);
  QString failure;
  try {
    // The evaluation is stored as part of the mark, so it has to come first. If this call throws,
    // saveMark is skipped and nothing is written.
    const QString evaluation =
        co_await ai.suggestEvaluation(exam.title, mark.studentName, exam.subject, marks, exam.maxMarks);
    mark.aiSuggestion = evaluation;
    co_await exams.saveMark(exam.schoolId, exam.id, mark);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!tile) co_return;
  // Reached after success and failure alike, so the button leaves its loading state in both cases.
  tile->_setSaving(false);
  if (!failure.isEmpty()) {
    AppLogger::error(QStringLiteral("saveMark failed: ") + failure, kMarkTileTag);
    tile->_setError(failure);
    co_return;
  }
  // Shown once the write has succeeded; a failed save leaves the earlier evaluation in place.
  tile->_setEvaluation(mark.aiSuggestion);
}

void MarkTile::uploadAnswerSheet() {
  // The picker's callback gets this pointer instead of `this`, since the tile may be deleted
  // before a file is chosen. _runUpload tests it first.
  const QPointer<MarkTile> tile(this);
  ExamFiles::pick(m_container, this, QStringLiteral("Answer Sheet"),
                  {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")},
                  [tile](const QString& path) { kit::detached(_runUpload(tile, path), kMarkTileTag); });
}

QCoro::Task<> MarkTile::_runUpload(QPointer<MarkTile> tile, QString path) {
  if (!tile) co_return;
  ExamFirestoreService& service = tile->m_container.read(examFirestoreServiceProvider);
  const SchoolExam exam = tile->m_exam;
  const QString studentId = tile->m_studentId;
  // Holds its own copies of the exam and the student id and lives in this coroutine's frame until
  // the upload ends, so sending does not need the tile.
  auto send = [&service, exam, studentId](QByteArray bytes, QString name) {
    return service.uploadAnswerSheet(std::move(bytes), exam.id, std::move(name), exam.schoolId, studentId);
  };
  const std::optional<QString> failure = co_await ExamFiles::upload(path, send);
  // No value means there is nothing to report; otherwise showOutcome receives both the failure
  // text and the line for success.
  if (!tile || !failure) co_return;
  ExamFiles::showOutcome(tile, *failure, QStringLiteral("Answer sheet uploaded"));
}
