// The console's answers about options, catalogue ids, help topics, print templates and the open
// accounting period, and its status line and message list.
#include "shell/console/uAppConsole.h"
#include "core/references/uRefValues.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"

#include <QCoreApplication>

namespace uAppConsoleOptions {


// The id column of the row found by key in a cached set; 0 when there is none.
int LocateId(TDnDataSet* set, const QString& key, const QString& value, const QString& resultKey)
{
    // The null test has to come first, since DataSetByName's result is passed in unchecked. A
    // missing or closed set gives 0, the same answer as a key that isn't found, so callers can't
    // tell the two apart.
    if (!set || !set->ctClientDataSet1->Active())
        return 0;
    // The search ignores letter case. It also leaves the set on the found row, which the next read
    // depends on, and the former position is not put back.
    if (!set->LocateRecord(key, cds::Value(value), true, cds::LocateCaseInsensitive))
        return 0;
    return RefIdOf(set->GetFieldValue(resultKey));
}

} // namespace uAppConsoleOptions

// Reads the current row of the options set without searching for one. A missing or closed set
// gives an empty value.
cds::Value TAppConsole::OptionByKey(const QString& key) const
{
    TDnDataSet* options = DataSetByName(QStringLiteral("OptionsDataSet"));
    if (!options || !options->ctClientDataSet1->Active())
        return {};
    return options->GetFieldValue(key);
}

cds::Value TAppConsole::UserOptionByKey(const QString& key) const
{
    if (!UserDataSet || !UserDataSet->ctClientDataSet1->Active())
        return {};
    return UserDataSet->GetFieldValue(key);
}

// Looks the entity up by id and then reads the asked field from its row. Unlike the two option
// readers above, it answers the number 0, not an empty value, when the set is missing, closed or
// empty or the id is not found.
cds::Value TAppConsole::LegalEntityOptionByKey(int legalEntityId, const QString& key) const
{
    TDnDataSet* entities = DataSetByName(QStringLiteral("URLDataSet"));
    if (!entities || !entities->ctClientDataSet1->Active() || entities->ctClientDataSet1->IsEmpty())
        return cds::Value(0);
    // The search runs only when the set isn't already on the wanted entity, so repeated reads for
    // one entity cost no lookup. After a search the set stays on the new row, which other users of
    // the same set will see.
    if (RefIdOf(entities->GetFieldValue(QStringLiteral("_ID_"))) != legalEntityId
        && !entities->LocateRecord(QStringLiteral("_ID_"), cds::Value(legalEntityId), true))
        return cds::Value(0);
    return entities->GetFieldValue(key);
}

int TAppConsole::ReferenceIdByKind(const QString& tableKey) const
{
    return uAppConsoleOptions::LocateId(DataSetByName(QStringLiteral("RefDataSet")), QStringLiteral("_KIND_"), tableKey,
                                        QStringLiteral("_ID_"));
}

int TAppConsole::HelpContextByKind(const QString& objectKey) const
{
    return uAppConsoleOptions::LocateId(DataSetByName(QStringLiteral("HelpContDataSet")), QStringLiteral("_KIND_"),
                                        objectKey, QStringLiteral("_HELPCONT_"));
}

// Supplies the console's own list dialog as the chooser and leaves the selection itself to
// ChoosePrintTemplateFromCatalogue.
void TAppConsole::ChoosePrintTemplate(int id, int operationId, const QString& kind, QString& printFormKey, QString& code)
{
    ChoosePrintTemplateFromCatalogue(id, operationId, kind, printFormKey, code,
                                     [this](const QStringList& lines, const QString& caption) {
                                         return ChooseValueFromList(lines, caption);
                                     });
}

// Narrows the template catalogue by kind, asks the user when several templates remain, and returns
// the result through code and printFormKey. For REP and JURENT printFormKey is also an input, the
// form to look for. It is overwritten only once a template is settled, so on every other way out
// it keeps the caller's value.
void ChoosePrintTemplateFromCatalogue(int id, int operationId, const QString& kind, QString& printFormKey,
                                      QString& code, const TChooseFromList& choose)
{
    code.clear();
    const QString k = kind.toUpper();
    QString ownerCondition;
    if (k == QLatin1String("DOC")) {
        std::unique_ptr<TDnDataSet> links(new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ"), -1));
        // Of the links only the template and the operation are read (every print reads them).
        links->FieldList = QStringLiteral("ID_,OWNER_,IDHOPER_");
        if (!links->IsReady
            || !links->AddFieldCondition(QStringLiteral("_IDDOC_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true))
            return;
        // Counted before the operation filter is set, so this message means that the document kind
        // has no links whatever. Links that exist but don't suit the operation end further down
        // without a message.
        if (links->RecordCount() == 0) {
            ShowMessageBox(QStringLiteral("Отсутствует шаблон документа"), QStringLiteral("Ошибка"), MB_ICONERROR);
            return;
        }
        QString filter = QStringLiteral("(IDHOPER_ = ") + QString::number(operationId) + QLatin1Char(')');
        // Links with operation 0 serve every operation. Operation 7 gives "(IDHOPER_ = 7) or
        // (IDHOPER_ = 0)", while operation 0 gives only "(IDHOPER_ = 0)".
        if (operationId != 0)
            filter += QStringLiteral(" or (IDHOPER_ = 0)");
        links->SetFilter(filter);
        QStringList terms;
        cds::ClientDataSet* set = links->ctClientDataSet1;
        // Each remaining link adds its owner's id as one term, so owners 3 and 5 become "(ID_ = 3)
        // or (ID_ = 5)" for the template query.
        for (set->First(); !set->Eof(); set->Next())
            terms << QStringLiteral("(ID_ = ")
                         + QString::number(RefIdOf(links->GetFieldValue(QStringLiteral("_OWNER_"))))
                         + QLatin1Char(')');
        // Without this return the owner condition would be empty and would no longer tie the
        // templates to the document.
        if (terms.isEmpty())
            return;
        ownerCondition = terms.join(QStringLiteral(" or "));
    }
    bool cancelled = false;
    // The block is a lambda called on the spot: its returns leave only the selection and still
    // reach the final check of code. The template set is also released before that message box
    // opens.
    [&] {
        std::unique_ptr<TDnDataSet> templates(new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"), -1));
        if (!templates->IsReady)
            return;
        // What the choice shows and gives back: the name, the code and the form's key.
        templates->FieldList = QStringLiteral("ID_,CODE_,DESCR_,KIND_");
        templates->AddCondition(QStringLiteral("DEL_='0'"));
        templates->AddCondition(QStringLiteral("ISTURNOFF_='0'"));
        if (k == QLatin1String("REF")) {
            // A preset for references: if the query fails or finds nothing, this code stays and
            // the caller gets it without an error message. It is cleared as soon as templates are
            // found.
            code = QStringLiteral("Set0000");
            templates->AddCondition(QStringLiteral("IDREF_=") + QString::number(id));
        } else if (k == QLatin1String("DOC")) {
            templates->AddCondition(ownerCondition);
            // The interchange reports linked to a kind are its reports (the journal's report menu and
            // the form's "Отчет"), not print forms of one document.
            templates->AddCondition(QStringLiteral("KIND_ not like 'ОТЧЕТ.ДИ_%'"));
        } else if (k == QLatin1String("REP") || k == QLatin1String("JURENT")) {
            templates->AddCondition(QStringLiteral("KIND_=") + SqlText::Quote(printFormKey));
        }
        if (!templates->Open() || templates->RecordCount() == 0)
            return;
        if (k == QLatin1String("REF"))
            code.clear();
        // The choice lists the templates in the order they were entered, whatever order the
        // storage returns them in.
        templates->SetIndexFields(QStringLiteral("_ID_"));
        templates->First();
        // A single template is taken without asking; the dialog appears only from two upwards.
        if (templates->RecordCount() > 1) {
            QStringList lines;
            cds::ClientDataSet* set = templates->ctClientDataSet1;
            for (set->First(); !set->Eof(); set->Next())
                lines << templates->GetFieldValue(QStringLiteral("_DESCR_")).toString() + QLatin1Char('=')
                             + templates->GetFieldValue(QStringLiteral("_CODE_")).toString();
            // Lines have the form name=code, and the answer is searched for in _CODE_, so the
            // chooser must return the code part alone. An empty answer, or no chooser at all,
            // counts as a cancel.
            const QString picked = choose ? choose(lines, QStringLiteral("Выберите шаблон")) : QString();
            if (picked.isEmpty()) {
                cancelled = true;
                return;
            }
            // A code that matches no row leaves code empty without marking a cancel, so the user
            // gets the missing-template message.
            if (!templates->LocateRecord(QStringLiteral("_CODE_"), cds::Value(picked), true)) {
                code.clear();
                return;
            }
        }
        code = templates->GetFieldValue(QStringLiteral("_CODE_")).toString();
        printFormKey = templates->GetFieldValue(QStringLiteral("_KIND_")).toString();
    }();
    // A cancel also ends with an empty code, and the flag keeps it from being reported as a
    // missing template.
    if (code.isEmpty() && !cancelled)
        ShowMessageBox(QStringLiteral("Шаблон отсутствует"), QStringLiteral("Ошибка"), MB_ICONERROR);
}

// Tests a date against the accounting period held in the options and returns whether it fits. The
// two message flags affect only what is shown, never the result.
bool TAppConsole::CheckDateInPeriod(bool showMessage, bool rangeMessage, const QDate& date, bool periodWording)
{
    const QDate begin = OptionByKey(QStringLiteral("_BDATEITOG_")).toDate();
    const QDate end = OptionByKey(QStringLiteral("_EDATEITOG_")).toDate();
    const bool beginSet = !IsZeroDate(begin);
    const bool endSet = !IsZeroDate(end);
    // Both bounds are inclusive, and an unset bound doesn't limit. With a begin of 1 January 2024
    // and no end, 1 January 2024 and any later date pass, while 31 December 2023 fails.
    const bool inside = (!beginSet || begin <= date) && (!endSet || end >= date);
    // rangeMessage shows the box even when the date is inside and showMessage is false. It also
    // takes precedence over periodWording in the choice of text.
    if ((!inside && showMessage) || rangeMessage) {
        QString text = rangeMessage   ? QStringLiteral("Диапазон дат должнен лежать в пределах ")
                       : periodWording ? QStringLiteral("Период должен лежать в пределах ")
                                       : QStringLiteral("Дата документа должна лежать в пределах ");
        text += QStringLiteral("диапазона бух.итогов!");
        QString period = FormatDateText(false, beginSet ? begin : DnZeroDate) + QStringLiteral(" - ")
                         + FormatDateText(false, endSet ? end : DnZeroDate);
        // Centring pads both sides and the trim then drops the right-hand spaces, so only the
        // leading indent remains. This is done only while the form has the standard button colour.
        if (FormColor().rgb() == StandardButtonFaceColor().rgb())
            period = TrimRightText(PadCenter(period, 86, QStringLiteral(" ")));
        ShowMessageBox(text + QLatin1Char('\r') + period, QStringLiteral("Контроль"), MB_ICONERROR);
    }
    // Pending events are handled before returning, with or without a message, so other handlers
    // may run inside this call.
    QCoreApplication::processEvents();
    return inside;
}

void TAppConsole::ShowStatusText(const QString& text)
{
    if (!StatusPanelHook)
        return;
    // Status text goes to panel 1 and hints to panel 0. Only the status text handles pending
    // events, which lets it appear during a long operation.
    StatusPanelHook(1, text);
    QCoreApplication::processEvents();
}

void TAppConsole::ShowHintText(const QString& text)
{
    if (StatusPanelHook)
        StatusPanelHook(0, text);
}

void TAppConsole::AddMonitorMessage(const QString& text)
{
    if (!MonitorHook)
        return;
    // Only exceptions derived from std::exception are absorbed; anything else still reaches the
    // caller.
    try {
        MonitorHook(text);
    } catch (const std::exception&) {
        // a failure of the list itself is not the caller's
    }
    QCoreApplication::processEvents();
}

void TAppConsole::ShowMonitor()
{
    if (ShowMonitorHook)
        ShowMonitorHook();
}
