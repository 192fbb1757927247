/*
 * Holds the process-wide state of the data layer, namely the pointer to the current data context
 * and two flags, and offers small helpers for text, values, rounding and copying fields. The
 * context is only stored here and not owned, so whoever set it has to set another one or null
 * before it goes. Functions that ask the context for something answer false or null while none is
 * set.
 */
#include "core/data/uDataLayerCommon.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"

#include <QCursor>
#include <QGuiApplication>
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

QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

TDnDataContext* Context()
{
    return gDnDataContext;
}

bool InterbaseConfiguration()
{
    return gDnDataContext && gDnDataContext->DatabaseKind() == QLatin1String("INTERBASE");
}

void BeginBusy()
{
    gDataLayerBusy = true;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // One override at a time: the timer takes it away once the run is over.
        if (!QGuiApplication::overrideCursor())
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

// Calls do not nest: the flag is a plain bool, so the first EndBusy also ends an outer run that is
// still going on.
void EndBusy()
{
    gDataLayerBusy = false;
    if (auto* timer = TDnTimer::Instance())
        timer->start();
}

bool Busy()
{
    return gDataLayerBusy;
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
    // A cds::Error from the lookup gives the same null value as a missing catalogue, so callers
    // cannot tell the two apart.
    try {
        return cat->ctClientDataSet1->Lookup(keyColumn, {key}, column);
    } catch (const cds::Error&) {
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

QString ValueText(const cds::Value& value)
{
    if (value.kind() == cds::Value::Kind::DateTime && value.toDateTime().time() == QTime(0, 0))
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString();
}

double RoundToFactor(double value, double factor)
{
    // A tiny push away from zero keeps halves that binary fractions store just below .5.
    const double scaled = value * factor;
    // With factor 100 the value 1.005 scales to about 100.49999999999999; the push lifts it past
    // 100.5 and the result is 1.01. For -1.005 the push goes the other way and gives -1.01. The
    // factor must not be 0, as it divides the result.
    const double push = scaled >= 0 ? 1e-9 : -1e-9;
    return std::round(scaled + push) / factor;
}

} // namespace DataLayer
