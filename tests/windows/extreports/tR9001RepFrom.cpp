// The window of the consolidated report of subordinate units offscreen on both storages, opened as
// the journal of documents opens it for a "ДИ_ВНО" document: its row made from the report's
// parameters and never written (the document's id is no row of the journal of reporting forms),
// the classification panel for the forms 127, 137 and 169 only, a group of accounts admitted, and
// "Отчет" handing the parameters as they stand to the build.

#include "tExtReportsFixture.h"

#include "windows/extreports/uR9001RepFrom.h"
#include "windows/journals/uInterchange.h"
#include "windows/references/uRefChoiceFrame.h"
#include "core/references/uReference.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

using namespace tVNO;

namespace {

template <class TSuite>
class R9001RepFrom : public JournalFormForm<TSuite>
{
protected:
    void TearDown() override
    {
        TVNOReport::Build9001Route() = ShowReport9001;
        JournalFormForm<TSuite>::TearDown();
    }
    static QAction* Action(QWidget* w, const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }
    // The window as the journal of documents opens it: the report of a document whose id is that
    // of row 100 of the journal of reporting forms.
    TR9001RepFrom* Open(TVNOReport& report, int form)
    {
        report.Record = {{QStringLiteral("BDATE_"), QDate(2026, 3, 31)},
                         {QStringLiteral("EDATE_"), QDate(2026, 3, 31)},
                         {QStringLiteral("IDKAG_"), 0},
                         {QStringLiteral("IDFORM_"), form}};
        if (!report.ShowForm(1))
            return nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TR9001RepFrom*>(w))
                return window;
        return nullptr;
    }
};

TYPED_TEST_SUITE(R9001RepFrom, TVNOStorages);

TYPED_TEST(R9001RepFrom, TheRowComesFromTheReportAndReachesTheBuildUnwritten)
{
    const QStringList before = this->Db->Rows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), {"ID", "IDFORM", "BDATE"});
    TVNOReport report(nullptr, 100, 10, QStringLiteral("REP9001"), QStringLiteral("ОТЧЕТ.ДИ_ВНО"));
    TR9001RepFrom* form = this->Open(report, 10);
    ASSERT_NE(form, nullptr) << this->AskedTexts();
    EXPECT_NE(form->RowId(), 100) << "not the row of the journal of reporting forms that has the document's id";
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("31.03.2026"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctPanelKBK->isHidden()) << "form 121 is not restricted by the classification";
    EXPECT_FALSE(this->Action(form, "cmdCustomElementWrite")->isEnabled());
    EXPECT_TRUE(form->ctBitBtnReport->isHidden());
    EXPECT_TRUE(form->ctDBEditComment->isHidden());
    EXPECT_TRUE(form->ctRefChoiceFrameForm->ctDBEdit->isEnabled()) << "a form can always be chosen";
    // A form of 169: the classification panel shows; a group of accounts may be chosen.
    ASSERT_TRUE(this->Db->WriteForm({{"_ID_", cds::Value(11)}, {"_CODE_", S("0503169_F169")}, {"_DESCR_", S("Сведения 169")}}, {}, {}));
    form->JournalRowSet->Edit();
    form->JournalRowSet->SetFieldValue(QStringLiteral("_IDFORM_"), cds::Value(11));
    form->JournalRowSet->SetFieldValue(QStringLiteral("_IDFKR_"), cds::Value(Kbk501));
    form->JournalRowSet->Post();
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctPanelKBK->isHidden());
    ASSERT_TRUE(form->ctRefChoiceFrameAcc->Reference);
    EXPECT_TRUE(form->ctRefChoiceFrameAcc->Reference->IncludeGroups(false, true));
    form->ctDBCheckBoxIsPodr->setChecked(true);
    // "Отчет": the parameters as they stand, typed dates included.
    form->ctDBEditEDate->setText(QStringLiteral("30.04.2026"));
    form->ctDBEditEDate->setModified(true);
    QVariantMap handed;
    TVNOReport::Build9001Route() = [&](TVNOReport& r, TDnDataSet* journal, TDnDataSet* rows) {
        handed = r.Record;
        EXPECT_EQ(journal, nullptr);
        EXPECT_EQ(rows, nullptr);
        return true;
    };
    this->Action(form, "cmdGetReport")->trigger();
    EXPECT_EQ(handed.value("IDFORM_").toInt(), 11);
    EXPECT_EQ(handed.value("IDFKR_").toInt(), int(Kbk501));
    EXPECT_EQ(handed.value("ISPODR_").toString(), QStringLiteral("1"));
    EXPECT_EQ(handed.value("BDATE_").toDate(), QDate(2026, 3, 31));
    EXPECT_EQ(handed.value("EDATE_").toDate(), QDate(2026, 4, 30));
    EXPECT_EQ(this->Db->Rows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), {"ID", "IDFORM", "BDATE"}), before) << "nothing written";
    EXPECT_EQ(this->AskedTexts(), "");
}

// The idle step also ticks inside the build's own event processing: "Отчет" and "Закрыть" stay
// held and the window cannot close until the build returns; a second "Отчет" meanwhile builds
// nothing. All come back when the build is over, also when it failed.
TYPED_TEST(R9001RepFrom, AnIdleTickDuringTheBuildLeavesItsHeldCommands)
{
    TVNOReport report(nullptr, 100, 10, QStringLiteral("REP9001"), QStringLiteral("ОТЧЕТ.ДИ_ВНО"));
    TR9001RepFrom* form = this->Open(report, 10);
    ASSERT_NE(form, nullptr) << this->AskedTexts();
    auto states = [&] {
        form->ApplicationEvents1Idle();
        return QStringLiteral("report %1 close %2 buttons %3%4 may close %5")
            .arg(this->Action(form, "cmdGetReport")->isEnabled())
            .arg(this->Action(form, "cmdCustomClose")->isEnabled())
            .arg(form->ctBitBtnGetReport->isEnabled())
            .arg(form->ctBitBtnClose->isEnabled())
            .arg(form->CanClose);
    };
    const QString idle = QStringLiteral("report 1 close 1 buttons 11 may close 1");
    EXPECT_EQ(states(), idle);
    for (const bool made : {true, false}) {
        QStringList during;
        int builds = 0;
        TVNOReport::Build9001Route() = [&](TVNOReport&, TDnDataSet*, TDnDataSet*) {
            if (++builds > 1)
                return false;
            during << states();
            form->ctBitBtnGetReport->click();
            EXPECT_FALSE(form->cmdGetReportExecute());
            return made;
        };
        EXPECT_EQ(form->cmdGetReportExecute(), made);
        EXPECT_EQ(builds, 1);
        EXPECT_EQ(during, QStringList{QStringLiteral("report 0 close 0 buttons 00 may close 0")});
        EXPECT_EQ(states(), idle);
    }
    EXPECT_EQ(this->AskedTexts(), "");
}

}  // namespace
