// identify against a school of 1,000 enrolled students with 5 samples each, on the embedded cloud.
// Budget: < 1 s per identification (the probe's student is the last of the roster, so every profile is
// read and every sample scored).
//   fake models: a scripted embedder, no detector (the whole photo is the probe)
//   real models (when installed): the astronaut test photo, detected, cut out and embedded
#include "core/ai/online_model_request.h"
#include "core/people/student_firestore_service.h"
#include "core/security/secure_settings_service.h"
#include "features/face_recognition/data/face_detector_service.h"
#include "features/face_recognition/data/face_embedder.h"
#include "features/face_recognition/data/face_enrollment_service.h"
#include "features/face_recognition/data/face_match_service.h"
#include "features/face_recognition/data/onnx_inference_runtime.h"
#include "features/face_recognition/domain/face_profile.h"
#include "kit/box_store.h"
#include "kit/secure_store.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "cloud/value.h"

#include "bench_support.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Must stay a multiple of 200, because the seeding loop writes whole batches of 200 students:
// 1,100 here would store 1,200. The id "st0999" in identifyLoop is the last student only at this
// count.
constexpr int kStudents = 1000;
constexpr int kSamples = 5;
constexpr int kLength = 256;

// Normally distributed components divided by their norm point in every direction alike. At 256
// components two such vectors have a cosine near 0 (spread about 1/16), so the other students'
// samples stay far from the probe. The squares are summed in double, so float rounding does not
// build up over the vector.
std::vector<float> randomUnit(std::mt19937& random) {
  std::normal_distribution<float> normal;
  std::vector<float> v(kLength);
  double sum = 0;
  for (float& x : v) {
    x = normal(random);
    sum += static_cast<double>(x) * x;
  }
  for (float& x : v) x = static_cast<float>(x / std::sqrt(sum));
  return v;
}

// An embedder that gives the same unit vector for every photo.
class FixedEmbedderModel : public InferenceModel {
 public:
  // The row must hold kLength values, since outputShapes and run both declare that length for it.
  explicit FixedEmbedderModel(std::vector<float> row) : m_row(std::move(row)) {}
  std::vector<TensorShape> inputShapes() const override { return {{1, 112, 112, 3}}; }
  std::vector<TensorShape> outputShapes() const override { return {{1, kLength}}; }
  // Ignores its input and returns a copy of the stored row, so inference costs next to nothing and
  // the time measured is that of the work around it.
  std::vector<InferenceTensor> run(const std::vector<InferenceTensor>&) override {
    return {{{1, kLength}, m_row}};
  }

 private:
  std::vector<float> m_row;
};

class FixedRuntime : public InferenceRuntime {
 public:
  explicit FixedRuntime(std::vector<float> row)
      : m_model(std::make_shared<FixedEmbedderModel>(std::move(row))) {}
  // Only the embedder's asset opens, and each open shares the one model. Any other asset, the
  // detector's included, gets an error, which leads to the case without a detector.
  OpenedModel open(const QString& asset) override {
    if (asset == QLatin1String(kFaceEmbedderAsset)) return {.model = m_model};
    return {.error = QStringLiteral("no detector")};
  }

 private:
  std::shared_ptr<FixedEmbedderModel> m_model;
};

// The school, its services and one student (the last) whose last sample is `probe`'s own embedding.
struct School {
  // Declared first and so destroyed last: the cloud and the services, whose data lies in this
  // folder, are gone before it is removed. The services stand in the order they are built on each
  // other, so matching goes before the enrollment, students and settings it was given.
  QTemporaryDir folder;
  std::shared_ptr<cloud::CloudApp> cloud;
  std::unique_ptr<StudentFirestoreService> students;
  std::unique_ptr<SecureSettingsService> settings;
  std::unique_ptr<OnlineModelRequests> online;
  std::unique_ptr<FaceDetectorService> detector;
  std::unique_ptr<FaceEmbedder> embedder;
  std::unique_ptr<FaceEnrollmentService> enrollment;
  std::unique_ptr<FaceMatchService> matching;

  explicit School(InferenceRuntime& runtime, const std::vector<float>& target) {
    // Set before any service is built, so that what reads LUMORA_HOME finds the temporary folder.
    // The variable holds for the whole process and is not put back afterwards.
    qputenv("LUMORA_HOME", folder.filePath(QStringLiteral("home")).toUtf8());
    // The box store is one per process, so only one School may exist at a time.
    kit::BoxStore::instance().init(folder.filePath(QStringLiteral("boxes")));
    kit::BoxStore::instance().openBox(QStringLiteral("settings"));
    cloud::CloudOptions options;
    options.dataFolder = folder.filePath(QStringLiteral("cloud"));
    options.passwordHashIterations = 1000;
    options.printFirstAdminPassword = false;
    options.storagePort = 0;
    cloud = std::make_shared<cloud::CloudApp>(options);
    cloud::Firestore& db = cloud->firestore();
    students = std::make_unique<StudentFirestoreService>(db);
    settings = std::make_unique<SecureSettingsService>(std::make_shared<kit::MemorySecureStore>());
    online = std::make_unique<OnlineModelRequests>(*settings, QStringLiteral("http://127.0.0.1:9"));
    detector = std::make_unique<FaceDetectorService>(runtime);
    embedder = std::make_unique<FaceEmbedder>(runtime);
    enrollment = std::make_unique<FaceEnrollmentService>(db, *embedder, *detector);
    matching = std::make_unique<FaceMatchService>(*enrollment, *students, *online, *embedder, *detector);

    // A fixed seed gives the same school in each run. It must differ from the seed of the fake
    // case's probe: with 1 here, the first sample of st0000 would be the very vector of the probe
    // and tie with the last student's.
    std::mt19937 random(7);
    // Each batch carries 200 students with two documents each, 400 writes, so five batches fill
    // the school.
    for (int first = 0; first < kStudents; first += 200) {
      cloud::WriteBatch batch(&db);
      for (int i = first; i < first + 200; ++i) {
        // Padded to four digits (7 gives st0007), so ids sort as text in the order of their
        // numbers and st0999 is last in both.
        const QString id = QStringLiteral("st%1").arg(i, 4, 10, QLatin1Char('0'));
        batch.set(db.doc(QStringLiteral("schools/s1/students/") + id),
                  cloud::Map{{"name", QStringLiteral("Student %1").arg(i)}, {"className", "Class_8"}});
        cloud::Array refs;
        for (int s = 0; s < kSamples; ++s) {
          // True once in 5,000 samples, for student 999 and sample 4. The conditional below then
          // draws nothing from the generator.
          const bool own = i == kStudents - 1 && s == kSamples - 1;
          refs.push_back(embeddingRefText(own ? target : randomUnit(random)));
        }
        batch.set(db.doc(QStringLiteral("schools/s1/face_profiles/") + id),
                  cloud::Map{{"embeddingRefs", refs}, {"storagePolicy", FaceProfile::kStoragePolicy}});
      }
      bench::run(batch.commit());
    }
  }
  // Runs before the members are destroyed, so the boxes are closed while their folder still
  // exists, and a later School can point the store at its own.
  ~School() { kit::BoxStore::instance().closeAll(); }
};

// The first identification is not timed, which keeps work done only once out of the figures. A
// wrong match does not fail the benchmark: it shows as matched_last 0, so read that counter
// together with the time.
void identifyLoop(benchmark::State& state, School& school, const QByteArray& photo) {
  FaceMatchResult last = bench::run(school.matching->identify(photo, QStringLiteral("s1")));
  for (auto _ : state) last = bench::run(school.matching->identify(photo, QStringLiteral("s1")));
  state.counters["confidence"] = last.confidence;
  state.counters["matched_last"] = last.studentId == QStringLiteral("st0999") ? 1 : 0;
}

void BM_IdentifyAmong1000StudentsFakeModels(benchmark::State& state) {
  bench::application();
  std::mt19937 random(1);
  const std::vector<float> probe = randomUnit(random);
  // Declared before the school, whose services are built on this runtime, so it outlives them. The
  // same vector goes to both: the embedder returns it for the photo, and the last student has it
  // as a stored sample.
  FixedRuntime runtime(probe);
  School school(runtime, probe);
  // Any photo that decodes: the scripted embedder gives the probe's vector for it.
  QImage photo(160, 120, QImage::Format_RGB32);
  photo.fill(QColor(120, 90, 70));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, "PNG");
  identifyLoop(state, school, png);
}
BENCHMARK(BM_IdentifyAmong1000StudentsFakeModels)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdentifyAmong1000StudentsRealModels(benchmark::State& state) {
  bench::application();
  QFile sample(QDir(QStringLiteral(LUMORA_BENCH_SOURCE_DIR))
                   .filePath(QStringLiteral(".cache/face-models/samples/astronaut.png")));
  OnnxInferenceRuntime runtime;
  FaceDetectorService detector(runtime);
  FaceEmbedder embedder(runtime);
  // A missing photo becomes an empty array, which still passes through the two calls below and is
  // then caught by the isEmpty check.
  const QByteArray photo = sample.open(QIODevice::ReadOnly) ? sample.readAll() : QByteArray();
  bench::run(detector.detect(photo));
  bench::run(embedder.embed(photo));
  if (photo.isEmpty() || !detector.isAvailable() || !embedder.isAvailable()) {
    state.SkipWithError("no face models or test photos (scripts/install-deps.sh places them)");
    return;
  }
  // The photo's own sample, made as enrolment makes it.
  const std::optional<QByteArray> face = bench::run(cropDominantFace(detector, photo));
  // Without a cropped face the whole photo is embedded, so a target exists even where the detector
  // finds nobody.
  const std::optional<FaceEmbedding> own = bench::run(embedder.embed(face.value_or(photo)));
  if (!own) {
    state.SkipWithError("the photo gave no embedding");
    return;
  }
  // The school makes its own detector and embedder on the same runtime. The two above serve only
  // to check the models and to compute the target.
  School school(runtime, *own);
  identifyLoop(state, school, photo);
}
BENCHMARK(BM_IdentifyAmong1000StudentsRealModels)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
