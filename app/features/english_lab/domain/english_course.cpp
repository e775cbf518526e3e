/*
 * Holds the whole flash-card course as a nested table of literals and turns it into the Qt types
 * that the rest of the lab reads. The rows nest as level, lesson and card, and buildCourse walks
 * them in that order, decoding each text and moving each finished part into its parent. Neither
 * levels nor lessons carry an identifier: their place in the table is their identity, and the
 * stored progress depends on it. The result is built on the first call of englishCourse and
 * shared, read-only, by later callers.
 */
#include "features/english_lab/domain/english_course.h"

#include <initializer_list>

// The course content, one card per line: English, Hindi meaning, Devanagari sound hint (levels 0 to 2
// only; nullptr above). Kept as one table so that a Hindi reader can review it in one place.
namespace {

// The rows fill these fields by position, and all three have the same type, so a card with its
// English and Hindi swapped would still compile and simply show the wrong text on each side. Keep
// the field order and the column order of the table in step.
struct CardRow {
  // Not always a single word or sentence: the first level pairs a letter with a word, as in "A —
  // Apple", or shows a capital beside its small form, as in "A a".
  const char* english;
  // Where one English word covers several Hindi ones, the alternatives share the text, separated
  // by a slash, as for Grandfather or Uncle.
  const char* hindi;
  // In the first level this spells the name of the letter and not the word beside it: "B — Ball"
  // has the hint for B alone. From the second level on, a hint covers the whole English text.
  const char* hint;
};

struct LessonRow {
  const char* titleEnglish;
  const char* titleHindi;
  // The list does not own its cards in the way a vector does: it refers to an array created with
  // the table, and copying a row copies just that reference. Rows are therefore for use inside
  // buildCourse and must not outlive its table.
  std::initializer_list<CardRow> cards;
};

// Has no number field on purpose of use: the level number comes from the row's place in the table,
// so the two cannot disagree.
struct LevelRow {
  const char* titleEnglish;
  const char* titleHindi;
  // The order here is part of the stored data. "Animals" stands at position 3 of level 1, so its
  // mark is kept under english_lesson_done_1_3. A lesson inserted at the front of that level would
  // move "Body" from 2 to 3, and students who had finished "Animals" would see "Body" marked as
  // done. New lessons belong at the end of their level.
  std::initializer_list<LessonRow> lessons;
};

// Copies the table into types that own their text. This has to be finished before the function
// returns, because the nested lists refer to arrays that live no longer than the local table.
std::vector<EnglishCourseLevel> buildCourse() {
  // Level order must follow the positions of EnglishStudentLevel, 0 to 5, since a stored level is
  // matched to a course level by that number. Swapping two rows would give students the content of
  // another level, and a seventh row would get number 6, which needs a matching student level.
  // Levels 0 to 2 fill the third column; from level 3 on it is nullptr, written out so that each
  // card keeps its three columns.
  const std::initializer_list<LevelRow> rows = {
      {"ABC — Letters",
       "अक्षर ज्ञान (ABCD)",
       {
           {"Letters A–F",
            "अक्षर A से F",
            {
                {"A — Apple", "ए — सेब", "ए"},
                {"B — Ball", "बी — गेंद", "बी"},
                {"C — Cat", "सी — बिल्ली", "सी"},
                {"D — Dog", "डी — कुत्ता", "डी"},
                {"E — Elephant", "ई — हाथी", "ई"},
                {"F — Fish", "एफ़ — मछली", "एफ़"},
            }},
           {"Letters G–L",
            "अक्षर G से L",
            {
                {"G — Goat", "जी — बकरी", "जी"},
                {"H — Hen", "एच — मुर्गी", "एच"},
                {"I — Ice", "आई — बर्फ़", "आई"},
                {"J — Jug", "जे — जग", "जे"},
                {"K — Kite", "के — पतंग", "के"},
                {"L — Lion", "एल — शेर", "एल"},
            }},
           {"Letters M–R",
            "अक्षर M से R",
            {
                {"M — Mango", "एम — आम", "एम"},
                {"N — Nose", "एन — नाक", "एन"},
                {"O — Orange", "ओ — संतरा", "ओ"},
                {"P — Pen", "पी — क़लम", "पी"},
                {"Q — Queen", "क्यू — रानी", "क्यू"},
                {"R — Rat", "आर — चूहा", "आर"},
            }},
           {"Letters S–Z",
            "अक्षर S से Z",
            {
                {"S — Sun", "एस — सूरज", "एस"},
                {"T — Tree", "टी — पेड़", "टी"},
                {"U — Umbrella", "यू — छाता", "यू"},
                {"V — Van", "वी — वैन (गाड़ी)", "वी"},
                {"W — Watch", "डब्ल्यू — घड़ी", "डब्ल्यू"},
                {"X — Box", "एक्स — डिब्बा", "एक्स"},
                {"Y — Yak", "वाई — याक", "वाई"},
                {"Z — Zebra", "ज़ेड — ज़ेबरा", "ज़ेड"},
            }},
           {"Small letters",
            "छोटे अक्षर (a b c…)",
            {
                {"A a", "बड़ा और छोटा ए", "ए"},
                {"B b", "बड़ा और छोटा बी", "बी"},
                {"D d", "बड़ा और छोटा डी", "डी"},
                {"E e", "बड़ा और छोटा ई", "ई"},
                {"G g", "बड़ा और छोटा जी", "जी"},
                {"Q q", "बड़ा और छोटा क्यू", "क्यू"},
                {"R r", "बड़ा और छोटा आर", "आर"},
                {"T t", "बड़ा और छोटा टी", "टी"},
            }},
       }},
      {"First Words",
       "पहले शब्द",
       {
           {"Numbers 1–10",
            "गिनती 1–10",
            {
                {"One", "एक", "वन"},
                {"Two", "दो", "टू"},
                {"Three", "तीन", "थ्री"},
                {"Four", "चार", "फ़ोर"},
                {"Five", "पाँच", "फ़ाइव"},
                {"Six", "छह", "सिक्स"},
                {"Seven", "सात", "सेवन"},
                {"Eight", "आठ", "एट"},
                {"Nine", "नौ", "नाइन"},
                {"Ten", "दस", "टेन"},
            }},
           {"Family",
            "परिवार",
            {
                {"Mother", "माँ", "मदर"},
                {"Father", "पिता", "फ़ादर"},
                {"Brother", "भाई", "ब्रदर"},
                {"Sister", "बहन", "सिस्टर"},
                {"Grandfather", "दादा / नाना", "ग्रैंडफ़ादर"},
                {"Grandmother", "दादी / नानी", "ग्रैंडमदर"},
                {"Uncle", "चाचा / मामा", "अंकल"},
                {"Aunt", "चाची / मौसी", "आंट"},
            }},
           {"Body",
            "शरीर के अंग",
            {
                {"Head", "सिर", "हेड"},
                {"Eye", "आँख", "आई"},
                {"Ear", "कान", "इयर"},
                {"Nose", "नाक", "नोज़"},
                {"Mouth", "मुँह", "माउथ"},
                {"Hand", "हाथ", "हैंड"},
                {"Leg", "पैर", "लेग"},
                {"Hair", "बाल", "हेयर"},
            }},
           {"Animals",
            "जानवर",
            {
                {"Cow", "गाय", "काउ"},
                {"Dog", "कुत्ता", "डॉग"},
                {"Cat", "बिल्ली", "कैट"},
                {"Bird", "चिड़िया", "बर्ड"},
                {"Horse", "घोड़ा", "हॉर्स"},
                {"Goat", "बकरी", "गोट"},
                {"Elephant", "हाथी", "एलिफ़ेंट"},
                {"Monkey", "बंदर", "मंकी"},
            }},
           {"Food & drink",
            "खाना-पीना",
            {
                {"Water", "पानी", "वॉटर"},
                {"Milk", "दूध", "मिल्क"},
                {"Bread", "डबलरोटी", "ब्रेड"},
                {"Rice", "चावल", "राइस"},
                {"Fruit", "फल", "फ़्रूट"},
                {"Vegetable", "सब्ज़ी", "वेजिटेबल"},
                {"Tea", "चाय", "टी"},
                {"Food", "खाना", "फ़ूड"},
            }},
           {"School things",
            "स्कूल की चीज़ें",
            {
                {"Book", "किताब", "बुक"},
                {"Pen", "क़लम", "पेन"},
                {"Pencil", "पेंसिल", "पेंसिल"},
                {"Bag", "बस्ता", "बैग"},
                {"Chair", "कुर्सी", "चेयर"},
                {"Table", "मेज़", "टेबल"},
                {"Blackboard", "श्यामपट", "ब्लैकबोर्ड"},
                {"Teacher", "शिक्षक", "टीचर"},
            }},
       }},
      {"First Sentences",
       "पहले वाक्य",
       {
           {"I am…",
            "मैं … हूँ (I am…)",
            {
                {"I am a boy.", "मैं लड़का हूँ।", "आई एम अ बॉय"},
                {"I am a girl.", "मैं लड़की हूँ।", "आई एम अ गर्ल"},
                {"I am happy.", "मैं ख़ुश हूँ।", "आई एम हैप्पी"},
                {"I am fine.", "मैं ठीक हूँ।", "आई एम फ़ाइन"},
                {"I am ready.", "मैं तैयार हूँ।", "आई एम रेडी"},
                {"I am hungry.", "मुझे भूख लगी है।", "आई एम हंग्री"},
            }},
           {"This is…",
            "यह … है (This is…)",
            {
                {"This is a book.", "यह एक किताब है।", "दिस इज़ अ बुक"},
                {"This is my house.", "यह मेरा घर है।", "दिस इज़ माय हाउस"},
                {"This is my mother.", "ये मेरी माँ हैं।", "दिस इज़ माय मदर"},
                {"That is a tree.", "वह एक पेड़ है।", "दैट इज़ अ ट्री"},
                {"These are my friends.", "ये मेरे दोस्त हैं।", "दीज़ आर माय फ़्रेंड्स"},
            }},
           {"I like…",
            "मुझे पसंद है (I like…)",
            {
                {"I like mangoes.", "मुझे आम पसंद हैं।", "आई लाइक मैंगोज़"},
                {"I like to play.", "मुझे खेलना पसंद है।", "आई लाइक टू प्ले"},
                {"I like my school.", "मुझे अपना स्कूल पसंद है।", "आई लाइक माय स्कूल"},
                {"Do you like tea?", "क्या आपको चाय पसंद है?", "डू यू लाइक टी"},
                {"Yes, I like it.", "हाँ, मुझे यह पसंद है।", "यस आई लाइक इट"},
            }},
           {"I have…",
            "मेरे पास है (I have…)",
            {
                {"I have a pen.", "मेरे पास एक क़लम है।", "आई हैव अ पेन"},
                {"I have two brothers.", "मेरे दो भाई हैं।", "आई हैव टू ब्रदर्स"},
                {"She has a red bag.", "उसके पास एक लाल बस्ता है।", "शी हैज़ अ रेड बैग"},
                {"We have a big ground.", "हमारे पास एक बड़ा मैदान है।", "वी हैव अ बिग ग्राउंड"},
            }},
           {"Asking questions",
            "सवाल पूछना",
            {
                {"What is your name?", "आपका नाम क्या है?", "व्हाट इज़ योर नेम"},
                {"My name is Ravi.", "मेरा नाम रवि है।", "माय नेम इज़ रवि"},
                {"Where do you live?", "आप कहाँ रहते हैं?", "व्हेयर डू यू लिव"},
                {"I live in a village.", "मैं एक गाँव में रहता हूँ।", "आई लिव इन अ विलेज"},
                {"How old are you?", "आपकी उम्र कितनी है?", "हाउ ओल्ड आर यू"},
            }},
       }},
      {"School English",
       "स्कूल English",
       {
           {"Daily routine",
            "रोज़ के काम",
            {
                {"I wake up at six.", "मैं छह बजे उठता हूँ।", nullptr},
                {"I brush my teeth.", "मैं अपने दाँत साफ़ करता हूँ।", nullptr},
                {"I go to school at nine.", "मैं नौ बजे स्कूल जाता हूँ।", nullptr},
                {"We pray in the assembly.", "हम प्रार्थना सभा में प्रार्थना करते हैं।", nullptr},
                {"I do my homework.", "मैं अपना गृहकार्य करता हूँ।", nullptr},
                {"I sleep at ten.", "मैं दस बजे सोता हूँ।", nullptr},
            }},
           {"In the classroom",
            "कक्षा की बातें",
            {
                {"May I come in, sir?", "क्या मैं अंदर आ सकता हूँ, सर?", nullptr},
                {"Please open your books.", "कृपया अपनी किताबें खोलिए।", nullptr},
                {"I did not understand.", "मुझे समझ नहीं आया।", nullptr},
                {"Please repeat.", "कृपया दोबारा बताइए।", nullptr},
                {"May I drink water?", "क्या मैं पानी पी सकता हूँ?", nullptr},
                {"The bell has rung.", "घंटी बज गई है।", nullptr},
            }},
           {"He / She sentences",
            "He/She के वाक्य",
            {
                {"He goes to school.", "वह स्कूल जाता है।", nullptr},
                {"She reads a book.", "वह किताब पढ़ती है।", nullptr},
                {"He is playing.", "वह खेल रहा है।", nullptr},
                {"She does not like milk.", "उसे दूध पसंद नहीं है।", nullptr},
                {"Does he play cricket?", "क्या वह क्रिकेट खेलता है?", nullptr},
            }},
       }},
      {"Spoken English",
       "बोलचाल",
       {
           {"Starting a conversation",
            "बातचीत शुरू करना",
            {
                {"Good morning! How are you?", "सुप्रभात! आप कैसे हैं?", nullptr},
                {"I am fine, thank you.", "मैं ठीक हूँ, धन्यवाद।", nullptr},
                {"What are you doing?", "आप क्या कर रहे हैं?", nullptr},
                {"Nice to meet you.", "आपसे मिलकर अच्छा लगा।", nullptr},
                {"See you tomorrow.", "कल मिलते हैं।", nullptr},
            }},
           {"At the market",
            "बाज़ार में",
            {
                {"How much is this?", "यह कितने का है?", nullptr},
                {"It is fifty rupees.", "यह पचास रुपये का है।", nullptr},
                {"Please give me one kilo.", "कृपया मुझे एक किलो दीजिए।", nullptr},
                {"It is too costly.", "यह बहुत महँगा है।", nullptr},
                {"Keep the change.", "बाक़ी पैसे रख लीजिए।", nullptr},
            }},
           {"Asking for help",
            "मदद माँगना",
            {
                {"Can you help me?", "क्या आप मेरी मदद कर सकते हैं?", nullptr},
                {"Where is the hospital?", "अस्पताल कहाँ है?", nullptr},
                {"I am looking for the bus stop.", "मैं बस स्टॉप ढूँढ रहा हूँ।", nullptr},
                {"Please speak slowly.", "कृपया धीरे बोलिए।", nullptr},
                {"Thank you so much.", "बहुत-बहुत धन्यवाद।", nullptr},
            }},
       }},
      {"Fluent English",
       "फ़र्राटेदार English",
       {
           {"Introducing yourself",
            "अपने बारे में बोलना",
            {
                {"Let me introduce myself.", "मुझे अपना परिचय देने दीजिए।", nullptr},
                {"I belong to a small village.", "मैं एक छोटे गाँव से हूँ।", nullptr},
                {"My dream is to become a teacher.", "मेरा सपना शिक्षक बनने का है।", nullptr},
                {"I enjoy reading books.", "मुझे किताबें पढ़ना अच्छा लगता है।", nullptr},
                {"I am confident about my future.", "मुझे अपने भविष्य पर भरोसा है।", nullptr},
            }},
           {"Giving your opinion",
            "अपनी राय देना",
            {
                {"In my opinion, education is most important.", "मेरी राय में शिक्षा सबसे ज़रूरी है।", nullptr},
                {"I agree with you.", "मैं आपसे सहमत हूँ।", nullptr},
                {"I do not think so.", "मुझे ऐसा नहीं लगता।", nullptr},
                {"Could you explain your point?", "क्या आप अपनी बात समझा सकते हैं?", nullptr},
                {"That is a great idea!", "यह बहुत अच्छा विचार है!", nullptr},
            }},
       }},
  };

  std::vector<EnglishCourseLevel> course;
  // Taken by reference because the elements of an initializer list are const: they can be read or
  // copied, but not moved from.
  for (const LevelRow& levelRow : rows) {
    // The number is the count of levels already finished, which is why the level is appended only
    // at the end of the round. The first row finds an empty course and gets 0; "School English"
    // finds three levels and gets 3.
    EnglishCourseLevel level{.number = static_cast<int>(course.size()),
                             .titleEnglish = QString::fromUtf8(levelRow.titleEnglish),
                             .titleHindi = QString::fromUtf8(levelRow.titleHindi),
                             .lessons = {}};
    for (const LessonRow& lessonRow : levelRow.lessons) {
      // The literals hold Devanagari and long dashes, so they have to be decoded as UTF-8; reading
      // them as Latin-1 would turn each such character into several wrong ones.
      EnglishLesson lesson{.titleEnglish = QString::fromUtf8(lessonRow.titleEnglish),
                           .titleHindi = QString::fromUtf8(lessonRow.titleHindi),
                           .cards = {}};
      for (const CardRow& card : lessonRow.cards) {
        lesson.cards.push_back(
            {.english = QString::fromUtf8(card.english),
             .hindi = QString::fromUtf8(card.hindi),
             .hint = card.hint ? std::optional(QString::fromUtf8(card.hint)) : std::nullopt});
      }
      // Moved only after its cards are complete, which hands over the card list without copying
      // it. The emptied local is not read again, as the next round creates a new one.
      level.lessons.push_back(std::move(lesson));
    }
    course.push_back(std::move(level));
  }
  return course;
}

}  // namespace

// The reference stays valid until the program shuts down and the course behind it does not change,
// so callers may hold on to references to its levels, lessons and cards.
const std::vector<EnglishCourseLevel>& englishCourse() {
  // Built on the first call, and just once even when several threads arrive together, as the
  // language guarantees for a local static. That first caller bears the cost of decoding the
  // table.
  static const std::vector<EnglishCourseLevel> course = buildCourse();
  return course;
}
