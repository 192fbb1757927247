/*
 * Ties a spreadsheet template file to its owner, which is a document kind, a reference book or a
 * report. FTemplateCode holds the code whose file was found on disk, and the open, preview and
 * rename paths all start from it. The idle handler compares the controls with remembered ids,
 * rebuilds the print-form kinds when the document changes and drops a sample made for another
 * owner. Opening builds the sample through MakeSample and hands it to the editor, creating does so
 * only for a book, and preview reads rows of its own. A save passes through cmdWriteExecute, which
 * uses the names recorded by CanWrite to undo the file rename when the entry is not saved.
 */
#include "windows/templateforms/uR0012RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uJournalEntries.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/fill/uDNReport.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uColumnSetupForm.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "windows/templateforms/uTemplateForms.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include <memory>

using K = TCustomElementRefForm::TBindKind;

namespace {

// The owner names here are compared with the text of the type combo, so they must stay identical
// to the items given for TYPE_ in Describe.
const QString kDocument = QStringLiteral("Документ");
const QString kBook = QStringLiteral("Справочник");
const QString kReport = QStringLiteral("Отчет");
const QString kAttention = QStringLiteral("Внимание!");

// A new spreadsheet editor window ("B" + the next window serial) of a template file or of none.
TTableEditorForm* NewTableEditor(QObject* owner, const QString& file, const QString& caption, int imageIndex)
{
    TMDIFormParams params;
    params.Owner = owner;
    params.Caption = caption;
    params.ImageIndex = imageIndex;
    params.FileName = file;
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorForm");
    // The cast gives null both when the factory makes no window and when it makes one of another
    // class, so callers test the result before use.
    return qobject_cast<TTableEditorForm*>(MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params));
}

}  // namespace

// The order matters: controls and actions are fetched first, then the kinds and the template code
// are loaded, and only then does the idle handler run, since it uses all of them.
TR0012RefForm::TR0012RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    ctDBComboBoxType = Control<QComboBox>("ctDBComboBoxType");
    ctDBComboBoxTypeForm = Control<QComboBox>("ctDBComboBoxTypeForm");
    ctDBEditKind = Control<QLineEdit>("ctDBEditKind");
    ctRefChoiceFrameRef = Control<TRefChoiceFrame>("ctRefChoiceFrameRef");
    ctRefChoiceFrameDoc = Control<TRefChoiceFrame>("ctRefChoiceFrameDoc");
    ctPanelDoc = Control<QGroupBox>("ctPanelDoc");
    ctPanelREP = Control<QGroupBox>("ctPanelREP");
    // The print-form kind is chosen from the kinds of the document kind; the report key is typed.
    if (ctDBComboBoxTypeForm) {
        // KIND_ has two controls, this combo and ctDBEditKind. The combo leaves the generic
        // binding and writes the field itself. The activated signal comes only from a user's
        // choice, so RebuildFormKinds can clear and refill the list without writing to the record
        // through this handler.
        Unbind(ctDBComboBoxTypeForm);
        connect(ctDBComboBoxTypeForm, &QComboBox::activated, this, [this] {
            const QString chosen = ctDBComboBoxTypeForm->currentText();
            ChangeRecord([&chosen](TDnDataSet* set) {
                set->Edit();
                set->SetFieldValue(QStringLiteral("_KIND_"), cds::Value(chosen), true);
                set->Post();
            });
            MarkModified();
        });
    }

    auto* manager = findChild<QObject*>(QStringLiteral("ctActionManager"));
    cmdOpenShablon = AddWindowAction(manager, "cmdOpenShablon", QStringLiteral("Открыть шаблон"), QString(), "OPENDEF");
    CmdMakeShablon = AddWindowAction(manager, "CmdMakeShablon", QStringLiteral("Создать шаблон"), QString(), "");
    cmdPreview = AddWindowAction(manager, "cmdPreview", QStringLiteral("Просмотр"), QString(), "GOTOOBJ");
    connect(cmdOpenShablon, &QAction::triggered, this, [this] { cmdOpenShablonExecute(); });
    connect(CmdMakeShablon, &QAction::triggered, this, [this] { CmdMakeShablonExecute(); });
    connect(cmdPreview, &QAction::triggered, this, [this] { cmdPreviewExecute(); });
    if (ctActionToolBar) {
        ctActionToolBar->addAction(cmdOpenShablon);
        ctActionToolBar->addAction(cmdPreview);
        ctActionToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        ctActionToolBar->show();
    }
    if (ctBitBtnOK)
        if (auto* panel = qobject_cast<QBoxLayout*>(ctBitBtnOK->parentWidget()->layout())) {
            int at = 0;
            for (QAction* command : {cmdOpenShablon, CmdMakeShablon, cmdPreview}) {
                auto* button = new QPushButton(command->text(), ctBitBtnOK->parentWidget());
                // Dropping the first three letters of the action's name gives the button's name,
                // for example cmdPreview becomes ctBitBtnPreview.
                button->setObjectName(QStringLiteral("ctBitBtn") + command->objectName().mid(3));
                connect(button, &QPushButton::clicked, command, &QAction::trigger);
                // A plain push button does not follow an action's state, so the enabled flag is
                // copied at each change. The idle handler therefore only has to set the actions.
                connect(command, &QAction::changed, button, [button, command] { button->setEnabled(command->isEnabled()); });
                // Counting up from 0 puts the buttons before whatever the layout already holds, in
                // the order of the list above.
                panel->insertWidget(at++, button);
            }
        }
    if (ctPanelDoc)
        ctPanelDoc->setFlat(true);
    if (ctPanelREP)
        ctPanelREP->setFlat(true);

    RebuildFormKinds();
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    // The stored code is kept only if its file is on disk. Otherwise it is cleared below, which
    // keeps the open and preview commands disabled and lets CanWrite pass without a rename.
    FTemplateCode = set ? set->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() : QString();
    const QString file = TemplateFile(FTemplateCode);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        FTemplateCode.clear();
    // Loading the form may itself change the record, as RebuildFormKinds does when it clears a
    // kind. That is not a user's edit, so the flag is reset after the setup.
    FIsModified = false;
    // Sets panel visibility and command states at once, so the form does not first appear with all
    // of them in their default state.
    ApplicationEvents1Idle();
}

TR0012RefForm::~TR0012RefForm()
{
    FreeSample();
}

bool TR0012RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0012RefForm");
}

// KIND_ is listed twice because its meaning depends on the owner: a choice in the document panel,
// a typed key in the report panel. The idle handler shows only the panel that fits the owner type.
void TR0012RefForm::Describe()
{
    AddElementFormFields(QStringLiteral("TR0012RefForm"),
                         {{"TYPE_", K::Combo, "ctDBComboBoxType", "Тип владельца:", ";Документ;Справочник;Отчет"},
                          {"IDREF_", K::Ref, "ctRefChoiceFrameRef", "Справочник:", "СПРАВОЧНИК.СПРАВОЧНИКИ"},
                          {"IDDOC_", K::Ref, "ctRefChoiceFrameDoc", "Документ:", "СПРАВОЧНИК.ДОКУМЕНТЫ", "", "", "", "", "ctPanelDoc="},
                          {"KIND_", K::Combo, "ctDBComboBoxTypeForm", "Тип документа:", "", "", "", "", "", "ctPanelDoc="},
                          {"KIND_", K::Text, "ctDBEditKind", "Идентификатор:", "", "", "", "", "", "ctPanelREP="},
                          {"ISTURNOFF_", K::Check, "ctDBCheckBoxIsTurnOff", "Отключено"}});
}

// Each row pairs one or more document kinds with the print forms they share. For example,
// ПОСТУПЛЕНИЕ_ТОВАРОВ finds the row it shares with ПОСТУПЛЕНИЕ_МПЗ and gets ПРИХОДНЫЙ_ОРДЕР_МПЗ.
// The order inside a row is the order shown in the combo.
QStringList TR0012RefForm::PrintFormKinds(const QString& documentKind)
{
    static const QList<QPair<QStringList, QStringList>> table = {
        {{"ПРИНЯТИЕ_К_УЧЕТУ_ОС"}, {"АКТ_ПРИЕМА", "АКТ_ПРИЕМА_ГРУППОВОЙ"}},
        {{"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"}, {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ЗАЯВКА_КРС"}},
        {{"ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"}, {"ОС-2", "ТРЕБОВАНИЕ_НАКЛАДНАЯ", "ВЕДОМОСТЬ_ВЫДАЧИ"}},
        {{"РЕАЛИЗАЦИЯ_ОС"}, {"СФ_ВЫДАННЫЙ", "ТОРГ_12", "АКТ_ПЕРЕДАЧИ", "АКТ_ПЕРЕДАЧИ_ГРУППОВОЙ"}},
        {{"ПЕРЕОЦЕНКА_ОС"}, {"ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"}},
        {{"СПИСАНИЕ_ОС"}, {"АКТ_СПИСАНИЯ_ОС"}},
        {{"ПОСТУПЛЕНИЕ_МПЗ", "ПОСТУПЛЕНИЕ_ТОВАРОВ"}, {"ПРИХОДНЫЙ_ОРДЕР_МПЗ"}},
        {{"ВЫБЫТИЕ_МПЗ", "ВЫБЫТИЕ_ТОВАРОВ"},
         {"НАКЛАДНАЯ", "АКТ_СПИСАНИЯ", "АКТ_СПИСАНИЯ_ПО_СЕБЕСТОИМОСТИ", "ТРЕБОВАНИЕ_НАКЛАДНАЯ", "СФ_ВЫДАННЫЙ", "СЧЕТ_ВЫДАННЫЙ",
          "ТОРГ_12", "АКТ_ОБ_ОКАЗАНИИ_УСЛУГ", "АКТ_О_ПЕРЕДАЧЕ_ЛИЦЕНЗИИ", "ТТН"}},
        {{"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД"}, {"ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "ПКО_ШКОЛЫ"}},
        {{"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"}, {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РКО_ШКОЛЫ", "ВЕДОМОСТЬ_ПО_ПОДОТЧЕТНЫМ_ЛИЦАМ"}},
        {{"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР_ФОНД"}, {"РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "РКО_ШКОЛЫ"}},
        {{"АВАНСОВЫЙ_ОТЧЕТ"}, {"АВАНСОВЫЙ_ОТЧЕТ_70Н", "АВАНСОВЫЙ_ОТЧЕТ_123Н"}},
        {{"СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ", "СЧЕТ_ВЫДАННЫЙ_МАТЕРИАЛЫ"}, {"СЧЕТ_ВЫДАННЫЙ"}},
        {{"РАСШИФРОВКА_К_ДОГОВОРУ"},
         {"РАСШИФРОВКА_К_ДОГОВОРУ", "РАСШИФРОВКА_К_ДОГОВОРУ_ТАРЕН", "РАСШИФРОВКА_К_ДОГОВОРУ_ПО_КВАРТАЛАМ", "РАСШИФРОВКА_К_ЗАЯВКЕ"}},
        {{"БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"}, {"СВЕДЕНИЯ_О_БО", "ИЗМЕНЕНИЕ_БО"}},
        {{"НАЧИСЛЕНИЕ_РП"}, {"НАЧИСЛЕНИЕ_РП", "РП_КОМПЕНСАЦИЯ", "РП_КВИТАНЦИИ"}},
        {{"ПОСТУПЛЕНИЕ_БСО"}, {"ПРИХОДНЫЙ_ОРДЕР_БСО"}},
        {{"ПЕРЕМЕЩЕНИЕ_БСО"}, {"ТРЕБОВАНИЕ_НАКЛАДНАЯ_БСО"}},
        {{"СПИСАНИЕ_БСО"}, {"АКТ_СПИСАНИЯ_БСО"}},
        {{"РЕФОРМАЦИЯ_БАЛАНСА"}, {"ЖУРНАЛ_ПРОВОДОК", "ФОРМА_173"}},
        {{"СФ_ВЫДАННЫЙ"}, {"СФ_ВЫДАННЫЙ", "СФ_КОРРЕКТИРОВАЧНЫЙ"}},
    };
    // The first row that contains the kind wins, so a document kind should stand on the left side
    // of one row only.
    for (const auto& row : table)
        if (row.first.contains(documentKind))
            return row.second;
    // An empty kind would come back as a list with one empty item, which is why RebuildFormKinds
    // tests for an empty kind before calling.
    return {documentKind};
}

// The code must arrive already trimmed, as outer spaces make it invalid, so callers that read the
// edit trim first. A single dot inside a name is accepted and a double one is not: "a.b" passes,
// while "a..b" and "a/b" are refused.
bool TR0012RefForm::IsTemplateCode(const QString& code)
{
    if (code.isEmpty() || code != code.trimmed() || code == QLatin1String(".") || code.contains(QLatin1String(".."))
        || QDir::isAbsolutePath(code))
        return false;
    for (const QChar c : code)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

// The check comes before the path is built, so an unusable code never reaches TemplatePath.
// Callers treat the empty result as "no template".
QString TR0012RefForm::TemplateFile(const QString& code)
{
    return IsTemplateCode(code) ? DnF1Book::TemplatePath(code) : QString();
}

// Reads the whole file into a throwaway workbook. The content is dropped, and only whether ReadEx
// throws decides the result.
bool TR0012RefForm::TemplateReadable(const QString& file)
{
    try {
        TF1Book61 probe;
        int type = F1::FileVTS;
        probe.ReadEx(file, type);
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(QStringLiteral("Не удалось прочитать файл шаблона\r") + file + QStringLiteral("\r") + QString::fromUtf8(e.what()),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
}

QString TR0012RefForm::OwnerType() const
{
    return ctDBComboBoxType ? ctDBComboBoxType->currentText() : QString();
}

// A row that is not found, or has no such field, ends up as an empty string, and callers test for
// that instead of a separate error.
QString TR0012RefForm::RowKind(const QString& tableKey, int id)
{
    return StoredRow(tableKey, id, {QStringLiteral("_KIND_")}).value(QStringLiteral("_KIND_")).toString().trimmed();
}

QString TR0012RefForm::ChosenBookKey() const
{
    return ctRefChoiceFrameRef ? RowKind(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), ctRefChoiceFrameRef->FieldValue()) : QString();
}

QString TR0012RefForm::ChosenDocumentKind() const
{
    return ctRefChoiceFrameDoc ? RowKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), ctRefChoiceFrameDoc->FieldValue()) : QString();
}

// Refills the print-form combo for the chosen document and reselects the stored kind. It runs from
// the constructor and from the idle handler whenever the document id differs from FDocId.
void TR0012RefForm::RebuildFormKinds()
{
    // The id is remembered before anything else, even when the combo is absent. Otherwise the idle
    // handler would see a difference each time and rebuild again and again.
    FDocId = ctRefChoiceFrameDoc ? ctRefChoiceFrameDoc->FieldValue() : 0;
    FDocKind = ChosenDocumentKind();
    if (!ctDBComboBoxTypeForm)
        return;
    ctDBComboBoxTypeForm->clear();
    if (OwnerType() == kDocument && FDocId > 0 && !FDocKind.isEmpty())
        ctDBComboBoxTypeForm->addItems(PrintFormKinds(FDocKind));
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const QString stored = set ? set->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() : QString();
    const int at = ctDBComboBoxTypeForm->findText(stored);
    // An index of -1 leaves nothing selected. If the stored kind is ТОРГ_12 and the document kind
    // becomes СПИСАНИЕ_ОС, the search gives -1 and the field is emptied below. This is limited to
    // document owners because for a report the same field holds the typed key, which is not in
    // this list.
    ctDBComboBoxTypeForm->setCurrentIndex(at);
    // A kind the document kind does not offer is cleared.
    if (OwnerType() == kDocument && at < 0 && !stored.isEmpty())
        ChangeRecord([](TDnDataSet* s) {
            s->Edit();
            s->SetFieldValue(QStringLiteral("_KIND_"), cds::Value(QString()), true);
            s->Post();
        });
}

// Derives visibility, the kind list and command states from the current controls. It runs
// repeatedly, so the costly steps are guarded by comparisons with remembered values.
void TR0012RefForm::ApplicationEvents1Idle()
{
    const QString owner = OwnerType();
    if (ctPanelDoc)
        ctPanelDoc->setVisible(owner == kDocument);
    if (ctPanelREP)
        ctPanelREP->setVisible(owner == kReport);
    if (ctRefChoiceFrameRef)
        ctRefChoiceFrameRef->setVisible(owner == kBook);
    // The document id is polled here, so a new choice in the frame needs no signal of its own to
    // refresh the kinds.
    const int docId = ctRefChoiceFrameDoc ? ctRefChoiceFrameDoc->FieldValue() : 0;
    if (docId != FDocId)
        RebuildFormKinds();
    // Another owner: the sample is made anew at the next template command.
    const int refId = ctRefChoiceFrameRef ? ctRefChoiceFrameRef->FieldValue() : 0;
    // The sample's columns and names belong to one owner. Keeping it after the type, book or
    // document changes would offer the editor the names of the previous owner.
    if (FSample && (owner != FSampleOwner || refId != FSampleRef || docId != FSampleDoc))
        FreeSample();
    TDataElementRefForm::ApplicationEvents1Idle();
    // The disk is checked again on each pass, so a template file that disappears while the form is
    // open disables the commands.
    const QString file = TemplateFile(FTemplateCode);
    const bool known = !FTemplateCode.isEmpty() && !file.isEmpty() && QFileInfo(file).isFile();
    // A book counts as set without a chosen row, because MakeSample then falls back to a general
    // book. A document needs a print-form kind and a report needs a typed key.
    const bool ownerSet = owner == kBook
                          || (owner == kDocument && ctDBComboBoxTypeForm && !ctDBComboBoxTypeForm->currentText().isEmpty())
                          || (owner == kReport && ctDBEditKind && !ctDBEditKind->text().trimmed().isEmpty());
    cmdOpenShablon->setEnabled(known && ownerSet);
    // Preview asks for more than opening does: it prints real rows, so a book must actually be
    // chosen.
    cmdPreview->setEnabled(cmdOpenShablon->isEnabled() && owner == kBook && refId > 0);
}

void TR0012RefForm::FreeSample()
{
    // The guarded pointer turns null if the object was destroyed elsewhere, and deleting null does
    // nothing, so this may be called at any time.
    delete FSample.data();
    FSample = nullptr;
}

QString TR0012RefForm::PrintKey() const
{
    if (OwnerType() == kDocument)
        return ctDBComboBoxTypeForm ? ctDBComboBoxTypeForm->currentText() : QString();
    return FTemplateCode;
}

// Builds the aggregate whose columns and names describe the owner to the template editor. An
// existing sample is returned as it is, so allLookups counts only when one is built here. On
// failure the half-made object is deleted and FSample stays null.
bool TR0012RefForm::MakeSample(bool allLookups)
{
    if (FSample)
        return true;
    const QString owner = OwnerType();
    TDnCustomAggregate* sample = nullptr;
    if (owner == kBook) {
        QString key = ChosenBookKey();
        // With no book chosen, or one without a key, a general book stands in, so a template can
        // still be worked on.
        if (key.isEmpty())
            key = QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ОБЪЕКТЫ");
        auto* book = new TReference(this, key, QString(), false, allLookups);
        if (!book->IsReady()) {
            delete book;
            return false;
        }
        // The sample serves for its structure, not its data. The condition on _ID_ = 0 keeps the
        // book's rows from being read in full.
        book->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(0)), QStringLiteral("="), QStringLiteral("and"), true);
        sample = book;
    } else if (owner == kDocument) {
        const QString kind = ChosenDocumentKind();
        if (kind.isEmpty())
            return false;
        auto* document = new TDocument(this, kind, 0);
        if (!document->Valid) {
            delete document;
            return false;
        }
        // The header gets the same restriction as a book, and a document without a header is
        // accepted without it.
        if (document->Header)
            document->Header->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(0)), QStringLiteral("="),
                                                QStringLiteral("and"), true);
        sample = document;
    } else if (owner == kReport) {
        const QString key = ctDBEditKind ? ctDBEditKind->text().trimmed() : QString();
        if (key.isEmpty())
            return false;
        // The prefix of the typed key picks the class. A key beginning with "ПРОВОДКИ." gives the
        // journal entries, one beginning with "ЖУРНАЛ." gives a document journal that receives the
        // whole key, and any other key is taken as a report.
        if (key.startsWith(QStringLiteral("ПРОВОДКИ."))) {
            auto* entries = new TJournalEntries(this, 0);
            entries->Open();
            sample = entries;
        } else if (key.startsWith(QStringLiteral("ЖУРНАЛ."))) {
            auto* journal = new TJournalDoc(this, key);
            journal->Open();
            sample = journal;
        } else {
            TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
            sample = new TDNReport(this, key, set ? set->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() : QString(), 0,
                                   false);
        }
    } else {
        return false;
    }
    // The owner and both ids are recorded together with the sample. The idle handler compares them
    // later to decide whether the sample still fits.
    FSample = sample;
    FSampleOwner = owner;
    FSampleRef = ctRefChoiceFrameRef ? ctRefChoiceFrameRef->FieldValue() : 0;
    FSampleDoc = ctRefChoiceFrameDoc ? ctRefChoiceFrameDoc->FieldValue() : 0;
    // Names are declared last, under the print key: for a document the chosen print-form kind, for
    // a book or report the template code.
    sample->DefinePrintValues(PrintKey());
    return true;
}

// Repeats the checks behind the enabled state, since the file may have gone after the last idle
// pass. The window comes last, so a failure in the file or the sample leaves no empty editor
// behind.
void TR0012RefForm::cmdOpenShablonExecute()
{
    const QString file = TemplateFile(FTemplateCode);
    if (FTemplateCode.isEmpty() || file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // A damaged template is told about before any window opens.
    if (!TemplateReadable(file))
        return;
    if (!MakeSample(false))
        return;
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    TTableEditorForm* editor = NewTableEditor(this, file, set ? set->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() : QString(),
                                              ImageIndexByName(QStringLiteral("TABLEXLS")));
    if (!editor)
        return;
    editor->ShowTemplateFields(FSample.data());
    editor->SetToolsVisible(true);
    editor->show();
}

// Lays out the new workbook and writes it to the path. A book gets captions in row 3, placeholders
// in row 5 and three named row ranges, and these positions must stay in step with each other.
// Without a sample the column part is skipped and the file is still written.
bool TR0012RefForm::WriteNewTemplate(const QString& path)
{
    const QString owner = OwnerType();
    const QString code = ctDBEditCode->text().trimmed();
    std::unique_ptr<DnF1Book> book(DnF1Book::Create1(this, QString(), nullptr, false, false));
    book->SetColWidthUnits(1);
    book->SetSheet(1);
    // The sheet name is cut to 31 characters, so a code of 40 characters keeps only its first 31
    // there, while the file keeps the full code.
    book->SetSheetName(1, code.left(31));
    TReferenceCustom* sample = owner == kBook ? qobject_cast<TReferenceCustom*>(FSample.data()) : nullptr;
    if (sample && sample->MainDataSet) {
        TDnDataSet* set = sample->MainDataSet;
        QStringList keys;
        for (const TStructureTableCollectionItem& item : set->Columns)
            if (item.IsColumn == QLatin1String("1") && !item.KIND.isEmpty())
                keys << item.KIND;
        // The dialog starts from all columns and changes the list in place. A result other than 1
        // leaves no columns, but the template is still created with its title and named ranges.
        QStringList chosen = keys;
        if (keys.isEmpty() || EditColumnSetup(chosen, 0, set) != 1)
            chosen.clear();
        int n = 0;
        // The order of the chosen keys becomes the order of the columns. A key without a matching
        // column is skipped before n grows, so no gap appears. If several columns share a KIND,
        // the last one is used.
        for (const QString& key : chosen) {
            const TStructureTableCollectionItem* item = nullptr;
            for (const TStructureTableCollectionItem& i : set->Columns)
                if (i.KIND == key)
                    item = &i;
            if (!item)
                continue;
            ++n;
            book->SetBorderedCell(3, n, item->Column, true, true);
            // The placeholder is the key in angle brackets, with # in front for the code field: a
            // KIND of X gives <X>, or <#X> when its field is CODE_.
            const QString placeholder = QLatin1Char('<') + (item->Field_Name == QLatin1String("CODE_") ? QStringLiteral("#") : QString())
                                        + key + QLatin1Char('>');
            // A column with a TypeTXT is treated as text whatever its own type, and so are types C
            // and L. The date format below leaves out columns with a TypeTXT for the same reason.
            const bool text = !item->TypeTXT.trimmed().isEmpty() || item->Field_Type == QLatin1String("C")
                              || item->Field_Type == QLatin1String("L");
            book->SetBorderedCell(5, n, placeholder, text, false);
            if (item->Field_Type == QLatin1String("D") && item->TypeTXT.trimmed().isEmpty()) {
                // SetNumberFormat takes no cell address and works on the selection, so the
                // placeholder cell is selected first.
                book->SetSelection(5, n, 5, n);
                book->SetNumberFormat(QStringLiteral("dd.mm.yyyy"));
            }
        }
    }
    TF1PageSetup page = book->GetPageSetup();
    page.PaperSize = 9;
    page.Landscape = false;
    // A book prints the sheet name and page number, a document prints neither and gives up both
    // margins, and a report keeps what the new workbook came with.
    if (owner == kBook) {
        page.Header = QStringLiteral("&R &A");
        page.Footer = QStringLiteral("Страница &P");
    } else if (owner == kDocument) {
        page.Header.clear();
        page.Footer.clear();
        page.HeaderMargin = 0;
        page.FooterMargin = 0;
    }
    book->SetPageSetup(page);
    if (owner == kBook) {
        book->SetTextRC(1, 1, QStringLiteral("&Заголовок&"));
        // The name is read back from the workbook so that the ranges refer to the sheet as it is
        // really called, after the cut above. For a sheet ABC the heading range becomes ABC!$3:$3.
        const QString sheet = book->SheetName(1);
        // PreviewBook fills and outputs the template by these three names, so renaming one here
        // breaks the preview of new templates.
        book->SetDefinedName(QStringLiteral("Заголовок"), sheet + QStringLiteral("!$1:$2"));
        book->SetDefinedName(QStringLiteral("Шапка"), sheet + QStringLiteral("!$3:$3"));
        book->SetDefinedName(QStringLiteral("Секция"), sheet + QStringLiteral("!$5:$5"));
    }
    // Formatting date cells moved the selection, so it is put back to the first cell before the
    // file is saved.
    book->SetSelection(1, 1, 1, 1);
    try {
        book->WriteEx(path, F1::FileVTS);
    } catch (const std::exception& e) {
        ShowMessageBox(QStringLiteral("Не удалось записать файл шаблона\r") + path + QStringLiteral("\r") + QString::fromUtf8(e.what()),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        // Cleanup runs on the failing path as well as on the normal one, each time before the
        // smart pointer deletes the workbook.
        DnF1Book::Cleanup(book.get());
        return false;
    }
    DnF1Book::Cleanup(book.get());
    return true;
}

// Checks the code, asks before replacing a file, prepares a sample for a book and writes. The code
// is taken from the edit, so a template can be created before the entry itself is saved.
void TR0012RefForm::CmdMakeShablonExecute()
{
    const QString code = ctDBEditCode->text().trimmed();
    if (!IsTemplateCode(code)) {
        ShowInvalidValue(code);
        return;
    }
    const QString path = TemplateFile(code);
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        if (ShowMessageBox(QStringLiteral("Файл шаблона уже существует.\rЕго удаление приведет к потере всех настроек.\rУдалить файл шаблона?"),
                           kAttention, MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return;
    }
    // A book's columns come from its sample; a document's template starts empty.
    if (!FSample && OwnerType() == kBook)
        MakeSample(true);
    // The new file replaces the old one in one step (the old one is kept when writing fails).
    if (!WriteNewTemplate(path))
        return;
    // Set only after a successful write. From the next idle pass the new file can be opened, and a
    // later change of the code renames it.
    FTemplateCode = code;
}

// Builds a filled workbook from a template and the rows of a book. The caller owns the result and
// must pass it to Cleanup before deleting it, as cmdPreviewExecute does.
DnF1Book* TR0012RefForm::PreviewBook(QObject* owner, const QString& templateCode, const QString& bookKey, const QString& title)
{
    if (bookKey.isEmpty() || !IsTemplateCode(templateCode))
        return nullptr;
    // The book's rows without the sample's restriction, with the names of what they refer to.
    auto* rows = new TReference(nullptr, bookKey, QString(), false, true);
    if (!rows->IsReady()) {
        delete rows;
        return nullptr;
    }
    // The print names are declared before the workbook is created, because Create1 receives the
    // rows together with the template.
    rows->DefinePrintValues(templateCode);
    DnF1Book* book = DnF1Book::Create1(owner, templateCode, rows, true, false);
    // From here the rows belong to the workbook and are deleted with it, so the failure branch
    // below does not delete them separately.
    rows->setParent(book);
    if (!book->Created) {
        DnF1Book::Cleanup(book);
        delete book;
        return nullptr;
    }
    book->RemoveSettingsColumns({QStringLiteral("Шапка"), QStringLiteral("Секция")});
    book->SetValue(QStringLiteral("Заголовок"), cds::Value(title));
    // If the rows cannot be opened, the workbook is still returned, with its title set but without
    // the tree.
    if (rows->Open())
        book->OutputTree(QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Секция"));
    book->SetShowTabs(false);
    book->SetSheet(1);
    book->SetSheetName(1, title.left(31));
    return book;
}

void TR0012RefForm::cmdPreviewExecute()
{
    if (OwnerType() != kBook || !ctRefChoiceFrameRef || ctRefChoiceFrameRef->FieldValue() <= 0 || FTemplateCode.isEmpty())
        return;
    const QString title = ctRefChoiceFrameRef->DisplayText();
    // The workbook lives only until this method ends, so the editor cannot count on this object
    // after ShowBook returns.
    std::unique_ptr<DnF1Book> book(PreviewBook(this, FTemplateCode, ChosenBookKey(), title));
    if (!book)
        return;
    if (TTableEditorForm* editor = NewTableEditor(this, QString(), title, 51)) {
        editor->ShowBook(*book);
        editor->show();
    }
    // Also reached when no editor window could be made, so the workbook is cleaned up either way.
    DnF1Book::Cleanup(book.get());
}

// Renames the template file before the entry is stored, and refuses the write if that fails, so
// the code and the file name change together. The names left in FRenamedFrom and FRenamedTo let
// cmdWriteExecute take the rename back.
bool TR0012RefForm::CanWrite()
{
    FRenamedFrom.clear();
    FRenamedTo.clear();
    const QString code = ctDBEditCode->text().trimmed();
    // Without a known template file, with an empty code or with an unchanged one there is nothing
    // to rename, and the write may go on.
    if (FTemplateCode.isEmpty() || code.isEmpty() || code == FTemplateCode)
        return true;
    if (!IsTemplateCode(code)) {
        ShowInvalidValue(code);
        return false;
    }
    const QString from = TemplateFile(FTemplateCode);
    QString to = TemplateFile(code);
    // A file of the new code that is not this template itself (names differing in case) stays.
    if (QFileInfo::exists(to) && QFileInfo(to).canonicalFilePath() != QFileInfo(from).canonicalFilePath()) {
        ShowMessageBox(QStringLiteral("Файл шаблона ") + QFileInfo(to).fileName()
                           + QStringLiteral(" уже существует.\rЗапись не выполнена."),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    // TemplateFile may answer with the existing file when names differ only in case. Changing
    // "act" to "ACT" could then give act.vts as both source and target, so the target is put
    // together from the new code instead.
    if (QFileInfo(to).fileName().compare(QFileInfo(from).fileName(), Qt::CaseInsensitive) == 0)
        to = QFileInfo(from).dir().filePath(code + QStringLiteral(".vts"));
    // QFile::rename does not overwrite an existing file but returns false, so a file that appears
    // after the check above is kept and the write is refused.
    if (!QFile::rename(from, to)) {
        ShowMessageBox(QStringLiteral("Не удалось переименовать файл шаблона\r") + from + QStringLiteral("\rв ") + to
                           + QStringLiteral("\rЗапись не выполнена."),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    FRenamedFrom = from;
    FRenamedTo = to;
    FRenamedCode = FTemplateCode;
    // The code follows the file at once, while the previous one stays in FRenamedCode in case the
    // save fails.
    FTemplateCode = code;
    return true;
}

bool TR0012RefForm::cmdWriteExecute()
{
    // Cleared before the base call, so a name found afterwards can only come from a rename made
    // during this write.
    FRenamedFrom.clear();
    FRenamedTo.clear();
    const bool saved = TDataElementRefForm::cmdWriteExecute();
    // If renaming back fails too, FTemplateCode keeps the new code, since that is the name the
    // file now has, and the user is told where it is.
    if (!saved && !FRenamedFrom.isEmpty()) {
        // The entry was not saved: the file keeps the name of the stored code.
        if (QFile::rename(FRenamedTo, FRenamedFrom))
            FTemplateCode = FRenamedCode;
        else
            ShowMessageBox(QStringLiteral("Запись не выполнена, а файл шаблона уже переименован:\r") + FRenamedTo,
                           QStringLiteral("Ошибка"), MB_ICONERROR);
    }
    FRenamedFrom.clear();
    FRenamedTo.clear();
    return saved;
}
