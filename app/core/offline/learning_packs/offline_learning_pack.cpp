/*
 * Holds the built-in learning packs as a fixed list in memory, finds one by its id and turns asset
 * names into resource paths. The list is built on the first call of builtIn and shared from then
 * on, so the pointers find returns stay valid until the program ends and must not be deleted.
 */
#include "core/offline/learning_packs/offline_learning_pack.h"

const QList<OfflineLearningPack>& OfflineLearningPack::builtIn() {
  // Values are matched to fields by position: id, title, titleHi, classRange, assets, topics. The
  // first four are all strings, so swapping two of them would still compile.
  static const QList<OfflineLearningPack> packs{
      {QStringLiteral("alphabet"),
       QStringLiteral("Alphabet Learning"),
       QStringLiteral("वर्णमाला सीखें"),
       QStringLiteral("1-2"),
       {QStringLiteral("assets/data/india_locations.json")},
       {QStringLiteral("A-Z Letters"), QStringLiteral("Hindi Varnamala"), QStringLiteral("Phonics")}},
      {QStringLiteral("numbers"),
       QStringLiteral("Numbers Learning"),
       QStringLiteral("संख्या सीखें"),
       QStringLiteral("1-3"),
       {},
       {QStringLiteral("1-100 Counting"), QStringLiteral("Addition"), QStringLiteral("Subtraction")}},
      {QStringLiteral("basic_english"),
       QStringLiteral("Basic English"),
       QStringLiteral("बुनियादी अंग्रेज़ी"),
       QStringLiteral("3-5"),
       {},
       {QStringLiteral("Greetings"), QStringLiteral("Colors"), QStringLiteral("Family"), QStringLiteral("School")}},
      {QStringLiteral("handwriting"),
       QStringLiteral("Handwriting Practice"),
       QStringLiteral("लिखावट अभ्यास"),
       QStringLiteral("1-5"),
       {},
       {QStringLiteral("Letter Tracing"), QStringLiteral("Word Practice"), QStringLiteral("Sentence Writing")}},
      {QStringLiteral("quiz"),
       QStringLiteral("Offline Quiz"),
       QStringLiteral("ऑफ़लाइन क्विज़"),
       QStringLiteral("1-5"),
       {},
       {QStringLiteral("MCQ Practice"), QStringLiteral("Picture Quiz"), QStringLiteral("Spelling Bee")}},
  };
  return packs;
}

// The match is exact and case-sensitive: "quiz" finds a pack, "Quiz" gives null.
const OfflineLearningPack* OfflineLearningPack::find(const QString& id) {
  for (const OfflineLearningPack& pack : builtIn()) {
    if (pack.id == id) return &pack;
  }
  return nullptr;
}

// Only joins text, without checking that the resource exists.
QString OfflineLearningPack::resourcePath(const QString& asset) {
  return QStringLiteral(":/") + asset;
}
