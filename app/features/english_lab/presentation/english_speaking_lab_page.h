#pragma once

#include "features/english_lab/domain/english_lab_models.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppListTile;
class AppText;
class ChoiceChip;
class EnglishLabNotifier;
class ProgressLine;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class TextField;
class IconButton;
namespace kit {
class AppRouter;
class ProviderContainer;
}  // namespace kit

// The student's English room at "/english_lab": the word of the day, the way into the course, six modes
// of practice (four conversations with the coach, the phrasebook and the grammar tips) and the input bar.
// A view over `englishLabProvider`; it stores nothing itself.
class EnglishSpeakingLabPage : public QWidget {
  Q_OBJECT
 public:
  explicit EnglishSpeakingLabPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The course card as built last ("/english_level_test" or "/english_course" on a tap).
  AppListTile* courseCard() const { return m_courseCard; }
  ChoiceChip* modeChip(EnglishLabMode mode) const;
  ChoiceChip* scenarioChip(RolePlayScenario scenario) const;
  // The row of scenario chips, shown in role play only.
  QWidget* scenarioRow() const { return m_scenarioRow; }
  // The conversation, the phrasebook or the grammar view: whichever the mode shows.
  QWidget* currentBody() const;
  QWidget* conversation() const;
  QWidget* inputBar() const { return m_inputBar; }
  TextField* inputField() const { return m_input; }
  IconButton* micButton() const { return m_mic; }
  ProgressLine* loadingLine() const { return m_loading; }

  // Builds the course card again from the stored level and streak.
  void rebuildCourseCard();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* _dayCard();
  void _sendTyped();
  void _render();
  void _renderConversation();
  void _showBody(EnglishLabMode mode);
  void _onStackChanged();

  kit::ProviderContainer& m_container;
  EnglishLabNotifier& m_lab;
  QVBoxLayout* m_top = nullptr;
  QWidget* m_courseSlot = nullptr;
  AppListTile* m_courseCard = nullptr;
  QList<ChoiceChip*> m_modeChips;
  QList<ChoiceChip*> m_scenarioChips;
  QWidget* m_scenarioRow = nullptr;
  QStackedLayout* m_bodies = nullptr;
  QScrollArea* m_conversation = nullptr;
  QVBoxLayout* m_bubbles = nullptr;
  int m_bubbleCount = 0;
  // Made when their mode is entered and dropped when it is left: a phrasebook starts at "Greetings".
  QPointer<QWidget> m_phrasebook;
  QPointer<QWidget> m_grammar;
  std::optional<EnglishLabMode> m_shownMode;
  ProgressLine* m_loading = nullptr;
  QWidget* m_inputBar = nullptr;
  TextField* m_input = nullptr;
  IconButton* m_mic = nullptr;
  QPointer<kit::AppRouter> m_router;
};
