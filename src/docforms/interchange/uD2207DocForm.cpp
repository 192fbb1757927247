#include "docforms/interchange/uD2207DocForm.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uUtilityDebtsFill.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

using namespace CashFormKit;

TD2207DocForm::TD2207DocForm(const TDocFormParams& params, QWidget* parent) : TInterchangeDocForm(params, parent)
{
    FormCode = QStringLiteral("2207");
    PrintRunsReport = true;
    Interruptible = true;
    AddInstitutionPanel();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    ctRefChoiceFrameKAGRow = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameKAGRow", QStringLiteral("Контрагент:"), rows,
                                         QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctRefChoiceFrameDOG = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameDOG", QStringLiteral("Договор №:"), rows,
                                      QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    ctRefChoiceFrameDOG->setEnabled(false);
    ctRefChoiceFrameDOG->setVisible(false);
    ctRefChoiceFrameLimKind = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameLimKind", QStringLiteral("Вид лимита:"), rows,
                                          QStringLiteral("IDLIMKIND_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"));
    auto [kag, kagLayout] = AddRowBox(row, "ctGroupBoxKag", QStringLiteral("Контрагент / Договор"));
    ctGroupBoxKag = kag;
    for (const auto& [name, caption, column] : {std::tuple{"ctDBEditCodeKag", "ИНН:", "_CODEKAG_"},
                                               {"ctDBEditDescrKag", "Наименование:", "_DESCRKAG_"},
                                               {"ctDBEditCodeDog", "Договор №:", "_CODEDOG_"}}) {
        QLineEdit* e = AddEdit(kag, kagLayout, name, QString::fromUtf8(caption));
        e->setReadOnly(true);
        if (rows)
            BindEdit(e, rows, QString::fromLatin1(column));
    }
    auto* add = new QPushButton(QStringLiteral("Добавить контрагента"), kag);
    add->setObjectName(QStringLiteral("ctBitBtnAddKag"));
    add->setToolTip(QStringLiteral("Добавить контрагента в справочник"));
    kagLayout->addRow(add);
    struct TSumBox
    {
        const char* Name;
        const char* Caption;
        std::initializer_list<std::pair<const char*, const char*>> Edits;
    };
    const TSumBox boxes[] = {
        {"ctGroupBoxFact", "Фактическое потребление за месяц", {{"SUMFRUB_", "Руб.:"}, {"SUMFNAT_", "Нат. ед.:"}, {"SUMTAX_", "Тариф:"}}},
        {"ctGroupBoxPre", "Предъявлено", {{"SUMPS_", "На начало:"}, {"SUMPM_", "За месяц:"}, {"SUMP_", "На конец:"}}},
        {"ctGroupBoxOpl", "Фактически оплачено",
         {{"SUMOPAST_", "Прошлых лет:"}, {"SUMOCURS_", "На начало:"}, {"SUMOCURM_", "За месяц:"}, {"SUMOCUR_", "На конец:"}}},
        {"ctGroupBoxDebt", "Задолженность с 1.01 текущего года по отчетную дату", {{"SUMZPAST_", "Прошлых лет:"}, {"SUMZCUR_", "Текущая:"}}},
    };
    for (const TSumBox& b : boxes) {
        auto [group, layout] = AddRowBox(row, b.Name, QString::fromUtf8(b.Caption));
        for (const auto& [column, caption] : b.Edits) {
            const QString key = QString::fromLatin1(column);
            QLineEdit* e = AddEdit(group, layout, ("ctDBEdit" + key.chopped(1).toLatin1()).constData(), QString::fromUtf8(caption));
            SumEdits.insert(key, e);
        }
        if (QLatin1String(b.Name) == QLatin1String("ctGroupBoxDebt")) {
            ctEditTotalDebt = new QLineEdit(group);
            ctEditTotalDebt->setObjectName(QStringLiteral("ctEditTotalDebt"));
            ctEditTotalDebt->setReadOnly(true);
            QPalette grey = ctEditTotalDebt->palette();
            grey.setColor(QPalette::Text, Qt::gray);
            ctEditTotalDebt->setPalette(grey);
            layout->addRow(QStringLiteral("Всего:"), ctEditTotalDebt);
        }
    }
    QLineEdit* jan = AddEdit(ctTabSheetGridElement, row, "ctDBEditSUMJAN", QStringLiteral("Задолженность (+), переплата (-) на начало года:"));
    SumEdits.insert(QStringLiteral("SUMJAN_"), jan);
    if (rows) {
        for (auto it = SumEdits.cbegin(); it != SumEdits.cend(); ++it) {
            BindEdit(it.value(), rows, QLatin1Char('_') + it.key());
            const QString column = it.key();
            connect(it.value(), &QLineEdit::editingFinished, this, [this, column] {
                TDnDataSet* r = Document ? Document->Rows : nullptr;
                if (!r || r->RecordCount() == 0 || r->ctClientDataSet1->ReadOnly())
                    return;
                r->Edit();
                Interchange::RecalcUtilityRow(r, column);
                r->Post();
                Modified = true;
                ShowValues();
                ShowTotalDebt();
            });
        }
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this] { ShowTotalDebt(); });
    }
    TOwnCommand clear = ClearTableCommand();
    clear.Button = false;
    SetUpFrame({{"cmdFill", QStringLiteral("Заполнить"), QStringLiteral("Заполнить на основании бухгалтерских итогов"),
                 [this] { cmdFillExecute(); }},
                clear, ReportCommand(), LoadCommand(QStringLiteral("Загрузить данные отчета из файла")),
                UploadCommand(QStringLiteral("Выгрузить данные отчета в файл")),
                {"cmdAddKag", QStringLiteral("Добавить контрагента"), QStringLiteral("Добавить контрагента в справочник"),
                 [this] { cmdAddKagExecute(); }, false}});
    cmdFill = Commands->Action(QStringLiteral("cmdFill"));
    cmdAddKag = Commands->Action(QStringLiteral("cmdAddKag"));
    connect(add, &QPushButton::clicked, this, [this] { cmdAddKagExecute(); });
    ShowTotalDebt();
    ApplicationEvents1Idle();
}

TD2207DocForm::~TD2207DocForm()
{
    ReleaseFocus(this);
}

void TD2207DocForm::ApplicationEvents1Idle()
{
    TInterchangeDocForm::ApplicationEvents1Idle();
    if (!OwnIdleDue(cmdFill))
        return;
    FollowOwnCommand(cmdFill, PostEnabled() && MayChange());
    const bool rowPage = ctPageControl && ctPageControl->currentIndex() == RowPageIndex;
    TDnDataSet* rows = Document->Rows;
    const bool any = rows && rows->RecordCount() > 0;
    ctGroupBoxKag->setVisible(rowPage && any && Text(rows->GetFieldValue(QStringLiteral("_ISHAND_"))) == QLatin1String("0"));
    const bool mayAdd = rowPage && any && RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))) == 0
                        && !rows->ctClientDataSet1->ReadOnly() && ReferenceServices()->HasWriteRight(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    cmdAddKag->setEnabled(mayAdd);
    if (auto* button = findChild<QWidget*>(QStringLiteral("ctBitBtnAddKag")))
        button->setEnabled(mayAdd);
}

bool TD2207DocForm::cmdWriteExecute()
{
    Interchange::RecalcUtilityDocSum(Document);
    return TInterchangeDocForm::cmdWriteExecute();
}

void TD2207DocForm::ShowTotalDebt()
{
    if (!ctEditTotalDebt || !Document || !Document->Rows)
        return;
    TDnDataSet* rows = Document->Rows;
    ctEditTotalDebt->setText(rows->RecordCount() > 0 ? QString::number(Interchange::UtilityTotalDebt(rows), 'f', 2) : QString());
}

void TD2207DocForm::cmdGetSaldoExecute()
{
    if (!Document || !Document->Rows)
        return;
    Interchange::TransferUtilityBalances(Document);
    Modified = true;
    ShowValues();
    ShowTotalDebt();
}

void TD2207DocForm::AfterLoad()
{
    Interchange::RecalcUtilityDocSum(Document);
}

void TD2207DocForm::cmdFillExecute()
{
    if (!Document || !Document->Rows)
        return;
    Interchange::FillUtilityDebtsFromDebts(Document);
    Modified = true;
    ShowValues();
    ShowTotalDebt();
}

void TD2207DocForm::cmdAddKagExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return;
    if (!ReferenceServices()->HasWriteRight(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"))
        || !ReferenceServices()->HasWriteRight(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"))) {
        ShowMessageBox(QStringLiteral("Нет прав на изменение справочников \"Контрагенты\" и \"Договоры\""), QStringLiteral("Контроль"),
                       MB_ICONERROR);
        return;
    }
    int kag = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_")));
    const QString inn = Text(rows->GetFieldValue(QStringLiteral("_CODEKAG_")));
    const QString name = Text(rows->GetFieldValue(QStringLiteral("_DESCRKAG_")));
    const QString contract = Text(rows->GetFieldValue(QStringLiteral("_CODEDOG_")));
    if (kag == 0 && (!inn.isEmpty() || !name.isEmpty()))
        kag = AddLoadedCounterparty(inn, name);
    if (kag == 0)
        return;
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(kag));
    if (!contract.isEmpty()) {
        TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), -1);
        book.AddCondition(QStringLiteral("ID_ = -1"), true);
        if (book.IsReady && book.Open()) {
            book.Insert();
            book.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(contract));
            book.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Договор №") + contract));
            book.SetFieldValue(QStringLiteral("_COMMENT_"), cds::Value(name));
            book.SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(kag));
            book.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
            if (book.Post() && book.ApplyUpdates()) {
                const int dog = RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
                rows->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(dog));
                ctRefChoiceFrameDOG->SyncToID(dog);
            } else
                ShowMessageBox(QStringLiteral("Договор не удалось записать в справочник"), QStringLiteral("Ошибка"), MB_ICONERROR);
        }
    }
    rows->Post();
    Modified = true;
    ctRefChoiceFrameKAGRow->SyncToID(kag);
    ShowValues();
}
