/*
 * Marks the selected class's attendance from camera photos and draws the roster with the day's
 * marks. A tap starts a detached coroutine that takes a photo, asks the match service about it and
 * applies the answer, directly in _applySingle or after a dialog of tick boxes in _applyGroup.
 * Both write to the attendance notifier, whose changes redraw the roster through _render. The
 * coroutines hold the page as a QPointer and test it after waiting, because it can be closed
 * meanwhile. A change of m_scanning or m_groupScanning has to be followed by _refreshBusy to reach
 * the buttons.
 */
#include "features/face_recognition/presentation/face_attendance_page.h"

#include "core/attendance/attendance_provider.h"
#include "core/attendance/class_roster.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/attendance/presentation/attendance_look.h"
#include "features/face_recognition/data/face_match_service.h"
#include "features/face_recognition/domain/face_match_answers.h"
#include "features/face_recognition/presentation/camera_capture_page.h"
#include "features/face_recognition/presentation/face_recognition_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace {

const QString kFaceAttendanceTag = QStringLiteral("FaceAttendancePage");
// An online answer counts from this confidence on.
constexpr double kOnlineBar = 0.5;
constexpr int kGroupButtonHeight = 48;

struct MarkChipLook {
  const char* label;
  QRgb ink;
};

// In the order of AttendanceStatus.
constexpr std::array<MarkChipLook, 6> kMarkChips{{
    {"Present", AttendanceInk::present},
    {"Absent", AttendanceInk::absent},
    {"Late", RegisterInk::late},
    {"Leave", AttendanceInk::leave},
    {"Half Day", RegisterInk::late},
    {"Medical", AttendanceInk::medical},
}};

// The whole percentage of a confidence, the fraction cut off (0.559 is 55).
QString percentOf(double confidence) {
  // The cast works on the binary product, so 0.58 comes out as 57% because 0.58 * 100 lies just
  // under 58. This text is for display; the recognition bar is tested on the raw confidence.
  return QString::number(static_cast<int>(confidence * 100)) + QLatin1Char('%');
}

// Falls back to the student id when the name is missing or empty, so a message or dialog row still
// says who was matched.
QString shownName(const FaceMatchResult& result) {
  return result.studentName && !result.studentName->isEmpty() ? *result.studentName
                                                              : result.studentId.value_or(QString());
}

void showMessage(QWidget* page, const QString& text, std::optional<QRgb> background = std::nullopt) {
  AppSnackBar::Options options;
  if (background) options.background = AppColors::color(*background);
  AppSnackBar::show(page, text, options);
}

}  // namespace

FaceAttendancePage::FaceAttendancePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = "faceAttendanceBody"});

  auto* panel = column->add(new AppCard({.name = "faceAttendancePanel"}));
  panel->add(new AppIconView(AppIcons::face, {.size = 64, .color = AppColors::primary}), 0, Qt::AlignHCenter);
  panel->add(new AppText(BiText(QStringLiteral("Point camera at student face")),
                         {.role = AppType::bodyLarge.weighted(700), .align = Qt::AlignCenter}));
  panel->add(
      new AppText(BiText("Hold the camera steady on the face", "कैमरा छात्र के चेहरे पर रखें"),
                  {.role = AppType::caption, .color = AppColors::secondaryText, .align = Qt::AlignCenter}));
  m_group = panel->add(new CommonPrimaryButton(
      BiText("Group Attendance (one class photo)", "समूह हाज़िरी (एक क्लास फ़ोटो)"), [this] { _groupScan(); },
      {.labelWhileLoading = true,
       .fullWidth = true,
       .icon = AppIcons::groups,
       .ink = FaceInk::groupScan,
       .height = kGroupButtonHeight}));
  m_group->setObjectName(QStringLiteral("faceGroupScan"));
  m_lastLine = panel->add(new AppText({}, {.role = AppType::bodyLarge.weighted(700),
                                           .color = FaceInk::recognised,
                                           .align = Qt::AlignCenter,
                                           .name = "faceLastResult"}));
  // Hidden stands for "no successful scan yet": lastResultText answers empty while this holds, and
  // _applySingle shows the line.
  m_lastLine->hide();

  m_roster = column->add(new AppCard(
      {.padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s}, .name = "faceAttendanceRoster"}));
  // Room below the last student, so that the floating button never covers their mark.
  column->addSpacing(AppSpace::xxxl * 2);
  column->addStretch();

  QList<QWidget*> actions;
  if (ScreenEntries::shows("/face_enrollment"_screen)) {
    actions << AppBarActions::icon(
        AppIcons::face,
        [this] {
          if (kit::AppRouter* router = kit::AppRouter::of(this))
            router->push("/face_enrollment"_screen);
        },
        BiText(QStringLiteral("Enroll faces")));
  }
  m_scan = new CommonPrimaryButton(BiText(QStringLiteral("Scan Face")), [this] { _scanFace(); },
                                   {.labelWhileLoading = true, .icon = AppIcons::camera});
  m_scan->setObjectName(QStringLiteral("faceScan"));
  AppPageScaffold::fill(this, container, BiText("Face Attendance", "चेहरा उपस्थिति"), column,
                        {.actions = actions, .floatingActionButton = m_scan});

  // The roster card has to exist by now, since _render clears and fills it. The listener redraws
  // it on later changes of the attendance state; the direct call makes the first drawing without
  // waiting for one.
  container.listen(attendanceProvider, this, [this] { _render(); });
  _render();
}

AttendanceNotifier& FaceAttendancePage::_notifier() const {
  return m_container.read(attendanceProvider);
}

QString FaceAttendancePage::_schoolId() const {
  return m_container.read(effectiveSchoolIdProvider).value_or(QString());
}

// isHidden reflects the explicit hide in the constructor. isVisible would not do here, as it is
// also false while the page itself is off screen, although a result is there.
QString FaceAttendancePage::lastResultText() const {
  return m_lastLine->isHidden() ? QString() : m_lastLine->text();
}

// Derives the label and loading state of both buttons from the two flags, so the same call serves
// a change of either one.
void FaceAttendancePage::_refreshBusy() {
  m_scan->setLabel(BiText(m_scanning ? QStringLiteral("Scanning...") : QStringLiteral("Scan Face")));
  m_scan->setLoading(m_scanning);
  m_group->setLabel(m_groupScanning
                        ? BiText("Recognizing the class…", "क्लास पहचानी जा रही…")
                        : BiText("Group Attendance (one class photo)", "समूह हाज़िरी (एक क्लास फ़ोटो)"));
  m_group->setLoading(m_groupScanning);
}

// Empties the card first and reads roster and day before building a row, so a failed read leaves
// an empty card instead of stale or half-built rows. The rows are built anew on each call; nothing
// of the previous drawing is reused.
void FaceAttendancePage::_render() {
  LayoutTools::clearLater(m_roster);
  ClassRoster roster;
  DailyAttendanceState day;
  try {
    roster = m_container.read(studentListProvider);
    day = _notifier().state();
  } catch (...) {
    // Nothing to show until the day can be read.
    return;
  }
  for (int i = 0; i < roster.students.size(); ++i) {
    const Student& student = roster.students[i];
    if (i > 0) m_roster->add(new AppDivider);
    auto* tile = m_roster->add(new QWidget);
    tile->setObjectName(QStringLiteral("faceRosterRow:") + student.id);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, AppSpace::xs, 0, AppSpace::xs);
    row->setSpacing(AppSpace::m);
    row->addWidget(new AppChip(BiText(student.rollNumber), {.accent = AppColors::primary, .filled = true}), 0,
                   Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    names->addWidget(new AppText(BiText(student.name), {.role = AppType::bodyLarge.weighted(600)}));
    if (!student.nameHindi.isEmpty()) {
      names->addWidget(new AppText(BiText(student.nameHindi),
                                   {.role = AppType::caption, .color = AppColors::secondaryText}));
    }
    row->addLayout(names, 1);
    // A student without a mark is drawn as Present. That is a default of the display: drawing
    // writes no mark to the day.
    const AttendanceStatus status = day.statusOf(student.id).value_or(AttendanceStatus::present);
    // The index is used unchecked, so a new status needs its entry in kMarkChips at the place
    // attendanceStatusIndex gives it; index 2, for example, shows "Late".
    const MarkChipLook& look = kMarkChips[static_cast<std::size_t>(attendanceStatusIndex(status))];
    row->addWidget(new AppChip(BiText(QString::fromLatin1(look.label)),
                               {.accent = look.ink, .filled = true, .name = "faceMarkChip"}),
                   0, Qt::AlignVCenter);
  }
}

// Does nothing while either kind of scan is flagged as running. A QCoro task runs at once up to
// its first wait, so _scan has set m_scanning before this method returns and a second tap stops at
// the guard.
void FaceAttendancePage::_scanFace() {
  if (m_scanning || m_groupScanning) return;
  kit::detached(_scan(QPointer<FaceAttendancePage>(this)), kFaceAttendanceTag);
}

QCoro::Task<> FaceAttendancePage::_scan(QPointer<FaceAttendancePage> page) {
  page->m_scanning = true;
  page->_refreshBusy();
  // Resets the busy state on the ways out of this coroutine while the page still exists. It
  // captures the coroutine's own QPointer by reference, so it sees the page turn null and may be
  // called after that.
  const auto done = [&page] {
    if (!page) return;
    page->m_scanning = false;
    page->_refreshBusy();
  };
  const std::optional<QByteArray> photo = co_await openFaceCamera(
      page, page->m_container, ::tr("Attendance — student faces the camera", "हाज़िरी — बच्चा कैमरे के सामने आए"));
  if (!page) co_return;
  if (!photo) {
    showMessage(page, QStringLiteral("No photo captured."));
    done();
    co_return;
  }
  FaceMatchResult result;
  // A failed match has to clear m_scanning before it is passed on; otherwise the flag would stay
  // set and the guards would refuse both kinds of scan from then on.
  try {
    result = co_await page->m_container.read(faceMatchServiceProvider).identify(*photo, page->_schoolId());
  } catch (...) {
    // The scan ends; the failure goes on to the handler of uncaught errors.
    done();
    throw;
  }
  done();
  if (page) page->_applySingle(result);
}

// Two tests come before the mark: the match must count at kOnlineBar, and the student must be on
// the selected class's roster, because a recognised face may belong to another class. A refusal
// shows a message and leaves the marks and the last result line as they were.
void FaceAttendancePage::_applySingle(const FaceMatchResult& result) {
  if (!countsAsRecognised(result, kOnlineBar)) {
    // A photo without a face asks for another photo; an unknown face for an enrolment.
    if (result.method == FaceMatchResult::noFace().method) {
      showMessage(this,
                  ::tr("No face found in the photo. Face the camera and try again.",
                       "फ़ोटो में कोई चेहरा नहीं मिला। कैमरे की ओर देखकर फिर कोशिश करें।"),
                  AppColors::danger);
    } else {
      showMessage(this,
                  ::tr("Face not recognized. Enroll student first.", "चेहरा पहचाना नहीं गया। पहले छात्र का चेहरा दर्ज करें।"),
                  AppColors::danger);
    }
    return;
  }
  const QString name = shownName(result);
  if (!m_container.read(studentListProvider).find(*result.studentId)) {
    showMessage(this,
                ::tr(QStringLiteral("Not in this class: ") + name, QStringLiteral("इस कक्षा में नहीं: ") + name),
                AppColors::danger);
    return;
  }
  // The student's row is not touched here: the notifier's change reaches _render through the
  // listener. The lines below update what the listener does not cover.
  _notifier().markStudent(*result.studentId, AttendanceStatus::present);
  m_lastName = name;
  m_lastConfidence = result.confidence;
  m_lastLine->setText(BiText(QStringLiteral("✅ ") + name + QStringLiteral(" (") +
                             percentOf(result.confidence) + QLatin1Char(')')));
  m_lastLine->show();
  showMessage(this, QStringLiteral("Marked present: ") + name, AppColors::success);
}

void FaceAttendancePage::_groupScan() {
  if (m_scanning || m_groupScanning) return;
  kit::detached(_scanGroup(QPointer<FaceAttendancePage>(this)), kFaceAttendanceTag);
}

// Unlike _scan, this raises its busy flag after the camera has returned a photo, so a cancelled
// camera ends here without a message and with nothing to reset. From then on the flag stays set
// through recognition and the result dialog.
QCoro::Task<> FaceAttendancePage::_scanGroup(QPointer<FaceAttendancePage> page) {
  const std::optional<QByteArray> photo = co_await openFaceCamera(
      page, page->m_container,
      ::tr("Class photo — capture the whole class", "क्लास फ़ोटो — पूरी क्लास की फ़ोटो लें"));
  if (!page || !photo) co_return;
  page->m_groupScanning = true;
  page->_refreshBusy();
  const auto done = [&page] {
    if (!page) return;
    page->m_groupScanning = false;
    page->_refreshBusy();
  };
  QList<FaceMatchResult> results;
  try {
    results =
        co_await page->m_container.read(faceMatchServiceProvider).recognizeGroup(*photo, page->_schoolId());
  } catch (...) {
    done();
    throw;
  }
  if (!page) co_return;
  // Recognition searches the whole school: only the selected class's students are offered.
  const ClassRoster roster = page->m_container.read(studentListProvider);
  QList<FaceMatchResult> inClass;
  for (const FaceMatchResult& r : results) {
    // A result without a student id is dropped as well, which lets _showGroupResult dereference
    // studentId without testing it. The order of the answers is kept.
    if (r.studentId && roster.find(*r.studentId)) inClass.append(r);
  }
  if (inClass.isEmpty()) {
    showMessage(page,
                ::tr("No one recognised. Group attendance needs internet (Gemini) + enrolled faces.",
                     "कोई नहीं पहचाना गया। समूह हाज़िरी के लिए इंटरनेट (Gemini) + enrolled चेहरे चाहिए।"),
                AppColors::danger);
    done();
    co_return;
  }
  // The busy state lasts until the dialog is answered, since done runs after this wait, and a
  // failure in the dialog clears it too.
  try {
    (void)co_await _showGroupResult(page, inClass);
  } catch (...) {
    done();
    throw;
  }
  done();
}

QCoro::Task<bool> FaceAttendancePage::_showGroupResult(QPointer<FaceAttendancePage> page,
                                                       QList<FaceMatchResult> results) {
  if (!page || results.isEmpty()) co_return false;
  const QString n = QString::number(results.size());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  // The choice follows the boxes as they are ticked, so it outlives the dialog that shows them.
  struct Choice {
    QList<std::pair<QString, bool>> rows;
    bool othersAbsent = false;
  };
  auto choice = std::make_shared<Choice>();
  for (const FaceMatchResult& result : results) {
    // The box remembers its row by index, taken before the append: the first result gets 0, the
    // second 1. A pointer or reference into rows could dangle, as a later append may move the
    // elements.
    const int index = static_cast<int>(choice->rows.size());
    choice->rows.append({*result.studentId, true});
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::s);
    auto* box = new QCheckBox;
    box->setChecked(true);
    box->setObjectName(QStringLiteral("faceGroupRow:") + *result.studentId);
    QObject::connect(box, &QCheckBox::toggled, box,
                     [choice, index](bool on) { choice->rows[index].second = on; });
    row->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new AppText(BiText(shownName(result)), {.role = AppType::bodyLarge.weighted(600)}));
    texts->addWidget(new AppText(BiText(percentOf(result.confidence)),
                                 {.role = AppType::caption, .color = AppColors::secondaryText}));
    row->addLayout(texts, 1);
    column->addLayout(row);
  }
  column->addWidget(new AppDivider);
  auto* others = new QCheckBox(::tr("Mark everyone else absent", "बाक़ी सबको अनुपस्थित करें"));
  others->setObjectName(QStringLiteral("faceGroupOthersAbsent"));
  QObject::connect(others, &QCheckBox::toggled, others, [choice](bool on) { choice->othersAbsent = on; });
  column->addWidget(others);

  AppDialogOptions options{.title = BiText(QStringLiteral("Recognised ") + n, n + QStringLiteral(" पहचाने")),
                           .content = content,
                           .buttons = {{.label = BiText("Cancel", "रद्द"), .name = "faceGroupCancel"},
                                       {.label = BiText("Mark Present", "हाज़िरी भरें"),
                                        .tone = DialogTone::primary,
                                        .name = "faceGroupApply"}},
                           .name = "faceGroup"};
  const std::optional<int> answer = co_await AppDialog::ask(page, std::move(options));
  // The answer is compared with a position in the button list above: 1 is Mark Present, 0 is
  // Cancel. An empty optional also differs from 1 and applies nothing, so reordering the buttons
  // means changing this test.
  if (!page || answer != 1) co_return false;
  // Collects the ids still ticked. The list may be empty: with othersAbsent set, that marks the
  // whole roster absent.
  QStringList chosen;
  for (const auto& [id, checked] : choice->rows) {
    if (checked) chosen.append(id);
  }
  page->_applyGroup(chosen, choice->othersAbsent);
  co_return true;
}

// Takes "everyone else" as the roster minus `chosen`, so a recognised student whose box was
// unticked counts among the others. With 30 on the roster and 22 chosen, 22 become present; the
// other 8 become absent with othersAbsent and keep their marks without it. The message counts the
// 22.
void FaceAttendancePage::_applyGroup(const QStringList& chosen, bool othersAbsent) {
  AttendanceNotifier& notifier = _notifier();
  for (const QString& id : chosen) notifier.markStudent(id, AttendanceStatus::present);
  if (othersAbsent) {
    for (const Student& student : m_container.read(studentListProvider).students) {
      if (!chosen.contains(student.id)) notifier.markStudent(student.id, AttendanceStatus::absent);
    }
  }
  const QString n = QString::number(chosen.size());
  showMessage(this, ::tr(n + QStringLiteral(" marked present"), n + QStringLiteral(" उपस्थित दर्ज")),
              AppColors::success);
}
