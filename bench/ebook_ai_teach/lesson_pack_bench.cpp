// Opening a chapter's lesson pack: a 60-segment pack with every companion file and an MP3 file for
// every voiced beat (480), read synchronously on the interface thread as the view opens a chapter
// (Release, warm file-system cache). Budget: a load under 20 ms ("ms_per_load" < 20).
#include "features/ebook_ai_teach/presentation/lesson_pack.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Sizes both the pack and the check before the timed loop: 60 segments must load as 540 beats, 480
// of them voiced.
constexpr int kSegments = 60;

// A passage of about the length an authoring tool writes (two to three Hindi sentences).
QString passage(const QString& what, int i) {
  // The two arg calls run in turn, so the label must hold no place marker such as %1, or the
  // number would land inside it. passage("पाठ", 3) begins "पाठ 3:".
  return QStringLiteral(
             "%1 %2: प्रकाश सदैव सीधी रेखा में चलता है, इसलिए किसी अपारदर्शी वस्तु के पीछे उसकी छाया बनती है। "
             "जब वस्तु प्रकाश के स्रोत के पास आती है तो छाया बड़ी हो जाती है, और दूर जाने पर छोटी। "
             "इस बात को ध्यान से समझिए और अपनी कॉपी में लिखिए।")
      .arg(what)
      .arg(i);
}

// The folder must exist already, as opening a QFile for writing does not create it. The file is
// closed when f goes out of scope, so a pack is complete on disk before the first load.
void writeJson(const QString& path, const QJsonObject& object) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the pack");
  f.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

struct PackDrive {
  QTemporaryDir dir;
  QString folder;

  PackDrive() {
    bench::application();
    folder = dir.filePath(QStringLiteral("ai_pack"));
    // mkpath also creates the missing parent, so this one call makes the pack folder for the JSON
    // files too.
    QDir().mkpath(folder + QStringLiteral("/audio"));
    QJsonArray segments, examples, tricks, mistakes, worked, sets, summaries, boards, tips, points;
    // Counts from 1, and the same number goes into the audio file names below.
    for (int i = 1; i <= kSegments; ++i) {
      // The same concept text is repeated in the companion entries, giving them a common key with
      // their segment. The board entries carry it as "when_concept"; the exam tips are bare
      // strings and have only their position.
      const QString conceptText = QStringLiteral("अवधारणा %1").arg(i);
      segments.append(QJsonObject{{"concept", conceptText},
                                  {"source_text", passage("पाठ", i)},
                                  {"say", passage("व्याख्या", i)},
                                  {"board", passage("बोर्ड", i)},
                                  {"example", passage("उदाहरण", i)},
                                  {"memory_trick", passage("तरकीब", i)},
                                  {"common_mistake", passage("गलती", i)}});
      examples.append(
          QJsonObject{{"concept", conceptText}, {"items", QJsonArray{passage("एक", i), passage("दो", i)}}});
      tricks.append(QJsonObject{{"concept", conceptText}, {"trick", passage("याद", i)}});
      mistakes.append(QJsonObject{{"concept", conceptText}, {"mistake", passage("भूल", i)}});
      worked.append(
          QJsonObject{{"concept", conceptText},
                      {"problem", passage("प्रश्न", i)},
                      {"steps", QJsonArray{passage("चरण 1", i), passage("चरण 2", i), passage("चरण 3", i)}},
                      {"answer", passage("उत्तर", i)}});
      // The same question text is stored under both "question" and "q". The set below then uses
      // three shapes: plain text for easy, one object for medium and an array of two for hard.
      const QJsonObject qa{
          {"question", passage("अभ्यास", i)}, {"q", passage("अभ्यास", i)}, {"a", passage("हल", i)}};
      sets.append(QJsonObject{{"concept", conceptText},
                              {"easy", passage("आसान", i)},
                              {"medium", qa},
                              {"hard", QJsonArray{qa, qa}}});
      summaries.append(QJsonObject{{"concept", conceptText}, {"summary", passage("सार", i)}});
      boards.append(QJsonObject{{"when_concept", conceptText},
                                {"write", QJsonArray{passage("पंक्ति 1", i), passage("पंक्ति 2", i)}}});
      tips.append(passage("परीक्षा", i));
      points.append(QJsonObject{{"concept", conceptText}, {"point", passage("बिंदु", i)}});
      // Eight kinds for 60 segments make 480 files. The names come from LessonPack itself, so the
      // fixture follows any change in its naming.
      for (BeatKind kind : {BeatKind::explain, BeatKind::realLife, BeatKind::trick, BeatKind::mistake,
                            BeatKind::examTip, BeatKind::worked, BeatKind::practice, BeatKind::summary}) {
        QFile mp3(folder + QStringLiteral("/audio/") + LessonPack::audioFileName(i, kind));
        if (!mp3.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the audio");
        // Filler bytes, not playable sound: the benchmark needs the files to be found, not
        // decoded. Together they take a little under 2 MiB.
        mp3.write(QByteArray(4096, '\x55'));
      }
    }
    // Written after the loop, once the arrays hold all 60 segments.
    writeJson(folder + "/teacher_script.json", {{"segments", segments}});
    writeJson(folder + "/real_life_examples.json", {{"examples", examples}});
    writeJson(folder + "/memory_tricks.json", {{"tricks", tricks}});
    writeJson(folder + "/common_mistakes.json", {{"mistakes", mistakes}});
    writeJson(folder + "/worked_examples.json", {{"examples", worked}});
    writeJson(folder + "/practice_engine.json", {{"sets", sets}});
    writeJson(folder + "/concept_summary.json", {{"summaries", summaries}});
    writeJson(folder + "/board_sequence.json", {{"items", boards}});
    writeJson(folder + "/exam_priority.json", {{"very_important", tips}});
    writeJson(folder + "/chapter_summary.json",
              {{"overview", passage("अध्याय", 0)}, {"learning_outcomes", QJsonArray{passage("सीख", 1)}}});
    writeJson(folder + "/revision_engine.json", {{"points", points}});
  }
};

void BM_LoadLessonPack(benchmark::State& state) {
  static PackDrive drive;
  std::optional<LessonPack> pack = LessonPack::load(drive.folder);  // warms the file-system cache
  // The empty result is tested first, so the later terms may dereference the pack. Nine beats are
  // expected for a segment but only eight voiced, matching the eight audio kinds written above.
  if (!pack || pack->beats().size() != kSegments * 9 || pack->voicedCount() != kSegments * 8) {
    state.SkipWithError("the pack did not load whole");
    // Needed because SkipWithError does not leave the function, and the counters at the end
    // dereference the pack.
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    // The assignment also releases the previous pack, so that cost is part of the measured load.
    pack = LessonPack::load(drive.folder);
    benchmark::DoNotOptimize(pack);
    seconds += static_cast<double>(t.nsecsElapsed()) / 1e9;
  }
  state.counters["beats"] = static_cast<double>(pack->beats().size());
  state.counters["voiced"] = pack->voicedCount();
  // The mean over all loads, not the worst one: 1.5 seconds in total over 200 loads would show as
  // 7.5.
  state.counters["ms_per_load"] = seconds * 1000.0 / static_cast<double>(state.iterations());
}
// The fixed count keeps the mean over the same 200 loads however fast the machine is.
BENCHMARK(BM_LoadLessonPack)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
