#pragma once

#include "features/ai_teaching/domain/teaching_day_log.h"
#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QString>

// "What we learnt today" at the end of an AI-taught lesson: the pack's overview and learning outcomes,
// with today's class quiz score and the class stars from the teaching day log, read when it opens.
namespace chapter_summary {

inline constexpr QSize kMaxSize{680, 620};

// The score line of the day log's figures.
BiText scoreText(const TeachingDayLog::Today& today);

// Reads the pack's summary file and opens the dialog over `context`'s window without blocking; null
// when there is no context to show it over.
AppDialog* open(QWidget* context, const QString& chapterTitle, const QString& packFolder);

}  // namespace chapter_summary

// Shows the summary and completes when it is closed (at once when `context` is gone).
QCoro::Task<> showChapterSummary(QWidget* context, QString chapterTitle, QString packFolder);
