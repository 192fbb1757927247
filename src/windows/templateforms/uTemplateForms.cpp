/*
 * Registers a group of reference element forms with the factory and reads single stored rows by
 * id. Each registration first runs the form class's Describe(), then stores a creator that builds
 * the form and hands it its caller. StoredRow opens its own data set for each call, so it shares
 * no state with the forms.
 */
#include "windows/templateforms/uTemplateForms.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uElementForms.h"
#include "windows/references/uRefElementFactory.h"
#include "windows/templateforms/uR0012RefForm.h"
#include "windows/templateforms/uR0015RefForm.h"
#include "windows/templateforms/uR0020RefForm.h"
#include "windows/templateforms/uR0021RefForm.h"
#include "windows/templateforms/uR0022RefForm.h"
#include "windows/templateforms/uR0031RefForm.h"

namespace {

template <class TForm>
void RegisterForm(const char* kind, const char* formClass)
{
    TForm::Describe();
    const QString k = QString::fromLatin1(kind), c = QString::fromLatin1(formClass);
    // The strings are captured by value because the creator runs long after this call has
    // returned.
    TRefElementFactory::Register(k, [k, c](QObject* book, const QString& caption, int image, QObject* source) -> QWidget* {
        auto* form = new TForm(c, k, book, caption, image);
        form->SetCaller(source);
        return form;
    });
}

}  // namespace

void RegisterTemplateForms()
{
    RegisterForm<TR0012RefForm>("etR0012RefForm", "TR0012RefForm");
    RegisterForm<TR0015RefForm>("etR0015RefForm", "TR0015RefForm");
    RegisterForm<TR0020RefForm>("etR0020RefForm", "TR0020RefForm");
    RegisterForm<TR0021RefForm>("etR0021RefForm", "TR0021RefForm");
    RegisterForm<TR0022RefForm>("etR0022RefForm", "TR0022RefForm");
    RegisterForm<TR0031RefForm>("etR0031RefForm", "TR0031RefForm");
}

// An id of 0 or below, a set that is not ready, a refused condition or no match gives an empty
// hash; a found row gives one entry per key.
QHash<QString, cds::Value> StoredRow(const QString& tableKey, int id, const QStringList& keys)
{
    QHash<QString, cds::Value> row;
    if (id <= 0)
        return row;
    TDnDataSet set(nullptr, tableKey, -1);
    if (!set.IsReady || !set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)), QStringLiteral("="), QStringLiteral("and"), true)
        || set.RecordCount() == 0)
        return row;
    set.First();
    for (const QString& key : keys)
        row.insert(key, RecordValue(&set, key));
    return row;
}
