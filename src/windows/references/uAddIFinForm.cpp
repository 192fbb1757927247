/*
 * Copies the accounts of source "ВБ" in the budget chart to another source chosen by the user,
 * changing code, name and source in each copy. cmdExecuteExecute makes two passes: it first
 * collects the ids of the suitable rows from one data set, then writes the copies through a second
 * data set on the same table, applying them in batches. SourceDigit and NewCode work out the new
 * code, and the options read in the constructor decide both which sources are offered and which
 * accounts are left out.
 */
#include "windows/references/uAddIFinForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uModalFormFactory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QString kBudgetChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");
// The limit is tested with "greater than", so a batch goes out when the 51st change is pending.
constexpr int kBatch = 50;

bool OptionOn(const char* name)
{
    TDnDataContext* ctx = DnDataContext();
    return ctx && ctx->GeneralOption(QString::fromLatin1(name)).trimmed() == QLatin1String("1");
}

QString Text(TDnDataSet& set, const char* column)
{
    return set.GetFieldValue(QString::fromLatin1(column)).toString();
}

}  // namespace

TAddIFinForm::TAddIFinForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("AddIFinForm"));
    setWindowTitle(QStringLiteral("Добавление ИФ "));
    setModal(true);
    IsBT = OptionOn("_ISBT_");
    IsBU = OptionOn("_ISBU_");
    IsAU = OptionOn("_ISAU_");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Добавить в план счетов ИФ"), this));
    ctComboBoxIFIN = new QComboBox(this);
    ctComboBoxIFIN->setObjectName(QStringLiteral("ctComboBoxIFIN"));
    QStringList sources;
    // With _ISBT_ on, "БТ" takes the place of the pair "СГ" and "СИ"; "БИ" needs _ISBU_, while
    // "МС" is offered in each case.
    if (IsBT)
        sources << QStringLiteral("БТ");
    else
        sources << QStringLiteral("СГ") << QStringLiteral("СИ");
    if (IsBU)
        sources << QStringLiteral("БИ");
    sources << QStringLiteral("МС");
    ctComboBoxIFIN->addItems(sources);
    ctComboBoxIFIN->setCurrentIndex(0);
    row->addWidget(ctComboBoxIFIN);
    layout->addLayout(row);
    ctGaugeProcess = new QProgressBar(this);
    ctGaugeProcess->setObjectName(QStringLiteral("ctGaugeProcess"));
    ctGaugeProcess->setValue(0);
    layout->addWidget(ctGaugeProcess);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ctBitBtnExecute = new QPushButton(QStringLiteral("Выполнить"), this);
    ctBitBtnExecute->setObjectName(QStringLiteral("ctBitBtnExecute"));
    ctBitBtnCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    ctBitBtnCancel->setObjectName(QStringLiteral("ctBitBtnCancel"));
    buttons->addWidget(ctBitBtnExecute);
    buttons->addWidget(ctBitBtnCancel);
    layout->addLayout(buttons);
    connect(ctBitBtnExecute, &QPushButton::clicked, this, [this] { cmdExecuteExecute(); });
    connect(ctBitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ctComboBoxIFIN, &QComboBox::currentTextChanged, this, [this] { UpdateActions(); });
    // The items were added before the signal was connected, so the button's first state has to be
    // set by hand.
    UpdateActions();
}

void TAddIFinForm::UpdateActions()
{
    const QString source = ctComboBoxIFIN->currentText();
    // "ВБ" is the source copied from and so cannot be the target; cmdExecuteExecute repeats the
    // test because it can be called without the button.
    ctBitBtnExecute->setEnabled(!source.isEmpty() && source != QStringLiteral("ВБ"));
}

int TAddIFinForm::SourceDigit(const QString& source)
{
    static const QStringList order = {QStringLiteral("БТ"), QStringLiteral("ВБ"), QStringLiteral("ВР"), QStringLiteral("СГ"),
                                      QStringLiteral("СИ"), QStringLiteral("БИ"), QStringLiteral("МС")};
    // The digit is the place in the list counted from 1: "БТ" gives 1, "СГ" gives 4 and "МС" gives
    // 7. An unknown name has index -1 and so gives 0. Reordering the list would change the codes
    // of new accounts.
    return int(order.indexOf(source)) + 1;
}

QString TAddIFinForm::NewCode(const QString& code, int digit)
{
    // The last digit of the code is replaced by the source's. With digit 4 the six characters "
    // 84.02", leading blank included, become " 84.04", and the eight characters " 84.02.1" become
    // " 84.02.4". In codes of any other length than six, whatever follows the seventh character is
    // dropped.
    return (code.length() == 6 ? code.left(5) : code.left(7)) + QString::number(digit);
}

bool TAddIFinForm::CommandAvailable()
{
    TDnDataContext* ctx = DnDataContext();
    if (!ctx)
        return false;
    // One option that is neither empty nor "0" is enough. This is wider than OptionOn, which
    // accepts only "1".
    for (const char* name : {"_ISBT_", "_ISBU_", "_ISAU_"}) {
        const QString v = ctx->GeneralOption(QString::fromLatin1(name)).trimmed();
        if (!v.isEmpty() && v != QLatin1String("0"))
            return true;
    }
    return false;
}

int TAddIFinForm::cmdExecuteExecute()
{
    const QString source = ctComboBoxIFIN->currentText();
    const int digit = SourceDigit(source);
    if (source.isEmpty() || source == QStringLiteral("ВБ") || digit == 0)
        return -1;
    setEnabled(false);
    // Whichever return is taken, the window is enabled again, and UpdateActions then sets the
    // button by the chosen source.
    const auto enable = qScopeGuard([this] {
        setEnabled(true);
        UpdateActions();
    });
    // The budget chart as stored (not the cached copy): the accounts copied and the new ones.
    TReferenceServices* services = ReferenceServices();
    TAppConsole* console = AppConsole();
    const bool snapshot = console && console->ChartSnapshot;
    services->SetChartSnapshotOn(false);
    TDnDataSet chart(nullptr, kBudgetChart, 0);
    chart.SetIndexFields(QStringLiteral("_CODE_"));
    TDnDataSet target(nullptr, kBudgetChart, 0);
    target.SetIndexFields(QStringLiteral("_CODE_"));
    const bool opened = chart.Open() && target.Open();
    // The earlier setting is put back before the result of opening is tested, so a failed open
    // does not leave the snapshot switched off for the rest of the program.
    services->SetChartSnapshotOn(snapshot);
    if (!opened)
        return -1;
    cds::ClientDataSet* rows = chart.ctClientDataSet1;
    // A progress bar with both ends at 0 shows a busy indicator in Qt, so an empty chart gets a
    // maximum of 1.
    ctGaugeProcess->setMaximum(std::max(1, rows->RecordCount()));
    ctGaugeProcess->setValue(0);
    int added = 0;
    // The rows to copy are read first: the target grows while it is written.
    QList<int> extrabudgetary;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        ctGaugeProcess->setValue(ctGaugeProcess->value() + 1);
        if (Text(chart, "_IFIN_").trimmed() != QStringLiteral("ВБ"))
            continue;
        // Each option that is on excludes the accounts flagged as not meant for it; a flag whose
        // option is off has no effect.
        if ((IsBT && Text(chart, "_ISNOBT_").trimmed() == QLatin1String("1"))
            || (IsBU && Text(chart, "_ISNOBU_").trimmed() == QLatin1String("1"))
            || (IsAU && Text(chart, "_ISNOAVT_").trimmed() == QLatin1String("1")))
            continue;
        extrabudgetary << int(chart.GetFieldValue(QStringLiteral("_ID_")).toInt());
    }
    for (const int id : extrabudgetary) {
        // The row is found again by id because the first pass left the cursor at the end. An
        // account that can no longer be found is passed over.
        if (!chart.LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true, 0, true))
            continue;
        const QString code = NewCode(Text(chart, "_CODE_"), digit);
        // Each occurrence of "ВНЕБЮДЖЕТ" in the name gives way to the short source name; a name
        // without that word is copied unchanged.
        const QString name = Text(chart, "_DESCR_").replace(QStringLiteral("ВНЕБЮДЖЕТ"), source);
        // An account of that code is there already (a second run adds nothing).
        if (target.LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true))
            continue;
        if (!target.CopyRecordFrom(&chart, false, false))
            return -1;
        target.Edit();
        // The copy brought the original's values with it. Id, code, name and source must be
        // replaced before Post, or the new row would pass for the account it was made from.
        target.SetFieldValue(QStringLiteral("_ID_"), cds::Value(qint64(0)), true);
        target.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code), true);
        target.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(name), true);
        target.SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(source), true);
        target.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")), true);
        target.SetFieldValue(QStringLiteral("_LVL_"), cds::Value(qint64(0)), true);
        target.Post();
        ++added;
        // A failure here ends the run with -1, though batches applied earlier are not taken back.
        // A repeated run skips the codes it finds present.
        if (target.ctClientDataSet1->ChangeCount() > kBatch && !target.ApplyUpdates())
            return -1;
    }
    // Writes the last, incomplete batch.
    if (target.ctClientDataSet1->ChangeCount() > 0 && !target.ApplyUpdates())
        return -1;
    // Done after the last batch, so that the refreshed chart can include all the new accounts.
    if (TDnDataContext* ctx = DnDataContext())
        ctx->RefreshChartOfAccounts();
    ShowMessageBox(QStringLiteral("Процесс завершен!"), windowTitle(), MB_ICONINFORMATION);
    return added;
}

void TAddIFinForm::Register()
{
    ModalFormFactory().Register(QStringLiteral("TAddIFinForm"), [](QWidget* owner) -> QDialog* { return new TAddIFinForm(owner); });
}
