#pragma once

#include "features/exam_management/domain/exam_mark.h"
#include "features/exam_management/domain/school_exam.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class FirebaseStorageService;

namespace cloud {
class Firestore;
}

// One delivery of a school's exams, latest exam date first, or the reason none could be read.
struct ExamListFeed {
  QList<SchoolExam> exams;
  std::optional<QString> error;
};

// One delivery of an exam's marks in the database's order, or the reason none could be read.
struct ExamMarksFeed {
  QList<ExamMark> marks;
  std::optional<QString> error;
};

// A school's exams and their marks below schools/{schoolId}/exams, and the exam files in storage. Ids
// must each be one path segment, else the call fails before anything is read or written. Database and
// storage errors reach the caller; a refusal of the storage policy raises StorageUploadDenied with the
// policy's message ("Upload blocked" when it gives none), and nothing is written to the documents after a
// failed upload.
class ExamFirestoreService {
 public:
  ExamFirestoreService(cloud::Firestore& db, FirebaseStorageService& storage)
      : m_db(db), m_storage(storage) {}

  // A new document with a generated id under the exam's school, "createdAt" and "updatedAt" as server
  // time; the record's own id is ignored. Gives the new id. An exam without a title (trimmed) is
  // refused with std::invalid_argument and nothing is written.
  QCoro::Task<QString> createExam(SchoolExam exam);
  // Every exam of the school by examDate, latest first, delivered whole at every change. A document
  // that cannot be read makes the delivery an error.
  kit::BroadcastStream<ExamListFeed> watchExams(const QString& schoolId) const;
  kit::BroadcastStream<ExamMarksFeed> watchMarks(const QString& schoolId, const QString& examId) const;
  // Merges the mark and "updatedAt" into marks/{studentId}; a stored answer sheet stays.
  QCoro::Task<> saveMark(QString schoolId, QString examId, ExamMark mark);
  // Stores the file in the exam's "question_papers" folder and sets the exam's "questionPaperUrl";
  // gives the download address.
  QCoro::Task<QString> uploadQuestionPaper(QByteArray bytes, QString examId, QString fileName,
                                           QString schoolId);
  // Stores the file in the exam's "answer_sheets" folder as {studentId}_{fileName} and merges its
  // address into the student's mark (made when there is none); gives the download address.
  QCoro::Task<QString> uploadAnswerSheet(QByteArray bytes, QString examId, QString fileName, QString schoolId,
                                         QString studentId);

  // The message a refused upload shows: the policy's own, or "Upload blocked".
  static QString refusalText(const QString& policyMessage);

 private:
  QString _examsPath(const QString& schoolId) const;
  QString _marksPath(const QString& schoolId, const QString& examId) const;
  QCoro::Task<QString> _upload(QByteArray bytes, QString examId, QString fileName, QString folder,
                               QString schoolId);

  cloud::Firestore& m_db;
  FirebaseStorageService& m_storage;
};

extern const kit::Provider<ExamFirestoreService> examFirestoreServiceProvider;
