/*
 * Converts item positions to whole percents and passes the text to the data context's status line,
 * if there is a context.
 */
#include "engine/interchange/uFillProgress.h"

#include "core/data/uDataContext.h"

namespace Interchange {

namespace {

int PercentOf(qsizetype position, qsizetype count)
{
    // Division drops the remainder, so 1 of 3 gives 33; a position past the count is held at 100,
    // and a zero count gives 0.
    return count > 0 ? int(qMin(position, count) * 100 / count) : 0;
}

void Show(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

}  // namespace

TFillProgress::TFillProgress(const QString& caption, qsizetype count) : FCaption(caption), FCount(count) {}

void TFillProgress::Step(qsizetype position)
{
    const int percent = PercentOf(position, FCount);
    if (percent == FShown)
        return;
    FShown = percent;
    Show(Text(FCaption, position, FCount));
}

QString TFillProgress::Text(const QString& caption, qsizetype position, qsizetype count)
{
    return caption + QString::number(PercentOf(position, count)) + QLatin1Char('%');
}

void TFillProgress::Clear()
{
    Show(QString());
}

}  // namespace Interchange
