/*
 * Builds a journal object from its key and runs its list window. The constructor ends in
 * DataModuleCreate, which looks the key up among the journals, takes the caption and ConnectId
 * from the row it finds and opens MainDataSet with that id. ShowForm builds on this result: it
 * refuses when Loaded is false, applies the user's rights and has the registered window factory
 * create the window. In choice mode it then stays in a local event loop until that window is
 * destroyed.
 */
#include "engine/documents/uJournalDoc.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uWindowNames.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QCoreApplication>
#include <QThread>

namespace uJournalDoc {

// The factory is a local static, so it exists from the first call on, whichever unit registers its
// window first. It is empty until SetWindowFactory fills it.
TJournalDoc::TWindowFactory& WindowFactory()
{
    static TJournalDoc::TWindowFactory factory;
    return factory;
}

}  // namespace uJournalDoc

using namespace uJournalDoc;

TJournalDoc::TJournalDoc(QObject* owner, const QString& journalKey, bool gridLookups, bool allLookups)
    : TCustomAggregate(owner)
{
    // A key of blanks only becomes empty here and therefore means the general journal.
    JournalKey = journalKey.trimmed();
    GridLookups = gridLookups;
    AllLookups = allLookups;
    ConnectId = -1;
    Loaded = false;
    WindowName = QStringLiteral("JURDOC_0");
    TableKey = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");
    ObjectKey = JournalKey;
    // Must stay last: it reads the key, the table key, ConnectId and the lookup flags set above.
    DataModuleCreate();
}

TJournalDoc::~TJournalDoc()
{
    delete PrintValues;
    PrintValues = nullptr;
    delete MainDataSet;
    MainDataSet = nullptr;
}

QString TJournalDoc::PeriodSuffix(const QDate& start, const QDate& end)
{
    QString suffix;
    // A user who never set the period has the zero date in both options: no bound, as the selection
    // reads them.
    if (!IsZeroDate(start))
        suffix = QStringLiteral("с ") + start.toString(QStringLiteral("dd.MM.yyyy"));
    if (!IsZeroDate(end))
        suffix += QStringLiteral(" по ") + end.toString(QStringLiteral("dd.MM.yyyy"));
    // With an end date only, the text begins with the blank of " по "; trimming gives "<по
    // 31.12.2009>".
    suffix = suffix.trimmed();
    return suffix.isEmpty() ? QString() : QLatin1Char('<') + suffix + QLatin1Char('>');
}

QString TJournalDoc::RightsKey() const
{
    return JournalKey.isEmpty() ? QStringLiteral("ЖУРНАЛ.ОБЩИЙ") : JournalKey;
}

void TJournalDoc::DataModuleCreate()
{
    TDnDataContext* ctx = DnDataContext();
    QDate start, end;
    if (ctx) {
        start = ctx->UserOptionDate(QStringLiteral("_BDATEJUR_"));
        end = ctx->UserOptionDate(QStringLiteral("_EDATEJUR_"));
    }
    if (JournalKey.isEmpty()) {
        Caption = QStringLiteral("Общий журнал документов");
    } else {
        TDnDataSet journals(nullptr, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"));
        // A key that is not found leaves 0 and an empty caption. It must not stay -1, which stands
        // for the general journal.
        ConnectId = 0;
        Caption.clear();
        // The order matters: the condition is added only to a ready set, and the count is taken
        // only after the condition narrows it.
        if (journals.IsReady
            && journals.AddFieldCondition(QStringLiteral("_KIND_"), cds::Value(JournalKey), QStringLiteral("="),
                                          QStringLiteral("and"), true)
            && journals.RecordCount() > 0) {
            ConnectId = RefIdOf(journals.GetFieldValue(QStringLiteral("_ID_")));
            Caption = journals.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
        }
    }
    Caption += PeriodSuffix(start, end);
    if (ConnectId != -1)
        WindowName = MakeWindowName(QStringLiteral("JURDOC"), QString::number(ConnectId));
    // Comes after the lookup because the set receives the final ConnectId when it is constructed.
    MainDataSet = new TDnDataSet(this, TableKey, ConnectId, GridLookups, AllLookups);
    Loaded = MainDataSet->IsReady;
    Account = new TAccount(this);
}

void TJournalDoc::Register()
{
    TObjectKind kind;
    kind.Create = [](const TOpenRequest& r) -> QObject* { return new TJournalDoc(r.Owner, r.Key, true, false); };
    kind.Show = [](QObject* o, const TOpenRequest&) {
        auto* journal = qobject_cast<TJournalDoc*>(o);
        return journal && journal->ShowForm(false, -1, QString());
    };
    RegisterObjectKind(QStringLiteral("TJournalDoc"), kind);
}

void TJournalDoc::SetWindowFactory(TWindowFactory factory)
{
    WindowFactory() = std::move(factory);
}

bool TJournalDoc::ShowForm(bool choiceMode, int positionId, const QString& extraCaption)
{
    if (!Loaded)
        return false;
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), WindowName).isEmpty())
        return false;
    TReferenceServices* services = ReferenceServices();
    if (services) {
        if (!services->CheckReadRight(RightsKey()))
            return false;
        // Without the write right the journal still opens, but its set is made read-only before
        // the window is built on it.
        if (!services->HasWriteRight(RightsKey()))
            MainDataSet->ctClientDataSet1->SetReadOnly(true);
    }
    ChoiceMode = choiceMode;
    PositionId = positionId;
    QString caption = Caption + extraCaption;
    if (choiceMode)
        caption += QStringLiteral(" [выберите элемент]");
    // Calling an empty std::function throws, so a window that is not registered is reported here
    // instead.
    if (!WindowFactory()) {
        ShowObjectNotAvailable(JournalKey.isEmpty() ? QStringLiteral("Журнал документов") : Caption);
        return false;
    }
    // QPointer becomes null when the window is destroyed; the choice loop below ends on exactly
    // that.
    QPointer<QObject> window = WindowFactory()(*this, caption);
    if (!window)
        return false;
    if (!choiceMode)
        return true;
    // Only the newest of nested choice windows may choose.
    const QString choiceName = window->objectName();
    if (services)
        services->SelectionWindows.append(choiceName);
    // The choice waits here until the window is gone; other windows keep working meanwhile.
    while (window) {
        // The pause keeps the wait from using a whole processor; once a choice is made it is
        // skipped, so the window closes without delay.
        if (!Chosen)
            QThread::msleep(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents does not deliver deferred deletions by itself. Without this call a window
        // closed through deleteLater could stay alive and the loop would not end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window no longer exists at this point, so the name saved before the loop is used.
    if (services)
        services->SelectionWindows.removeAll(choiceName);
    Chosen = false;
    return HasCurrentItem();
}

QStringList TJournalDoc::PrintValueNames(const QString& printFormKey)
{
    if (printFormKey == QStringLiteral("JURDOC10"))
        return {QStringLiteral("СуммаИтого"), QStringLiteral("Номер_пп"), QStringLiteral("Примечание"),
                QStringLiteral("Сумма"), QStringLiteral("Информация"), QStringLiteral("Период")};
    if (printFormKey == QStringLiteral("JURDOC11"))
        return {QStringLiteral("Сотрудник"), QStringLiteral("Контрагент"), QStringLiteral("Дата"),
                QStringLiteral("Номер"), QStringLiteral("Оплата"), QStringLiteral("Акт"), QStringLiteral("Сектор")};
    return {};
}

void TJournalDoc::DefinePrintValues(const QString& printFormKey)
{
    // The table keeps the list of the first declaration; it always holds "ДокИсполнитель" too.
    if (PrintValues)
        return;
    CreatePrintValues(PrintValueNames(printFormKey));
}
