/*
 * Builds the row panel for appropriations and their change, and switches off the commands this
 * kind of document does not use. The edits are bound to row columns, while the source combo is
 * kept in step by hand: ShowSource copies the row's value into it on each cursor move, and the
 * user's choice is written back to the row. Loading and clearing come from the base class, with
 * clearing set to leave the write to a later step. The idle handler does its work after the base
 * one, which would otherwise turn the report command on again.
 */
#include "docforms/interchange/uD2208DocForm.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>

using namespace CashFormKit;

TD2208DocForm::TD2208DocForm(const TDocFormParams& params, QWidget* parent) : TInterchangeDocForm(params, parent)
{
    FormCode = QStringLiteral("2208");
    Interruptible = true;
    // Clearing then only marks the document as modified. A load still writes the emptied table
    // before it reads its file, because ClearAndWriteFirst writes pending changes.
    WriteAfterClear = false;
    LoadFailureTitle = QStringLiteral("Выгрузка");
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameKAGRow", QStringLiteral("Учреждение:"), rows, QStringLiteral("IDKAG_"),
                QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameLimKind", QStringLiteral("Вид лимита:"), rows, QStringLiteral("IDLIMKIND_"),
                QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"));
    ctDBComboBoxIFin = new QComboBox(ctTabSheetGridElement);
    ctDBComboBoxIFin->setObjectName(QStringLiteral("ctDBComboBoxIFin"));
    // The blank entry has to stay first: ShowSource falls back to index 0 for a source that is not
    // in the list.
    ctDBComboBoxIFin->addItems({QString(), QStringLiteral("БТ"), QStringLiteral("ВБ"), QStringLiteral("ВР")});
    row->addRow(QStringLiteral("Источник финансирования:"), ctDBComboBoxIFin);
    QLineEdit* sum = AddEdit(ctTabSheetGridElement, row, "ctDBEditSum", QStringLiteral("Остаток ассигнований:"));
    QLineEdit* change = AddEdit(ctTabSheetGridElement, row, "ctDBEditSumChAsg", QStringLiteral("Измнение ассигнований:"));
    ctDBEditLS = AddEdit(ctTabSheetGridElement, row, "ctDBEditLS", QStringLiteral("Лицевой счет:"));
    ctDBEditLS->setReadOnly(true);
    QPalette grey = ctDBEditLS->palette();
    // A read-only edit keeps the normal text colour, so the disabled colour is set to show that
    // nothing can be typed here.
    grey.setColor(QPalette::Text, palette().color(QPalette::Disabled, QPalette::Text));
    ctDBEditLS->setPalette(grey);
    // The budget classification of a row is not shown.
    auto [kbk, kbkLayout] = AddRowBox(row, "ctGroupBoxKBK", QStringLiteral("КБК"));
    ctGroupBoxKBK = kbk;
    // An empty column name means no data set, so that frame stays unbound; only the KOSGU and
    // DKOSGU frames get the rows.
    for (const auto& [name, caption, column, book] :
         {std::tuple{"ctRefChoiceFrameFKR", "ФКР:", "", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ"},
          std::tuple{"ctRefChoiceFrameKCSR", "КЦСР:", "", "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"},
          std::tuple{"ctRefChoiceFrameKOSGU", "КОСГУ:", "IDKOSGU_", "СПРАВОЧНИК.КОСГУ"},
          std::tuple{"ctRefChoiceFrameKVR", "КВР:", "", "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"},
          std::tuple{"ctRefChoiceFrameDKOSGU", "Доп. КОСГУ:", "IDDKOSGU_", "СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"}})
        AddRefFrame(kbk, kbkLayout, name, QString::fromUtf8(caption), *column ? rows : nullptr, QString::fromLatin1(column),
                    QString::fromUtf8(book));
    kbk->hide();
    if (rows) {
        BindEdit(sum, rows, QStringLiteral("_SUM_"));
        BindEdit(change, rows, QStringLiteral("_SUMCHASG_"));
        BindEdit(ctDBEditLS, rows, QStringLiteral("_LS_"));
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this] { ShowSource(); });
        // The activated signal comes only from a user's choice, so ShowSource can set the index
        // without writing to the row or marking the document modified.
        connect(ctDBComboBoxIFin, &QComboBox::activated, this, [this] {
            TDnDataSet* r = Document ? Document->Rows : nullptr;
            if (!r || r->RecordCount() == 0 || r->ctClientDataSet1->ReadOnly())
                return;
            WriteValue(r, QStringLiteral("_IFIN_"), cds::Value(ctDBComboBoxIFin->currentText()));
            Modified = true;
        });
    }
    // "Заполнить" and "Отчет" stand in the menu without anything to do.
    TOwnCommand fill{"cmdFill", QStringLiteral("Заполнить"), QStringLiteral("Заполнить"), nullptr, false};
    TOwnCommand report{"cmdGetReport", QStringLiteral("Отчет"), QStringLiteral("Отчет"), nullptr, false};
    SetUpFrame({LoadCommand(QStringLiteral("Загрузить данные из файла")), ClearTableCommand(QStringLiteral("Очистить")), fill, report});
    // ClearTableCommand takes a hint but fixes the caption, so the shorter caption is set
    // afterwards. The button does not take its text from the action and needs its own call.
    if (cmdClearTable)
        cmdClearTable->setText(QStringLiteral("Очистить"));
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("ctBitBtnClearTable")))
        b->setText(QStringLiteral("Очистить"));
    ShowSource();
    ApplicationEvents1Idle();
}

TD2208DocForm::~TD2208DocForm()
{
    ReleaseFocus(this);
}

void TD2208DocForm::ApplicationEvents1Idle()
{
    // The base handler enables cmdGetReport while the window is active, so the switching off below
    // must follow it and be repeated on each pass.
    TInterchangeDocForm::ApplicationEvents1Idle();
    // Neither the report nor the printing has anything to do here.
    for (const char* idle : {"cmdFill", "cmdGetReport", "cmdPrintDocument"})
        if (QAction* a = Commands ? Commands->Action(QString::fromLatin1(idle)) : nullptr)
            a->setEnabled(false);
}

void TD2208DocForm::ShowSource()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    const QString source = rows && rows->RecordCount() > 0 ? Text(rows->GetFieldValue(QStringLiteral("_IFIN_"))) : QString();
    // "ВБ" gives index 2; a text outside the list gives -1 and is shown as the blank entry, index
    // 0. The row keeps its value either way.
    const int at = ctDBComboBoxIFin->findText(source);
    ctDBComboBoxIFin->setCurrentIndex(at < 0 ? 0 : at);
}
