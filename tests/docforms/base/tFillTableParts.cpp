// The questions that start a form's "Заполнить" (TCustomDocumentForm::AskFillTableParts), driven
// offscreen through a small form whose fill button appends one row once they agree: the document
// is written first, "Сформировать табличную часть документа?" and "Очистить табличную часть?" are
// answered Yes, No or Cancel, and the rows and the extra table are kept, cleared or added to.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uFormDocumentFactory.h"

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

using namespace tDocumentFixture;

namespace {

const QString kFillKind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");
const QString kFillKey = QStringLiteral("etD0501DocForm");
const QString kFillMake = QStringLiteral("Сформировать табличную часть документа?");
const QString kFillClear = QStringLiteral("Очистить табличную часть?");

// A form with a fill of its own: one row of 7.00 once the questions agree.
class TFillForm : public TCustomDocumentForm
{
public:
    explicit TFillForm(const TDocFormParams& params) : TCustomDocumentForm(params)
    {
        auto* button = new QPushButton(QStringLiteral("Заполнить"), ctPanelHeader);
        button->setObjectName(QStringLiteral("ctBitBtnFill"));
        connect(button, &QPushButton::clicked, this, [this] { Fill(); });
    }
    bool KeepExtraTables = false;
    bool RefuseWrite = false;     // the form's own check before the write says no
    std::function<void()> OnWrite;
    int Writes = 0;
    bool cmdWriteExecute() override
    {
        ++Writes;
        if (OnWrite)
            OnWrite();
        return !RefuseWrite && TCustomDocumentForm::cmdWriteExecute();
    }

private:
    void Fill()
    {
        if (!AskFillTableParts(KeepExtraTables))
            return;
        TDnDataSet* rows = Document->Rows;
        const int npp = Document->NextRowNpp();
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), Document->JournalValue(QStringLiteral("_ID_")));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(7.0));
        rows->Post();
        Modified = true;
    }
};

class FillTableParts : public TDocumentsSuite<false>
{
protected:
    void SetUp() override
    {
        TDocumentsSuite<false>::SetUp();
        RegisterDocumentFormClass<TFillForm>(TFormDocumentFactory::ClassOfKey(kFillKey));
        Host().ReadRightHook = nullptr;
        Host().WriteRightHook = nullptr;
    }
    void TearDown() override
    {
        QList<QPointer<QWidget>> forms;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TCustomDocumentForm*>(w))
                forms << w;
        for (const QPointer<QWidget>& w : forms)
            delete w.data();
        FormDocumentFactory().Unregister(TFormDocumentFactory::ClassOfKey(kFillKey));
    }

public:
    int Entity()
    {
        static int entity = 0;
        if (!entity)
            entity = Host().AddLegalEntity(QStringLiteral("ЗТ-"), QString());
        return entity;
    }
    // A stored document with rows of 100.00 and 250.50 and one record of its extra table; its id.
    int StoredDocument(const QString& number)
    {
        auto doc = NewDocument(kFillKind, QDate(2024, 6, 3), number, Entity());
        AddRow(*doc, 1, 100, 1, 0);
        AddRow(*doc, 2, 250.5, 1, 0);
        EXPECT_TRUE(doc->Extra1) << "the kind keeps an extra table";
        if (doc->Extra1) {
            doc->Extra1->Insert();
            doc->Extra1->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
            doc->Extra1->Post();
        }
        EXPECT_TRUE(doc->ApplyDocument());
        return doc->ConnectId;
    }
    // The document in the form, opened for editing (a new one when id is 0).
    QPointer<TFillForm> Open(int id)
    {
        Host().DefaultLegalEntityId = Entity();
        auto* doc = new TDocument(nullptr, kFillKind, id, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        if (!OpenDocumentForm(doc, id == 0 ? domNew : domEdit)) {
            delete doc;
            return nullptr;
        }
        TFillForm* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TFillForm*>(w); f && !before.contains(w))
                found = f;
        if (found) {
            found->show();
            QApplication::setActiveWindow(found);
            QApplication::processEvents();
        }
        return found;
    }
    static void Type(TFillForm* form, const char* name, const QString& text)
    {
        auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit) << name;
        edit->setText(text);
        edit->setModified(true);
    }
    static QStringList Sums(TDnDataSet* rows)
    {
        QStringList sums;
        for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
            sums << QString::number(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 'f', 2);
        return sums;
    }
};

struct TFillCase
{
    const char* Name;
    bool Stored;             // a stored document with two rows and an extra record; else a new empty one
    bool Typed;              // a number typed and not written before "Заполнить"
    bool RefuseWrite;        // the form's check refuses the write
    bool KeepExtraTables;
    QList<int> Answers;
    QStringList Asked;       // the questions, in order
    bool WrittenFirst;       // the write ran before the first question
    QStringList Rows;        // the rows' sums afterwards
    int Extra;               // records of the extra table afterwards
};

}  // namespace

TEST_F(FillTableParts, WritesFirstThenAsksAndKeepsClearsOrAddsRows)
{
    const QStringList both = {kFillMake, kFillClear};
    const QList<TFillCase> cases = {
        {"no to the fill", true, true, false, false, {IDNO}, {kFillMake}, true, {"100.00", "250.50"}, 1},
        {"yes, rows cleared", true, true, false, false, {IDYES, IDYES}, both, true, {"7.00"}, 0},
        {"yes, rows kept", true, true, false, false, {IDYES, IDNO}, both, true, {"100.00", "250.50", "7.00"}, 1},
        {"yes, clearing cancelled", true, true, false, false, {IDYES, IDCANCEL}, both, true, {"100.00", "250.50"}, 1},
        {"yes, rows cleared, extra table kept", true, true, false, true, {IDYES, IDYES}, both, true, {"7.00"}, 1},
        {"nothing unwritten: no write", true, false, false, false, {IDYES, IDNO}, both, false, {"100.00", "250.50", "7.00"}, 1},
        {"write refused: nothing asked", true, true, true, false, {}, {}, true, {"100.00", "250.50"}, 1},
        {"new document: written, nothing to clear", false, true, false, false, {IDYES}, {kFillMake}, true, {"7.00"}, 0},
    };
    int number = 0;
    for (const TFillCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString docNumber = QStringLiteral("ЗТ-%1").arg(++number);
        QPointer<TFillForm> form = Open(c.Stored ? StoredDocument(docNumber) : 0);
        ASSERT_TRUE(form);
        form->KeepExtraTables = c.KeepExtraTables;
        form->RefuseWrite = c.RefuseWrite;
        if (c.Typed) {
            Type(form, "ctDBEditDocNum", docNumber + QStringLiteral("А"));
            Type(form, "ctDBEditDocDate", QStringLiteral("03.06.2024"));
        }
        TScriptedMessageBoxes boxes;
        for (int a : c.Answers)
            boxes.Queue(a);
        int askedAtWrite = -1;
        form->OnWrite = [&] {
            if (askedAtWrite < 0)
                askedAtWrite = int(boxes.Asked().size());
        };
        form->ApplicationEvents1Idle();
        auto* fill = form->findChild<QPushButton*>(QStringLiteral("ctBitBtnFill"));
        ASSERT_TRUE(fill);
        fill->click();

        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        EXPECT_EQ(asked.join(QLatin1Char('|')).toStdString(), c.Asked.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(askedAtWrite == 0, c.WrittenFirst) << "questions asked before the write: " << askedAtWrite;
        if (c.WrittenFirst && !c.RefuseWrite) {
            EXPECT_GT(RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_"))), 0);
            EXPECT_EQ(DataLayer::ValueText(form->Document->JournalValue(QStringLiteral("_DOCNUM_"))).trimmed(),
                      docNumber + QStringLiteral("А"));
            EXPECT_FALSE(form->Document->JournalRecord->HasChanges());
        }
        EXPECT_EQ(Sums(form->Document->Rows).join(QLatin1Char(' ')).toStdString(), c.Rows.join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(form->Document->Extra1);
        EXPECT_EQ(form->Document->Extra1->RecordCount(), c.Extra);
        boxes.DiscardPending();
        delete form.data();
    }
}
