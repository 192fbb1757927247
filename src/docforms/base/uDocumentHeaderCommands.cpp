#include "docforms/base/uDocumentHeaderCommands.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <tuple>

namespace uDocumentHeaderCommands {

QString Flag(TDnDataSet* set, const char* key)
{
    return set ? set->GetFieldValue(QString::fromLatin1(key)).toString().trimmed() : QString();
}

}  // namespace uDocumentHeaderCommands

using namespace uDocumentHeaderCommands;

QString DocumentHeaderCaption(TDocument* document)
{
    const QString number = DataLayer::ValueText(document->JournalValue(QStringLiteral("_DOCNUM_")));
    const QDate date = document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    const bool dated = date.isValid() && !IsZeroDate(date);
    return QStringLiteral("Документ: ") + document->KindTitle + QStringLiteral(" [ N ") + number + QStringLiteral(" от ") +
           (dated ? FormatShortDate(date) : QStringLiteral("  .  .  ")) + QStringLiteral(" ]");
}

QString DocumentDescriptionKey(TDocument* document, bool inJournal)
{
    TDnDataSet* target = !document ? nullptr : inJournal ? document->JournalRecord : document->Header;
    if (!target)
        return QString();
    const bool manualHeader = !inJournal && document->Kind == QStringLiteral("ПРОВОДКА");
    for (const char* column : {manualHeader ? "DESCR_" : "DOCDESCR_", "DESCR_"})
        if (target->ctClientDataSet1->FindField(QString::fromLatin1(column)))
            return QLatin1Char('_') + QString::fromLatin1(column);
    return QString();
}

std::function<void(TDocument*)>& TDocumentHeaderCommands::PrintHook()
{
    static std::function<void(TDocument*)> hook = [](TDocument* document) { document->PrintDocument(); };
    return hook;
}

std::function<QString(const QString&, const QString&)>& TDocumentHeaderCommands::ChooseHook()
{
    static std::function<QString(const QString&, const QString&)> hook = [](const QString& tableKey, const QString& windowName) {
        TReference book(nullptr, tableKey, windowName);
        if (!book.IsReady() || !book.Execute(true) || book.SelectedId <= 0 ||
            !book.MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(book.SelectedId)))
            return QString();
        return book.MainDataSet->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    };
    return hook;
}

TDocumentHeaderCommands::TDocumentHeaderCommands(TCustomDocumentForm* form) : QObject(form), Form(form)
{
    setObjectName(QStringLiteral("HeaderCommands"));
    cmdCustomPrintDocument =
        form->AddWindowAction(form->ActionList1, "cmdCustomPrintDocument", QStringLiteral("Печать"), QStringLiteral("F5"), "PRINTER");
    cmdCustomPrintBuhSpravka = form->AddWindowAction(form->ActionList1, "cmdCustomPrintBuhSpravka",
                                                     QStringLiteral("Бухгалтерская справка"), QString(), nullptr);
    cmdCustomEntries =
        form->AddWindowAction(form->ActionList1, "cmdCustomEntries", QStringLiteral("Проводки документа"), QStringLiteral("F6"), nullptr);
    connect(cmdCustomPrintDocument, &QAction::triggered, this, &TDocumentHeaderCommands::cmdCustomPrintDocumentExecute);
    connect(cmdCustomPrintBuhSpravka, &QAction::triggered, this, &TDocumentHeaderCommands::cmdCustomPrintBuhSpravkaExecute);
    connect(cmdCustomEntries, &QAction::triggered, this, &TDocumentHeaderCommands::cmdCustomEntriesExecute);
    for (auto [edit, button, name, inJournal] :
         {std::tuple{form->ctDBEditDocDescr, &ctSpeedButtonDocDescr, "ctSpeedButtonDocDescr", false},
          std::tuple{form->ctDBEditDocDescrInJournal, &ctSpeedButtonDocDescrInJournal, "ctSpeedButtonDocDescrInJournal", true}}) {
        if (!edit)
            continue;
        *button = new QToolButton(edit->parentWidget());
        (*button)->setObjectName(QString::fromLatin1(name));
        (*button)->setText(QStringLiteral("..."));
        // Beside its edit when the edit stands in a line of its own.
        if (auto* line = qobject_cast<QHBoxLayout*>(edit->parentWidget()->layout()))
            line->addWidget(*button);
        const bool target = inJournal;
        connect(*button, &QToolButton::clicked, this, [this, target] { ctSpeedButtonDocDescrClick(target); });
        edit->installEventFilter(this);
    }
    for (QWidget* w : {static_cast<QWidget*>(form->ctDBEditDocNum), static_cast<QWidget*>(form->ctDBEditDocDate)})
        if (w)
            w->installEventFilter(this);
    if (form->ctRefChoiceFrameURL && form->ctRefChoiceFrameURL->ctDBEdit)
        AttachLegalEntityExit(form->ctRefChoiceFrameURL->ctDBEdit);
    if (form->Document)
        LastLegalEntityId = RefIdOf(form->Document->JournalValue(QStringLiteral("_IDURL_")));
}

bool TDocumentHeaderCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (Form->IsDestroying())
            return false;
        if (watched == Form->ctDBEditDocNum || watched == Form->ctDBEditDocDate)
            ctDBEditDocNumExit();
        else if (watched && FLegalEntityExits.contains(static_cast<QWidget*>(watched)))
            ctRefChoiceFrameURLExit();
    } else if (event->type() == QEvent::KeyPress && watched &&
               (watched == Form->ctDBEditDocDescrInJournal || watched == Form->ctDBEditDocDescr)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier) {
            ctSpeedButtonDocDescrClick(watched == Form->ctDBEditDocDescrInJournal);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TDocumentHeaderCommands::cmdCustomPrintDocumentExecute()
{
    TDocument* document = Form->Document;
    if (!document)
        return;
    // Pending typing is committed first; a text that does not read keeps the focus and prints nothing.
    if (!Form->CommitEdits())
        return;
    const bool unsaved = (document->Header && document->Header->HasChanges()) ||
                         (document->JournalRecord && document->JournalRecord->HasChanges());
    if (unsaved) {
        if (ShowMessageBox(QStringLiteral("Возможна печать только сохраненного документа.\rСохранить изменения?"),
                           Form->windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        Form->cmdWriteExecute();
    }
    if (PrintHook())
        PrintHook()(document);
}

void TDocumentHeaderCommands::cmdCustomPrintBuhSpravkaExecute()
{
    TDocument* document = Form->Document;
    if (!document)
        return;
    if (Flag(document->JournalRecord, "_ISPOST_") != QLatin1String("1")) {
        ShowMessageBox(QStringLiteral("Печать справки возможна только по проведенному документу"), Form->windowTitle(), MB_ICONERROR);
        return;
    }
    document->PrintEntriesCertificate();
}

void TDocumentHeaderCommands::cmdCustomEntriesExecute()
{
    TDocument* document = Form->Document;
    if (!document)
        return;
    const int id = RefIdOf(document->JournalValue(QStringLiteral("_ID_")));
    const QString name = MakeWindowName(Form->objectName(), QStringLiteral("JURENTRIES"), QString::number(id));
    if (IsMDIChildOpen(name)) {
        ActivateOpenWindow(QString(), QString(), QString(), QString(), name);
        return;
    }
    auto* journal = new TJournalEntries(nullptr, id, true, false);
    journal->WindowName = name;
    journal->setProperty("Kind", QStringLiteral("JURENTRIES_DOCUMENT"));
    if (!journal->Loaded || !journal->ShowForm())
        delete journal;
}

void TDocumentHeaderCommands::ctDBEditDocNumExit()
{
    if (Form->Document && qstrcmp(Form->Document->metaObject()->className(), "TDocument") == 0)
        Form->setWindowTitle(DocumentHeaderCaption(Form->Document));
}

void TDocumentHeaderCommands::ctSpeedButtonDocDescrClick(bool inJournal)
{
    TDocument* document = Form->Document;
    if (!document || Form->HeaderReadOnly())
        return;
    TDnDataSet* target = inJournal ? document->JournalRecord : document->Header;
    if (!target)
        return;
    const QString key = DocumentDescriptionKey(document, inJournal);
    if (key.isEmpty())
        return;
    const QString window = MakeWindowName(QStringLiteral("REFCHOICE"),
                                          QString::number(CatalogueIdOfKey(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.КОММЕНТАРИИ"))));
    if (IsMDIChildOpen(window))
        return;
    const QString text = ChooseHook() ? ChooseHook()(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.КОММЕНТАРИИ"), window) : QString();
    if (text.isEmpty())
        return;
    Form->CommitEdits();
    target->Edit();
    const QString old = target->GetFieldValue(key).toString().trimmed();
    target->SetFieldValue(key, cds::Value(old.isEmpty() ? text : old + QLatin1Char(' ') + text));
    target->Post();
    Form->ShowValues();
    if (QLineEdit* edit = inJournal ? Form->ctDBEditDocDescrInJournal : Form->ctDBEditDocDescr)
        edit->setCursorPosition(int(edit->text().size()));
}

void TDocumentHeaderCommands::AttachLegalEntityExit(QWidget* edit)
{
    if (!edit || FLegalEntityExits.contains(edit))
        return;
    FLegalEntityExits << edit;
    edit->installEventFilter(this);
}

void TDocumentHeaderCommands::UseJournalRecord(TDnDataSet* journal, bool readOnly)
{
    FJournal = journal;
    FJournalReadOnly = readOnly;
    if (journal)
        LastLegalEntityId = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
}

void TDocumentHeaderCommands::ctRefChoiceFrameURLExit()
{
    TDocument* document = Form->Document;
    TDnDataSet* journal = FJournal ? FJournal.data() : document ? document->JournalRecord : nullptr;
    const bool readOnly = FJournal ? FJournalReadOnly : Form->HeaderReadOnly();
    if (!journal || readOnly)
        return;
    const int entity = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    const bool changed = entity != LastLegalEntityId;
    if (journal->GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed().isEmpty() || changed) {
        const QString number = document ? ProposeDocNumber(document)
                                        : ProposeDocNumber(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCODE_"))), entity);
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(number));
        journal->PadFieldValue(QStringLiteral("_DOCNUM_"));
        journal->Post();
        Form->ShowValues();
    }
    if (changed && document && document->Header && document->Header->ctClientDataSet1->FindField(u"IDLS_")) {
        if (auto* frame = Form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameLS"))) {
            const int account = RefIdOf(journal->LookupReferenceValue(QStringLiteral("_IDURL_"), QStringLiteral("_IDDEFLS_")));
            document->Header->Edit();
            document->Header->SetFieldValue(QStringLiteral("_IDLS_"), cds::Value(account));
            document->Header->Post();
            frame->SyncToID(account);
            Form->SyncAnalyticsWithField(QStringLiteral("_IDLS_"), false);
        }
    }
    // Rows typed for the former legal entity may not fit the new one; Cancel keeps them and the entity.
    if (changed && document)
        Form->AskClearTableParts(false);
    LastLegalEntityId = entity;
    emit LegalEntityLeft();
}
