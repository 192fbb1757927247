/*
 * Keeps the data layer's shared state in file-level variables, next to small helpers for its data
 * sets. SetDnDataContext stores the context pointer; the configuration check and the catalogue
 * functions read it and answer false, null or an empty value while it is not set. BeginBusy and
 * EndBusy bracket an operation, but the wait cursor outlives the pair until RestoreDefaultCursor
 * takes it off. The text, value and field-copying helpers depend only on their arguments.
 */
#include "core/data/uDataLayerCommon.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

static TDnDataContext* gDnDataContext = nullptr;

TDnDataContext* DnDataContext()
{
    return gDnDataContext;
}

void SetDnDataContext(TDnDataContext* context)
{
    gDnDataContext = context;
}

namespace DataLayer {

static bool gDataLayerBusy = false;
static bool gDataLayerReindexShown = false;
static bool gDataLayerCursorShown = false;

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

QString DefaultValueText(const QString& defValue)
{
    const QString text = defValue.trimmed();
    // A lone quote both starts and ends with a quote, so the length test keeps it as plain text.
    // With both quotes present, 'it''s' becomes it's, while 12.5 is returned as written.
    if (text.size() < 2 || !text.startsWith(QLatin1Char('\'')) || !text.endsWith(QLatin1Char('\'')))
        return text;
    if (text.size() == 2)
        return QString();
    return text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
}

TDnDataContext* Context()
{
    return gDnDataContext;
}

bool InterbaseConfiguration()
{
    return gDnDataContext && gDnDataContext->DatabaseKind() == QLatin1String("INTERBASE");
}

int AnalyticLevels(const TDnDataContext* context)
{
    constexpr int levels = 5;
    if (!context)
        return levels;
    bool ok = false;
    // An option of 7 gives 5, -2 gives 0 and 3 stays 3; an empty text or 2.5 does not convert and
    // gives 5.
    const int option = context->GeneralOption(QStringLiteral("_MAXLEVEL_")).trimmed().toInt(&ok);
    // The column cannot hold "not set": a stored 0 is what a configuration whose option was never
    // set holds (every one built before the seed rows gave it), so it reads as not set.
    return ok && option != 0 ? std::clamp(option, 0, levels) : levels;
}

void BeginBusy()
{
    gDataLayerBusy = true;
    // Without a GUI application there is no cursor to set, so only the busy flag changes.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // One wait cursor for a run of operations: the timer takes it away once the run is over.
        if (!gDataLayerCursorShown) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            gDataLayerCursorShown = true;
        }
    }
}

void EndBusy()
{
    gDataLayerBusy = false;
    // The cursor is left on here, so operations that follow closely share it; the busy flag is
    // already down when the timer starts.
    if (auto* timer = TDnTimer::Instance())
        timer->start();
}

bool Busy()
{
    return gDataLayerBusy;
}

void RestoreDefaultCursor()
{
    // Qt keeps override cursors on a stack. The flag lets this remove one only after BeginBusy has
    // pushed one, so cursors set elsewhere stay balanced.
    if (gDataLayerCursorShown && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    gDataLayerCursorShown = false;
}

bool ReindexMessageShown()
{
    return gDataLayerReindexShown;
}

void SetReindexMessageShown(bool shown)
{
    gDataLayerReindexShown = shown;
}

TDnDataSet* Catalogue()
{
    return gDnDataContext ? gDnDataContext->CachedDataSet(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"))
                          : nullptr;
}

cds::Value CatalogueValue(const QString& keyColumn, const cds::Value& key, const QString& column)
{
    TDnDataSet* cat = Catalogue();
    if (!cat || !cat->ctClientDataSet1 || !cat->ctClientDataSet1->Active())
        return {};
    try {
        return cat->ctClientDataSet1->Lookup(keyColumn, {key}, column);
    } catch (const cds::Error&) {
        // A failed lookup reads the same as a key that is not found.
        return {};
    }
}

bool IsReferenceKind(const QString& tableKey)
{
    return tableKey.startsWith(QStringLiteral("СПРАВОЧНИК.")) || tableKey.startsWith(QStringLiteral("ПЕРЕЧИСЛЕНИЕ."))
           || tableKey.startsWith(QStringLiteral("СУБКОНТО.")) || tableKey.startsWith(QStringLiteral("СТРУКТУРА."));
}

void CopyDataFields(const cds::ClientDataSet* from, cds::ClientDataSet* to,
                    const std::function<bool(const QString&)>& accept, bool onlyChanged)
{
    for (int i = 0; i < from->FieldCount(); ++i) {
        const cds::Field* source = from->Fields(i);
        // Only stored fields take part, on both sides; calculated and lookup fields get their
        // values elsewhere.
        if (source->Kind() != cds::FieldKind::Data)
            continue;
        const QString name = source->FieldName().toUpper();
        cds::Field* target = to->FindField(name);
        if (!target || target->Kind() != cds::FieldKind::Data || !accept(name))
            continue;
        if (!onlyChanged || target->AsValue() != source->AsValue())
            target->SetValue(source->AsValue());
    }
}

QString ExistingFileName(const QString& path)
{
    const QFileInfo info(path);
    // The exact name wins; the folder is listed only when that name does not exist.
    if (info.exists())
        return path;
    const QDir dir = info.dir();
    const QStringList names = dir.entryList(QDir::Files);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return path;
}

QString ValueText(const cds::Value& value)
{
    if (value.kind() == cds::Value::Kind::DateTime)
        return FormatDateTimeText(value.toDateTime());
    return value.toString();
}

} // namespace DataLayer
