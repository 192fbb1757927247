/*
 * Runs the commands of the element window of one external reporting form. The template name is cut
 * from the code shown in the window and kept in FTemplateName; the constructor sets it, the idle
 * handler renews it when the code changes, and the open command relies on it. The default accounts
 * go into the current record through ChangeRecord. The copy of variables and algorithms works past
 * that record, on data sets of its own, so it needs the controls stored first (the chosen source
 * form is read from the record) and a positive stored id to own the new rows.
 */
#include "windows/templateforms/uR0020RefForm.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "windows/journals/uInterchange.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/templateforms/uR0012RefForm.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtMath>

using K = TCustomElementRefForm::TBindKind;

namespace {

// Rows of both books point to their reporting form through OWNER_, which is why one copy routine
// can serve either of them.
const QString kVariables = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ");
const QString kAlgorithms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ");

// Without a console the text is dropped, so the copy does not depend on a status line being there.
void ShowStatus(const QString& text)
{
    if (TAppConsole* console = AppConsole())
        console->ShowStatusText(text);
}

}  // namespace

TR0020RefForm::TR0020RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // The actions are created before the panels are filled, because the buttons below take their
    // text and their click target from them.
    auto* manager = findChild<QObject*>(QStringLiteral("ctActionManager"));
    cmdOpenShablon = AddWindowAction(manager, "cmdOpenShablon", QStringLiteral("Открыть шаблон"), QString(), "OPENDEF");
    cmdAcc = AddWindowAction(manager, "cmdAcc", QStringLiteral("Заменить на счета по умолчанию"), QString(), "");
    cmdMakeAlgoritmFromShablon = AddWindowAction(manager, "cmdMakeAlgoritmFromShablon",
                                                 QStringLiteral("Копировать алгоритмы и переменные из формы-шаблона"), QString(), "");
    connect(cmdOpenShablon, &QAction::triggered, this, [this] { cmdOpenShablonExecute(); });
    connect(cmdAcc, &QAction::triggered, this, [this] { cmdAccExecute(); });
    connect(cmdMakeAlgoritmFromShablon, &QAction::triggered, this, [this] { cmdMakeAlgoritmFromShablonExecute(); });

    auto button = [this](QWidget* parent, const char* name, const QString& text, QAction* command) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, command, &QAction::trigger);
        // A button has no enabled state of its own: it follows its action's changed signal. The
        // buttons must therefore exist before the constructor disables cmdOpenShablon further
        // down; one made afterwards would start enabled beside a disabled action.
        connect(command, &QAction::changed, b, [b, command] { b->setEnabled(command->isEnabled()); });
        return b;
    };
    // The copy from another form beside its choice.
    if (auto* panel = Control<QGroupBox>("ctPanelShablon")) {
        panel->setFlat(true);
        auto* form = qobject_cast<QFormLayout*>(panel->layout());
        ctCheckBoxVar = new QCheckBox(QStringLiteral("Копировать переменные"), panel);
        ctCheckBoxVar->setObjectName(QStringLiteral("ctCheckBoxVar"));
        ctCheckBoxAlg = new QCheckBox(QStringLiteral("Копировать агоритмы"), panel);
        ctCheckBoxAlg->setObjectName(QStringLiteral("ctCheckBoxAlg"));
        // The rows can only be appended to a form layout. With another layout the two check boxes
        // still exist, and the copy command can read them, but no copy button is made.
        if (form) {
            form->addRow(ctCheckBoxAlg);
            form->addRow(ctCheckBoxVar);
            form->addRow(button(panel, "ctDnButtonCopyFromShablon", QStringLiteral("Копировать из формы-шаблона"), cmdMakeAlgoritmFromShablon));
        }
    }
    if (auto* panel = Control<QGroupBox>("ctPanelAcc")) {
        panel->setFlat(true);
        if (auto* form = qobject_cast<QFormLayout*>(panel->layout()))
            form->addRow(button(panel, "ctBitBtnAcc", cmdAcc->text(), cmdAcc));
    }
    // Position 0 puts the button in front of everything already in the row that holds the OK
    // button.
    if (ctBitBtnOK)
        if (auto* panel = qobject_cast<QBoxLayout*>(ctBitBtnOK->parentWidget()->layout()))
            panel->insertWidget(0, button(ctBitBtnOK->parentWidget(), "ctBitBtnOpenShablon", cmdOpenShablon->text(), cmdOpenShablon));

    // Has to precede the account panel's visibility and TemplateExists, which both read the stored
    // name and not the edit.
    FTemplateName = TemplateName();
    if (auto* budget = Control<QGroupBox>("ctPanelBudjet"))
        budget->setFlat(true);
    // The template account panel of the forms that replace the template's account.
    const bool accounts = FTemplateName == QLatin1String("F168") || FTemplateName == QLatin1String("F168_S");
    // The name is compared whole. A code "A_F168_S" gives "F168_S" and shows the panel, while
    // "A_F1680" gives "F1680" and hides it.
    if (auto* panel = Control<QGroupBox>("ctPanelAcc"))
        panel->setVisible(accounts);
    // The template's account is not typed by hand; cmdAccExecute fills it together with the
    // replacement list.
    if (auto* source = Control<QLineEdit>("ctDBEditSrcAcc"))
        source->setEnabled(false);
    cmdOpenShablon->setEnabled(TemplateExists());
    // Filling and arranging the controls is not an edit by the user, so the flag is reset last.
    FIsModified = false;
}

bool TR0020RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0020RefForm");
}

void TR0020RefForm::Describe()
{
    // The object names and panel names given here are the ones the constructor looks up with
    // Control, so renaming one here means renaming it there. In the radio group each caption is
    // paired with the value after its "=", so the order of the captions can change without
    // changing what is stored.
    AddElementFormFields(
        QStringLiteral("TR0020RefForm"),
        {{"ISHAND_", K::Check, "ctDBCheckBoxIsHand", "Ручной ввод"},
         {"SRCACC_", K::Text, "ctDBEditSrcAcc", "Счет шаблона:", "", "", "", "", "", "ctPanelAcc="},
         {"DSTACC_", K::Text, "ctDBEditDstAcc", "Заменить на счета:", "", "", "", "", "", "ctPanelAcc="},
         {"BDATE_", K::Date, "DBEdit1", "Срок действия формы с:"},
         {"EDATE_", K::Date, "DBEdit2", "по"},
         {"FORMDATE_", K::Date, "ctDBEditFormDate", "Редакция формы от:"},
         {"USE00_", K::Check, "ctDBCheckBoxUse00", "Не исключать счет для ввода остатков"},
         {"FORMTYP_", K::Radio, "ctDBRadioGroupFormTyp", " Область применения ", "Общяя=0;для казенных=1;для прочих=2", "", "", "", "",
          "ctPanelBudjet=", "budget"},
         {"ISIFIN_", K::Check, "ctDBCheckBoxIsIFIN", "Формировать по ИФ", "", "", "", "", "", "ctPanelBudjet=", "budget"},
         {"IDFRMCOPY_", K::Ref, "ctRefChoiceFrameForm", "Форма-шаблон:", "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ", "", "", "", "",
          "ctPanelShablon="}});
}

// Only the first "_" separates, later ones belong to the name: "A_F168_S" has it at 1, so the text
// from 2 on, "F168_S", is returned. "F168" comes back whole, and "A_" gives an empty name, which
// TemplateExists turns down.
QString TR0020RefForm::TemplateNameOf(const QString& code)
{
    const int at = code.indexOf(QLatin1Char('_'));
    return at < 0 ? code : code.mid(at + 1, 100);
}

// Reads the edit and not the record, so a code still being typed is noticed at the next idle pass.
QString TR0020RefForm::TemplateName() const
{
    return TemplateNameOf(ctDBEditCode ? ctDBEditCode->text().trimmed() : QString());
}

// Works on FTemplateName, so the caller must have renewed it first. An empty name fails whatever
// path TemplateFile makes of it, and a folder of that name is not accepted as a template.
bool TR0020RefForm::TemplateExists() const
{
    const QString file = TR0012RefForm::TemplateFile(FTemplateName);
    return !FTemplateName.isEmpty() && !file.isEmpty() && QFileInfo(file).isFile();
}

void TR0020RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    const QString name = TemplateName();
    // The disk is asked only when the name has changed, since idle passes are frequent. A file
    // that appears or vanishes under an unchanged name does not alter the command's state, which
    // is why cmdOpenShablonExecute looks for the file again.
    if (name != FTemplateName) {
        FTemplateName = name;
        cmdOpenShablon->setEnabled(TemplateExists());
    }
}

// Checks the file, prepares a report object with the form's names, then hands it to a new
// spreadsheet window. Each failure leaves before the next stage starts, so no editor is opened for
// a template that is absent or cannot be read.
bool TR0020RefForm::cmdOpenShablonExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    const QString file = TR0012RefForm::TemplateFile(FTemplateName);
    if (!set || file.isEmpty() || !QFileInfo(file).isFile()) {
        ShowMessageBox(QStringLiteral("Не найден файл шаблона формы:\r") + (file.isEmpty() ? FTemplateName : file), QStringLiteral("Ошибка"),
                       MB_ICONERROR);
        return false;
    }
    if (!TR0012RefForm::TemplateReadable(file))
        return false;
    const QString title = set->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    auto* report = new TVNOReport(this, 0, set->GetFieldValue(QStringLiteral("_ID_")).toInt(), FTemplateName, QString());
    report->PrintTitle = title;
    report->OpenAlgorithmsFirst = true;
    // The names are defined before the window is created, because ShowTemplateFields below is
    // given this same report.
    report->DefinePrintValues(FTemplateName);
    FReport = report;
    TMDIFormParams params;
    params.Owner = this;
    params.Caption = title;
    params.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
    params.FileName = file;
    // The serial number gives each opened template its own window name, while SaveFormName is the
    // same for all of them.
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorForm");
    auto* editor = qobject_cast<TTableEditorForm*>(MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params));
    // The cast also yields null when the factory returns a window of another class. The report is
    // deleted and FReport cleared together, so the field is not left pointing at a deleted object.
    if (!editor) {
        delete report;
        FReport = nullptr;
        ShowMessageBox(QStringLiteral("Не удалось открыть шаблон формы ") + FTemplateName, QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    editor->ShowTemplateFields(report);
    editor->SetToolsVisible(true);
    editor->show();
    return true;
}

// Each list has 20 accounts of 6 characters and 19 separators, 139 characters in all;
// cmdAccExecute checks that length against the column before storing it.
QString TR0020RefForm::DefaultAccounts(bool ifin05)
{
    return ifin05 ? QStringLiteral("101.01;101.02;101.03;101.04;101.05;101.06;101.07;101.08;101.09;101.10;102.01;102.02;102.03;103.01;"
                                   "105.01;105.02;105.03;105.04;105.05;105.06")
                  : QStringLiteral("101.01;101.02;101.03;101.04;101.05;101.06;101.07;101.08;101.09;102.01;103.01;103.02;103.03;105.01;"
                                   "105.02;105.03;105.04;105.05;105.06;105.07");
}

void TR0020RefForm::cmdAccExecute()
{
    TShellServices* shell = ShellServices();
    // Without shell services the option counts as not set, and the second list is used.
    const QString accounts = DefaultAccounts(shell && shell->GeneralOption(QStringLiteral("_ISIFIN05_")) == QLatin1String("1"));
    ChangeRecord([this, &accounts](TDnDataSet* set) {
        const cds::Field* field = set->ctClientDataSet1->FindField(QStringLiteral("DSTACC_"));
        // The check comes before Edit, so a refused list leaves the record untouched, the source
        // account included. A size of 0 means that the column sets no limit. FindField takes the
        // bare column name, SetFieldValue the one with a leading "_".
        if (!field || (field->Size() > 0 && accounts.size() > field->Size())) {
            ShowInvalidValue(accounts);
            return;
        }
        set->Edit();
        set->SetFieldValue(QStringLiteral("_SRCACC_"), cds::Value(QStringLiteral("101")), true);
        set->SetFieldValue(QStringLiteral("_DSTACC_"), cds::Value(accounts), true);
        set->Post();
        MarkModified();
    });
}

// Reads the source form's rows through one data set and inserts them through another of the same
// book. Rows are added to what the target form already has: nothing is looked up or replaced, so a
// second run adds them again. A source without rows gives 0, which the caller does not take for a
// failure.
int TR0020RefForm::CopyFromTemplateForm(int sourceId, int targetId, const QString& tableKey, QList<int>* applied)
{
    TDnDataSet source(nullptr, tableKey, -1);
    TDnDataSet target(nullptr, tableKey, -1);
    // The target is limited to id 0 because it is only inserted into; the book's existing rows are
    // not wanted there.
    if (!source.IsReady || !target.IsReady
        || !source.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(sourceId)), QStringLiteral("="), QStringLiteral("and"), true)
        || !target.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(0)), QStringLiteral("="), QStringLiteral("and"), true))
        return -1;
    cds::ClientDataSet* rows = source.ctClientDataSet1;
    const int count = rows->RecordCount();
    QStringList columns;
    for (int i = 0; i < rows->FieldCount(); ++i)
        columns << rows->Fields(i)->FieldName();
    // The number of waiting rows is taken before ApplyUpdates, as it is what this call is about to
    // write. An apply with nothing waiting adds no entry to the list.
    auto apply = [&target, applied] {
        const int pending = target.ChangeCount();
        if (!target.ApplyUpdates())
            return false;
        if (applied && pending > 0)
            applied->append(pending);
        return true;
    };
    int n = 0;
    bool ok = true;
    for (rows->First(); ok && !rows->Eof(); rows->Next()) {
        ++n;
        // The progress is drawn; the user's input waits until the copy ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The loop body runs only when there are rows, so count is not 0 here. With 3 rows the
        // first shows 33%, the second 67% and the third 100%.
        ShowStatus(QStringLiteral("Выполнено ") + QString::number(qRound(n * 100.0 / count)) + QStringLiteral("%"));
        if (!target.Insert()) {
            ok = false;
            break;
        }
        for (const QString& column : columns) {
            // ID_ is passed over so that the inserted row does not take the id of its source;
            // OWNER_ is the one column whose value is replaced.
            if (column == QLatin1String("ID_"))
                continue;
            const cds::Value value = column == QLatin1String("OWNER_") ? cds::Value(qint64(targetId)) : rows->FieldByName(column)->AsValue();
            target.SetFieldValue(QLatin1Char('_') + column, value, true);
        }
        // With one change per row, 120 rows are applied as 51, 51 and 18: the 51st waiting row is
        // the first to exceed 50, and the call after the loop writes the rest.
        ok = target.Post() && (target.ChangeCount() <= 50 || apply());
    }
    ok = ok && apply();
    ShowStatus(QString());
    if (!ok) {
        // Drops the rows still waiting in the target. The -1 does not tell how many batches had
        // been applied before the failure.
        target.CancelUpdates();
        return -1;
    }
    return n;
}

bool TR0020RefForm::cmdMakeAlgoritmFromShablonExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return false;
    const bool variables = ctCheckBoxVar && ctCheckBoxVar->isChecked();
    const bool algorithms = ctCheckBoxAlg && ctCheckBoxAlg->isChecked();
    if (!variables && !algorithms)
        return false;
    // A source form just picked may still be only in its control; storing first brings it into the
    // record that the next line reads.
    StoreControls();
    const int source = RecordValue(set, QStringLiteral("_IDFRMCOPY_")).toInt();
    if (source <= 0) {
        ShowMessageBox(QStringLiteral("Не выбрана форма-шаблон."), QStringLiteral("Копирование"), MB_ICONWARNING);
        return false;
    }
    // The rows belong to this form's stored id: a new form is written first.
    const int self = set->GetFieldValue(QStringLiteral("_ID_")).toInt();
    if (self <= 0 || ElementMode() >= 3) {
        ShowMessageBox(QStringLiteral("Форма еще не записана.\rЗапишите ее, затем копируйте переменные и алгоритмы."),
                       QStringLiteral("Копирование"), MB_ICONWARNING);
        return false;
    }
    // Comes after the messages about the source and the unsaved form, and ends the command without
    // one of its own.
    if (set->ctClientDataSet1->ReadOnly())
        return false;
    // Variables go first, then algorithms, each book only if its box is ticked. An error stops the
    // loop, so a failed copy of variables means that no algorithms are copied.
    for (const QString& key : {kVariables, kAlgorithms}) {
        if ((key == kVariables && !variables) || (key == kAlgorithms && !algorithms))
            continue;
        if (CopyFromTemplateForm(source, self, key) < 0) {
            ShowMessageBox(QStringLiteral("Ошибка записи информации!"), QStringLiteral("Копирование"), MB_ICONERROR);
            return false;
        }
    }
    return true;
}
