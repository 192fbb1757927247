/*
 * Builds a budget classification code from parts chosen in reference books and hands it to another
 * object. The kind, the chosen elements and the last applied code are kept in one working record,
 * WorkRecord, to which the frames are bound. A click on a kind stores it and switches the panels;
 * this and the changes in a frame end in ctRefChoiceFrameMainctDBEditChange, which collects the
 * texts and has ComposeCode join them. The label ctStaticTextKBK holds the current code: Code()
 * reads it from there, and cmdSaveExecute posts it to Target and stores it.
 */
#include "docforms/bank/uSetKBKForm.h"

#include "docforms/cash/uCashFormKit.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace CashFormKit;

namespace {

// Describes one part: the object name of its frame, the caption, the column of the working record,
// the book to choose from, the text standing for no choice and the number of zeros that replace
// this text in the code.
struct TPartInfo
{
    const char* Frame;
    const char* Label;
    const char* Column;
    const char* Book;
    const char* Placeholder;
    int Width;
};

// Indexed by TPart, so the entries must keep the order of that enumeration, as must panels in the
// constructor. The widths add up to 20 characters for each kind: 3 + 4 + 7 + 3 + 3 for expenses
// and 3 + 14 + 3 for the others.
const TPartInfo kParts[TSetKBKForm::PartCount] = {
    {"ctRefChoiceFramePPP", "Администратор:", "IDPPP_", "СПРАВОЧНИК.ППП", "<ППП>", 3},
    {"ctRefChoiceFrameRazdel", "Раздел:", "IDRAZDEL_", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "<ПОДРАЗДЕЛЫ>", 4},
    {"ctRefChoiceFrameCelSt", "Целевая статья:", "IDCELST_", "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "<ЦЕЛЕВЫЕ_СТАТЬИ>", 7},
    {"ctRefChoiceFrameVidR", "Вид расходов:", "IDVIDR_", "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", "<ВИДЫ_РАСХОДОВ>", 3},
    {"ctRefChoiceFrameVidDoh", "Вид доходов:", "IDVIDDOH_", "СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ", "<КЛАССИФИКАЦИЯ_ДОХОДОВ>", 14},
    {"ctRefChoiceFrameInFin", "Источник фин. :", "IDINFIN_", "СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ", "<ИСТ_ФИНАНСИРОВАНИЯ>", 14},
    {"ctRefChoiceFrameOutFin", "Источник фин. :", "IDOUTFIN_", "СПРАВОЧНИК.ИСТ_ФИНАНСИРОВАНИЯ", "<ИСТ_ФИНАНСИРОВАНИЯ>", 14},
    {"ctRefChoiceFrameKOSGU", "КОСГУ:", "IDKOSGU_", "СПРАВОЧНИК.КОСГУ", "<КОСГУ>", 3}};

// The position is the button's id and, written as text, the value of _VIDKLASS_ that ComposeCode
// and the panels compare with, "0" to "3".
const char* const kKinds[4] = {"Классификация расходов", "Классификация доходов", "Ист.внутреннего финанс.дефицитов бюджетов",
                               "Ист.внешнего финанс.дефицитов бюджетов"};

}  // namespace

QString TSetKBKForm::PartPlaceholder(TPart part)
{
    return QString::fromUtf8(kParts[part].Placeholder);
}

QString TSetKBKForm::ComposeCode(const QString& kind, const QStringList& partTexts)
{
    // A list shorter than the parts is allowed: a missing text counts as empty.
    auto part = [&partTexts](TPart p) { return p < partTexts.size() ? partTexts.at(p) : QString(); };
    QList<TPart> order;
    if (kind == QStringLiteral("0"))
        order = {Ppp, Razdel, CelSt, VidR, Kosgu};
    else if (kind == QStringLiteral("1"))
        order = {Ppp, VidDoh, Kosgu};
    else if (kind == QStringLiteral("2"))
        order = {Ppp, InFin, Kosgu};
    else if (kind == QStringLiteral("3"))
        order = {Ppp, OutFin, Kosgu};
    // An unknown or empty kind leaves the order empty, so the code is empty as well.
    QString code;
    for (TPart p : order)
        code += part(p);
    // Parts without a choice become zeros: kind "1" with "092", "<КЛАССИФИКАЦИЯ_ДОХОДОВ>" and
    // "130" gives 092, fourteen zeros and 130. An empty text is not padded and makes the code
    // shorter.
    for (const TPartInfo& info : kParts)
        code.replace(QString::fromUtf8(info.Placeholder), QString(info.Width, QLatin1Char('0')));
    return code;
}

TSetKBKForm::TSetKBKForm(QObject* ownerAggregate, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, QStringLiteral("Формирование кода бюджетной классификации"), 0, QStringLiteral("SETKBK"),
                     QStringLiteral("SETKBK"), QString(), 0, parent)
{
    setObjectName(QStringLiteral("SETKBK"));
    // Closing destroys the form, so it has to be created with new, and the code has to be handed
    // over before close().
    setAttribute(Qt::WA_DeleteOnClose);
    if (ControlBar1)
        ControlBar1->hide();
    if (ctActionToolBar)
        ctActionToolBar->hide();

    // The working record of the user: created on the first use.
    WorkRecord = std::make_unique<TDnDataSet>(nullptr, QStringLiteral("ВЫБОР_КБК"));
    if (WorkRecord->IsReady) {
        WorkRecord->Open();
        if (WorkRecord->RecordCount() == 0) {
            // No kind is chosen on the first use: the user picks one.
            WorkRecord->Insert();
            WorkRecord->Post();
            WorkRecord->ApplyUpdates();
        }
        WorkRecord->First();
    }
    // Null when the record is not ready: the frames are then created without a data set, and the
    // code label starts empty.
    TDnDataSet* record = WorkRecord->IsReady ? WorkRecord.get() : nullptr;

    auto* main = new QVBoxLayout(ctPanelMain);
    ctDBRadioGroupVidKlass = new QGroupBox(QStringLiteral(" Классификатор "), ctPanelMain);
    ctDBRadioGroupVidKlass->setObjectName(QStringLiteral("ctDBRadioGroupVidKlass"));
    auto* grid = new QGridLayout(ctDBRadioGroupVidKlass);
    VidKlassButtons = new QButtonGroup(ctDBRadioGroupVidKlass);
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kKinds[i]), ctDBRadioGroupVidKlass);
        r->setObjectName(QStringLiteral("ctRadioVidKlass") + QString::number(i));
        VidKlassButtons->addButton(r, i);
        grid->addWidget(r, i / 2, i % 2);
    }
    main->addWidget(ctDBRadioGroupVidKlass);

    auto panel = [this, main](const char* name) {
        auto* w = new QWidget(ctPanelMain);
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QFormLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        main->addWidget(w);
        return w;
    };
    QWidget* pppPanel = panel("ctPanelPPP");
    ctPanelFKR = panel("ctPanelFKR");
    ctPanelVidDoh = panel("ctPanelVidDoh");
    ctPanelInFin = panel("ctPanelInFin");
    ctPanelOutFin = panel("ctPanelOutFin");
    ctPanelKOSGU = panel("ctPanelKOSGU");
    // One entry per part in the order of TPart. The three expense parts share ctPanelFKR, so they
    // are shown and hidden together.
    QWidget* panels[PartCount] = {pppPanel, ctPanelFKR, ctPanelFKR, ctPanelFKR, ctPanelVidDoh, ctPanelInFin, ctPanelOutFin, ctPanelKOSGU};
    for (int p = 0; p < PartCount; ++p) {
        auto* layout = qobject_cast<QFormLayout*>(panels[p]->layout());
        auto* line = new QWidget(panels[p]);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        Frames[p] = AddRefFrame(line, nullptr, kParts[p].Frame, QString(), record, QString::fromLatin1(kParts[p].Column),
                                QString::fromUtf8(kParts[p].Book));
        // Has to be the same string as in kParts, because ComposeCode finds an unchosen part by
        // this text.
        Frames[p]->Placeholder = QString::fromUtf8(kParts[p].Placeholder);
        Frames[p]->FieldGetText();
        if (Frames[p]->ctLabel)
            Frames[p]->ctLabel->hide();
        Names[p] = new QLabel(line);
        Names[p]->setObjectName(QString::fromLatin1(kParts[p].Frame).replace(QStringLiteral("ctRefChoiceFrame"), QStringLiteral("ctStaticText")));
        h->addWidget(Frames[p], 1);
        h->addWidget(Names[p], 1);
        layout->addRow(QString::fromUtf8(kParts[p].Label), line);
        Frames[p]->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameMainctDBEditChange(); };
        // These signals can already fire while later frames are still missing; the handler returns
        // early in that case. Both typing and leaving the field recompose the code.
        connect(Frames[p]->ctDBEdit, &QLineEdit::textChanged, this, [this] { ctRefChoiceFrameMainctDBEditChange(); });
        connect(Frames[p]->ctDBEdit, &QLineEdit::editingFinished, this, [this] { ctRefChoiceFrameMainctDBEditChange(); });
    }
    ctStaticTextKBK = new QLabel(ctPanelMain);
    ctStaticTextKBK->setObjectName(QStringLiteral("ctStaticTextKBK"));
    ctStaticTextKBK->setTextInteractionFlags(Qt::TextSelectableByMouse);
    main->addWidget(ctStaticTextKBK);
    main->addStretch(1);

    auto* bottom = new QHBoxLayout(ctPanelBottom);
    bottom->addStretch(1);
    DnButton1 = new QPushButton(QStringLiteral("Применить"), ctPanelBottom);
    DnButton1->setObjectName(QStringLiteral("DnButton1"));
    DnButton2 = new QPushButton(QStringLiteral("Закрыть"), ctPanelBottom);
    DnButton2->setObjectName(QStringLiteral("DnButton2"));
    bottom->addWidget(DnButton1);
    bottom->addWidget(DnButton2);
    connect(DnButton1, &QPushButton::clicked, this, [this] { cmdSaveExecute(); });
    connect(DnButton2, &QPushButton::clicked, this, [this] { cmdCloseExecute(); });

    connect(VidKlassButtons, &QButtonGroup::idClicked, this, [this](int id) {
        // Stored before the refresh, because Kind() reads the choice back from the record and not
        // from the buttons.
        if (WorkRecord && WorkRecord->IsReady)
            WriteValue(WorkRecord.get(), QStringLiteral("_VIDKLASS_"), cds::Value(QString::number(id)));
        ctDBRadioGroupVidKlassChange();
    });
    bool known = false;
    const int kind = Kind().toInt(&known);
    // setChecked does not emit idClicked, so the panels need the explicit call below. An empty
    // value, as on the first use, or one without a button leaves the group unchecked.
    if (QAbstractButton* b = known ? VidKlassButtons->button(kind) : nullptr)
        b->setChecked(true);
    // Has to run before the label is set, since it recomposes the code and would overwrite the
    // stored one.
    ctDBRadioGroupVidKlassChange();
    // The last applied code is shown until a part changes.
    ctStaticTextKBK->setText(record ? Text(record->GetFieldValue(QStringLiteral("_CODE_"))) : QString());
}

TSetKBKForm::~TSetKBKForm()
{
    // The frames are child widgets, destroyed by the base class only after the members, WorkRecord
    // among them, are gone. Done() therefore has to be called here, while the record they are
    // bound to still exists.
    for (TRefChoiceFrame* f : Frames)
        if (f)
            f->Done();
}

QString TSetKBKForm::Kind() const
{
    // Empty without a ready record; the panels that depend on the kind are then hidden and
    // ComposeCode returns nothing.
    return WorkRecord && WorkRecord->IsReady ? Text(WorkRecord->GetFieldValue(QStringLiteral("_VIDKLASS_"))) : QString();
}

QString TSetKBKForm::Code() const
{
    // Right after opening this is the stored code, so applying without a change sends the last
    // applied code again.
    return ctStaticTextKBK->text();
}

void TSetKBKForm::ctDBRadioGroupVidKlassChange()
{
    const QString kind = Kind();
    // Only the panels in the middle depend on the kind; the administrator and КОСГУ are part of
    // every code. A hidden frame keeps its choice, which ComposeCode leaves out by the kind.
    ctPanelFKR->setVisible(kind == QStringLiteral("0"));
    ctPanelVidDoh->setVisible(kind == QStringLiteral("1"));
    ctPanelInFin->setVisible(kind == QStringLiteral("2"));
    ctPanelOutFin->setVisible(kind == QStringLiteral("3"));
    ctRefChoiceFrameMainctDBEditChange();
}

void TSetKBKForm::ctRefChoiceFrameMainctDBEditChange()
{
    // Protects the calls made while the constructor is still adding frames: until each frame
    // exists and has its book, the label stays as it is.
    for (TRefChoiceFrame* f : Frames)
        if (!f || !f->Reference)
            return;
    QStringList texts;
    for (int p = 0; p < PartCount; ++p) {
        TRefChoiceFrame* frame = Frames[p];
        QString text = frame->ctDBEdit->text();
        QString name;
        // Without a chosen element, or when the book does not return it, the name is cleared and
        // the text of the field goes into the code as typed. For an element shown as "0701 Name"
        // with the code 0701, only 0701 goes in.
        if (const int id = frame->FieldValue(); id != 0) {
            if (std::unique_ptr<TDnDataSet> element = BookElement(QString::fromUtf8(kParts[p].Book), id)) {
                name = Text(element->GetFieldValue(QStringLiteral("_DESCR_")));
                // A chosen element enters the code by its own code, whatever its book's presentation
                // shows in the frame (a code with its name by default); a text typed over it stays.
                if (text == frame->DisplayText())
                    text = Text(element->GetFieldValue(QStringLiteral("_CODE_")));
            }
        }
        texts << text;
        Names[p]->setText(name);
    }
    ctStaticTextKBK->setText(ComposeCode(Kind(), texts));
}

void TSetKBKForm::cmdSaveExecute()
{
    const QString code = Code();
    // The event carries its own copy of the code and is delivered from the event loop, so it does
    // not matter that this form closes meanwhile. postEvent takes ownership of the event, which is
    // why it is created with new and not deleted here.
    if (Target)
        QApplication::postEvent(Target.data(), new TKbkBuiltEvent(code));
    // The stored code is what the label shows at the next opening. This happens even when there is
    // no Target.
    if (WorkRecord && WorkRecord->IsReady) {
        WorkRecord->Edit();
        WorkRecord->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
        WorkRecord->Post();
        WorkRecord->ApplyUpdates();
    }
    close();
}

void TSetKBKForm::cmdCloseExecute()
{
    // Leaves without posting the code to Target and without changing _CODE_, so the last applied
    // code remains.
    close();
}
