/*
 * Shows the form that adds or edits one student of a school and saves the result. A route argument
 * becomes a school id and perhaps an existing profile; having a profile is what makes the form an
 * edit. Text stays in the input widgets until saving, while the birth date and the picked photo
 * are kept as page members. Saving checks the input, reads the school for its code prefix, writes
 * the record through the offline repository, then uploads the photo and logs the action. The
 * coroutines hold the page through a QPointer, since it can be closed while they wait.
 */
#include "features/student_management/presentation/student_form_page.h"

#include "core/audit/audit_log_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/offline/repositories/student_offline_repository.h"
#include "core/people/student_photo_upload_service.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/storage/firebase_storage_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/student_management/domain/student_list_view.h"
#include "features/student_management/presentation/widgets/student_avatar.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/router.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kStudentFormTag = QStringLiteral("StudentFormPage");
// Lower limit for the date picker and also for the date it starts on, so both have to use this one
// value.
const QDate kFirstBirthDate(1995, 1, 1);

// The current local date by the kit clock, so the form follows that clock rather than asking the
// system directly. Microseconds are divided by 1000 because Qt expects milliseconds.
QDate today() {
  return QDateTime::fromMSecsSinceEpoch(kit::Clock::instance().nowMicros() / 1000).date();
}

// Text of nothing but spaces counts as no value, so an optional field is stored as absent rather
// than as an empty string.
std::optional<QString> trimmedOrNone(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

}  // namespace

// The stored class values, "Class_1" to "Class_12", built on the first call and kept for the
// program's life, so the returned reference stays valid. The select box shows a label made from
// each value, but the value itself goes into the record.
const QStringList& StudentFormPage::classChoices() {
  static const QStringList choices = [] {
    QStringList out;
    for (int i = 1; i <= 12; ++i) out << QStringLiteral("Class_") + QString::number(i);
    return out;
  }();
  return choices;
}

// Reads the stored text as day-month-year, the order dateText writes: "05-03-2015" opens the
// picker on 5 March 2015. No text, text without three numeric parts, or a date outside the limits
// gives the same day eight years back, so with today at 10-06-2024 the picker opens on 10-06-2016.
QDate StudentFormPage::initialPickerDate(const std::optional<QString>& dateOfBirth, const QDate& today) {
  const QDate fallback = today.addYears(-8);
  if (!dateOfBirth || !dateOfBirth->contains(QLatin1Char('-'))) return fallback;
  const QStringList parts = dateOfBirth->split(QLatin1Char('-'));
  if (parts.size() != 3) return fallback;
  bool okDay = false, okMonth = false, okYear = false;
  const int day = parts.at(0).trimmed().toInt(&okDay);
  const int month = parts.at(1).trimmed().toInt(&okMonth);
  const int year = parts.at(2).trimmed().toInt(&okYear);
  if (!okDay || !okMonth || !okYear) return fallback;
  // Three numbers that make no date in the picker's range (year first, 31-02) start it on the default.
  const QDate date(year, month, day);
  // Both limits are inclusive: 1 January 1995 and today itself are accepted.
  if (!date.isValid() || date < kFirstBirthDate || date > today) return fallback;
  return date;
}

// Day and month are padded to two digits, so 5 March 2015 becomes "05-03-2015". This is the form
// stored in the record, and initialPickerDate has to be able to read it back.
QString StudentFormPage::dateText(const QDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.year());
}

// Accepts two shapes of route argument: a plain string is the school id and opens an empty form,
// while a map can carry "schoolId" and "student". A missing key gives an empty school id or no
// student.
QWidget* StudentFormPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  if (state.extra.typeId() == QMetaType::QString)
    return new StudentFormPage(container, state.extra.toString());
  const QVariantMap map = state.extra.toMap();
  std::optional<StudentProfile> student;
  const QVariant stored = map.value(QStringLiteral("student"));
  // The exact type is compared first because value() returns a default profile when it can't
  // convert, and any profile here would turn the form into an edit.
  if (stored.metaType() == QMetaType::fromType<StudentProfile>()) student = stored.value<StudentProfile>();
  return new StudentFormPage(container, map.value(QStringLiteral("schoolId")).toString(), student);
}

StudentFormPage::StudentFormPage(kit::ProviderContainer& container, QString schoolId,
                                 std::optional<StudentProfile> student, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_schoolId(std::move(schoolId)),
      m_student(std::move(student)) {
  setObjectName(QStringLiteral("studentFormPage"));
  // Has to come before _build, which draws the date tile from this member.
  if (m_student) m_dateOfBirth = m_student->dateOfBirth;
  _build();
}

void StudentFormPage::_build() {
  // A blank profile stands in when adding, so the same code fills the inputs in both modes.
  const StudentProfile initial = m_student.value_or(StudentProfile{});
  auto* column = new PageColumn({.width = PageColumn::Width::medium, .name = QStringLiteral("studentForm")});

  auto* photoRow = new QVBoxLayout;
  photoRow->setSpacing(AppSpace::s);
  m_photo = new StudentAvatar(m_container, QString(), initial.photoUrl, 88);
  m_photo->setObjectName(QStringLiteral("studentFormPhoto"));
  m_photo->setPersonIcon(true);
  photoRow->addWidget(m_photo, 0, Qt::AlignHCenter);
  auto* pickers = new QHBoxLayout;
  pickers->setSpacing(AppSpace::m);
  auto* gallery = new CommonSecondaryButton(BiText(QStringLiteral("Gallery")), [this] { _pick(false); },
                                            {.icon = AppIcons::photoLibrary});
  gallery->setObjectName(QStringLiteral("studentFormGallery"));
  auto* camera = new CommonSecondaryButton(BiText(QStringLiteral("Camera")), [this] { _pick(true); },
                                           {.icon = AppIcons::photoCamera});
  camera->setObjectName(QStringLiteral("studentFormCamera"));
  pickers->addStretch(1);
  pickers->addWidget(gallery);
  pickers->addWidget(camera);
  pickers->addStretch(1);
  photoRow->addLayout(pickers);
  column->addLayout(photoRow);

  const auto field = [](const char* label, const QString& name, const QString& value) {
    auto* f = new TextField({.label = BiText(QString::fromUtf8(label)), .name = name});
    f->setText(value);
    return f;
  };
  m_name = column->add(field("Student Name *", QStringLiteral("studentFormName"), initial.name));
  m_roll = column->add(field("Roll Number *", QStringLiteral("studentFormRoll"), initial.rollNumber));
  m_admission =
      column->add(field("Admission Number", QStringLiteral("studentFormAdmission"), initial.admissionNumber));

  auto* classRow = new QHBoxLayout;
  classRow->setSpacing(AppSpace::m);
  m_classBox = new SelectBox({.label = BiText(QStringLiteral("Class"), QStringLiteral("कक्षा *")),
                              .name = QStringLiteral("studentFormClass")});
  QList<SelectOption> classes;
  for (const QString& c : classChoices()) classes << SelectOption{c, BiText(StudentListView::classLabel(c))};
  // A class name that is not among the twelve choices starts the box on "Class_1".
  m_classBox->setChoices(
      classes, classChoices().contains(initial.className) ? initial.className : classChoices().first());
  m_section = field("Section", QStringLiteral("studentFormSection"), initial.section);
  classRow->addWidget(m_classBox, 1, Qt::AlignTop);
  classRow->addWidget(m_section, 1, Qt::AlignTop);
  column->addLayout(classRow);

  // The date tile keeps its texts from construction: a new one takes its place when the date changes.
  m_dateHolder = column->add(new QWidget);
  auto* dateLayout = new QVBoxLayout(m_dateHolder);
  dateLayout->setContentsMargins(0, 0, 0, 0);
  _showDate();

  column->add(new AppDivider(AppColors::outlineVariant));
  m_parentName =
      column->add(field("Parent Name *", QStringLiteral("studentFormParentName"), initial.parentName));
  m_parentMobile =
      column->add(field("Parent Mobile *", QStringLiteral("studentFormParentMobile"), initial.parentMobile));
  // The hint steers an on-screen keyboard and is no validator; the length is checked in _validate.
  m_parentMobile->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  m_address = column->add(new TextArea({.label = BiText(QStringLiteral("Address")),
                                        .lines = 2,
                                        .name = QStringLiteral("studentFormAddress")}));
  m_address->setText(initial.address.value_or(QString()));

  // The button starts the coroutine detached and hands it a QPointer, as saving can outlast the
  // page.
  m_save = new CommonPrimaryButton(
      BiText(QStringLiteral("Save Student"), QStringLiteral("सहेजें")),
      [this] { kit::detached(save(QPointer<StudentFormPage>(this)), kStudentFormTag); },
      {.fullWidth = true, .icon = AppIcons::save});
  m_save->setObjectName(QStringLiteral("studentFormSave"));
  column->add(m_save);
  column->addStretch(1);

  AppPageScaffold::fill(
      this, m_container,
      m_student ? BiText(QStringLiteral("Edit Student")) : BiText(QStringLiteral("Add Student")), column, {});
}

// Replaces the tile with one built from the current m_dateOfBirth; the first call, from _build,
// has no old tile to remove. The old one is hidden at once so it doesn't linger beside the new
// one, and its deletion waits for the event loop, so a handler of that tile still running can
// finish.
void StudentFormPage::_showDate() {
  if (m_dateButton) {
    m_dateHolder->layout()->removeWidget(m_dateButton);
    m_dateButton->hide();
    m_dateButton->deleteLater();
  }
  m_dateButton = new AppListTile(
      BiText(QStringLiteral("Date of Birth"), QStringLiteral("जन्म तारीख *")), [this] { openDatePicker(); },
      {.icon = AppIcons::calendarToday,
       .lines = {m_dateOfBirth ? BiText(*m_dateOfBirth)
                               : BiText(QStringLiteral("Tap to select"), QStringLiteral("तारीख चुनें"))},
       .chevron = false,
       .name = QStringLiteral("studentFormDate")});
  m_dateHolder->layout()->addWidget(m_dateButton);
}

// The way to change the date after construction, as the tile doesn't follow the member by itself.
// No value brings back "Tap to select", and save then stops at its date check.
void StudentFormPage::setDateOfBirth(std::optional<QString> text) {
  m_dateOfBirth = std::move(text);
  _showDate();
}

void StudentFormPage::setPickedPhoto(QByteArray bytes) {
  // Decoding has to come before the bytes are moved into the member. The image is for the preview
  // alone; the upload later takes the bytes as they were picked.
  QImage image = QImage::fromData(bytes);
  m_pickedPhoto = std::move(bytes);
  if (!image.isNull()) m_photo->setPhoto(std::move(image));
}

AppDialog* StudentFormPage::openDatePicker() {
  // One reading of the clock serves as both the upper limit and the base for the starting date, so
  // the two can't disagree around midnight.
  const QDate last = today();
  QPointer<StudentFormPage> page(this);
  return DatePickerDialog::open(
      this,
      {.initial = initialPickerDate(m_dateOfBirth, last),
       .first = kFirstBirthDate,
       .last = last,
       .title = BiText(QStringLiteral("Select Date of Birth"), QStringLiteral("जन्म तारीख चुनें"))},
      [page](QDate date) {
        // The dialog calls back later, when the page may already be gone.
        if (page) page->setDateOfBirth(dateText(date));
      });
}

void StudentFormPage::_pick(bool camera) {
  kit::detached(_pickPhoto(QPointer<StudentFormPage>(this), camera), kStudentFormTag);
}

// Static, with the QPointer taken by value, so the coroutine keeps its own handle and can tell
// after the wait whether the page still exists. An error is kept as text until that check has
// passed.
QCoro::Task<> StudentFormPage::_pickPhoto(QPointer<StudentFormPage> page, bool camera) {
  if (!page) co_return;
  FirebaseStorageService& storage = page->m_container.read(firebaseStorageServiceProvider);
  std::optional<QByteArray> bytes;
  QString failure;
  try {
    const ImageSource source = camera ? ImageSource::camera : ImageSource::gallery;
    bytes = co_await storage.pickImageBytes(source);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (!failure.isEmpty()) {
    AppSnackBar::show(page, failure, {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  // No bytes means nothing was picked, and an earlier photo stays in place.
  if (bytes) page->setPickedPhoto(std::move(*bytes));
}

// Goes through all the required fields instead of stopping at the first gap, so every missing one
// is marked in a single pass, and errors from an earlier try are cleared. The birth date isn't
// covered here: save checks it and reports it in a snack bar.
bool StudentFormPage::_validate() {
  bool ok = true;
  const BiText required(QStringLiteral("Required"));
  for (TextField* f : {m_name, m_roll, m_parentName, m_parentMobile}) {
    if (f->text().trimmed().isEmpty()) {
      f->setError(required);
      ok = false;
    } else {
      f->setError(std::nullopt);
    }
  }
  // An empty number is left out so that it keeps its "Required" message. The length is taken after
  // trimming: nine characters fail, ten pass.
  if (!m_parentMobile->text().trimmed().isEmpty() && m_parentMobile->text().trimmed().size() < 10) {
    m_parentMobile->setError(BiText(QStringLiteral("Valid mobile")));
    ok = false;
  }
  return ok;
}

// Builds the record from what the inputs hold at the moment of the call. An edit starts from a
// copy of the handed-over profile, so values without an input here, such as the id and the photo
// URL, survive the save.
StudentProfile StudentFormPage::_record(const QString& schoolId) const {
  StudentProfile record;
  if (m_student) {
    record = *m_student;
    // The record handed over carries no times: the service writes "updatedAt" and keeps "createdAt".
    record.createdAt.reset();
    record.updatedAt.reset();
  } else {
    // A student added through this form starts out approved; an edit keeps the status it had.
    record.status = UserAccountStatus::approved;
  }
  // The page's school id replaces whatever the handed-over profile carried.
  record.schoolId = schoolId;
  record.name = m_name->text().trimmed();
  record.rollNumber = m_roll->text().trimmed();
  record.admissionNumber = m_admission->text().trimmed();
  record.className = m_classBox->value().value_or(classChoices().first());
  record.section = m_section->text().trimmed();
  record.dateOfBirth = m_dateOfBirth ? std::optional(m_dateOfBirth->trimmed()) : std::nullopt;
  record.parentName = m_parentName->text().trimmed();
  record.parentMobile = m_parentMobile->text().trimmed();
  record.address = trimmedOrNone(m_address->text());
  return record;
}

// Runs the whole save in order: checks, school read, student write, photo upload, audit entry,
// closing the form. Closing the page during the school read ends it with nothing written; once the
// student write has begun, the later steps go on without the page.
QCoro::Task<> StudentFormPage::save(QPointer<StudentFormPage> page) {
  if (!page || page->m_saving) co_return;
  if (!page->_validate()) co_return;
  if (!page->m_dateOfBirth || page->m_dateOfBirth->trimmed().isEmpty()) {
    AppSnackBar::show(page, ::tr("Date of Birth is required", "जन्म तारीख अनिवार्य है"),
                      {.background = AppColors::color(AppColors::warning)});
    co_return;
  }
  // Taken out before the first await because the page can be gone afterwards. The container is
  // held by reference and is used even then, so it has to outlive the page.
  kit::ProviderContainer& container = page->m_container;
  const QString schoolId = page->m_schoolId;
  const bool editing = page->isEditing();
  const std::optional<QByteArray> photo = page->m_pickedPhoto;
  // Set with no await since the check at the top, so a second tap finds it and returns instead of
  // creating the student twice.
  page->m_saving = true;
  page->m_save->setLoading(true);
  // Captures the coroutine's own QPointer by reference, so it does nothing once the page is
  // closed.
  const auto stopSaving = [&page] {
    if (!page) return;
    page->m_saving = false;
    page->m_save->setLoading(false);
  };

  // A failed school read or save keeps the form and what was typed.
  QString prefix = QStringLiteral("SCH");
  QString failure;
  try {
    const std::optional<School> school =
        co_await container.read(schoolFirestoreServiceProvider).getSchool(schoolId);
    if (school && !school->codePrefix.isEmpty()) prefix = school->codePrefix;
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (!failure.isEmpty()) {
    stopSaving();
    AppSnackBar::show(page, QStringLiteral("Error: ") + failure,
                      {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  // The inputs are read here, after the wait for the school, and before the student write while
  // the page is known to exist.
  const StudentProfile record = page->_record(schoolId);
  StudentOfflineRepository& repository = container.read(studentOfflineRepositoryProvider);
  // An edit keeps its id; for a new student the id comes from createStudent, and the photo upload
  // and audit entry below need it.
  QString studentId = record.id;
  try {
    if (editing) {
      co_await repository.updateStudent(record);
    } else {
      studentId = co_await repository.createStudent(prefix, record);
    }
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  // The failure is handled before looking at the page, so a failed write ends the save even when
  // the form is closed; the message alone needs the page.
  if (!failure.isEmpty()) {
    stopSaving();
    if (page)
      AppSnackBar::show(page, QStringLiteral("Error: ") + failure,
                        {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  // The list shows the saved student from the queue until the cloud holds it.
  container.invalidate(queuedStudentsProvider, schoolId);

  // Kept apart from the earlier failure because the student is already saved by now: a failed
  // upload becomes a warning and doesn't stop the audit entry or the closing of the form.
  QString photoFailure;
  if (photo) {
    try {
      co_await container.read(studentPhotoUploadServiceProvider)
          .uploadSinglePhoto(*photo, schoolId, studentId);
    } catch (...) {
      photoFailure = kit::describeException(std::current_exception());
    }
  }
  const AppUser user = container.read(currentUserProvider);
  const QString action = editing ? QStringLiteral("update_student") : QStringLiteral("create_student");
  co_await container.read(auditLogServiceProvider).log(action, user, studentId, QStringLiteral("student"));
  if (!page) co_return;
  stopSaving();
  QWidget* window = page->window();
  if (!photoFailure.isEmpty()) {
    // Shown over the window, as the form closes: the photo can be added from Edit.
    AppSnackBar::show(window,
                      ::tr("Student saved; photo not attached: " + photoFailure,
                           "छात्र सेव हो गया; फ़ोटो नहीं जुड़ी: " + photoFailure),
                      {.background = AppColors::color(AppColors::warning)});
  }
  // Without a router around the page the form stays open, usable again because the saving state
  // was cleared above.
  if (kit::AppRouter* router = kit::AppRouter::of(page)) router->pop();
}
