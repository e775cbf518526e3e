#pragma once

#include "core/attendance/student.h"
#include "core/theme/app_icon.h"
#include "features/content/domain/quiz_question.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

class AppIconView;
class AppText;
class IconButton;
class OralExamRandom;
class OralExamService;
namespace kit {
class ProviderContainer;
}

// The board as oral examiner of the class in front of it: calls a random student present today, can first
// check by camera that the right one came forward, speaks their question from the chapter being taught and
// records whether the answer was right. The tally lasts while the screen is open; the marks stay in the
// settings box. Its own dark full-screen layout, without the common page frame.
class OralExamPage : public QWidget {
  Q_OBJECT
 public:
  enum class ConfirmState { none, checking, matched, mismatch, unknown };
  // One student's tally since the screen opened, named as when first marked.
  struct Score {
    QString name;
    int correct = 0;
    int asked = 0;
  };
  // Calls that keep the last students from being called again while others wait.
  static constexpr int kRecentCalls = 3;
  static constexpr int kScoreboardMaxHeight = 130;

  explicit OralExamPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~OralExamPage() override;

  // What the buttons do.
  void callStudent();
  void markAnswer(bool correct);
  void askAnyway();
  void retryCamera();
  void setFaceCheck(bool on);

  // The roster of the selected class without today's absent students.
  QList<Student> presentStudents() const;
  // The live class's chapter questions when it has any, else the selected chapter's.
  QList<QuizQuestion> questions() const;
  const std::optional<Student>& currentStudent() const { return m_student; }
  const std::optional<QuizQuestion>& currentQuestion() const { return m_question; }
  int questionNumber() const { return m_number; }
  bool isAwaitingAnswer() const { return m_awaiting; }
  bool faceCheck() const { return m_faceCheck; }
  ConfirmState confirmState() const { return m_confirm; }
  const std::optional<QString>& confirmMessage() const { return m_confirmMessage; }
  // Student id and tally, in the order of first marking.
  const QList<std::pair<QString, Score>>& scores() const { return m_scores; }
  const QStringList& recentCalls() const { return m_recent; }

 private:
  static QCoro::Task<> _call(QPointer<OralExamPage> page);
  static QCoro::Task<> _mark(QPointer<OralExamPage> page, bool correct);
  static QCoro::Task<> _askQuestion(QPointer<OralExamPage> page);
  // Whether the face in front of the camera is the current student's.
  static QCoro::Task<bool> _checkFace(QPointer<OralExamPage> page);
  QString _schoolId() const;
  QString _displayName(const Student& student) const;
  void _speak(const QString& text);
  void _refresh();
  QWidget* _titleBar();
  QWidget* _hint(AppIcon icon, const QString& text);
  QWidget* _waiting();
  QWidget* _studentCard(const Student& student);
  QWidget* _banner();
  QWidget* _questionPanel();
  QWidget* _actions();
  QWidget* _scoreboard();

  kit::ProviderContainer& m_container;
  OralExamService& m_service;
  OralExamRandom& m_random;
  std::optional<Student> m_student;
  std::optional<QuizQuestion> m_question;
  bool m_awaiting = false;
  bool m_marking = false;  // a mark is being recorded: the marking buttons take no tap
  int m_number = 0;
  std::optional<QString> m_feedback;
  QList<std::pair<QString, Score>> m_scores;
  QStringList m_recent;
  bool m_faceCheck = true;
  ConfirmState m_confirm = ConfirmState::none;
  std::optional<QString> m_confirmMessage;

  QWidget* m_body = nullptr;
  AppText* m_present = nullptr;
  IconButton* m_faceToggle = nullptr;
};
