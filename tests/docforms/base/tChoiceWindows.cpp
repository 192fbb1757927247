// Choice windows opened from a new goods receipt in the main window's area, driven as a user does:
// the chart of accounts searched by typing and chosen for "К.сч", its analytics chosen after it,
// and choice windows closed in every order, also with their document, also by a second "Закрыть".

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uFormDocumentFactory.h"

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/references/uReferenceForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tDocumentFixture;

namespace tChoiceWindows {

const QString kKind = QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ");
const QString kKey = QStringLiteral("etD0501DocForm");

class TReceiptForm : public TCustomDocumentForm
{
public:
    using TCustomDocumentForm::TCustomDocumentForm;
};

// The user's steps. A choice window waits in a loop of its own, as in the program, so each step
// runs from whatever loop is running when its condition holds, as the user's next click would.
// Run returns the name of a step whose condition never came (the choice windows still open are
// then taken away so that their loops end), empty when every step ran.
class TUserSteps : public QObject
{
public:
    void Add(const QString& name, std::function<bool()> ready, std::function<void()> act)
    {
        FSteps.push_back({name, std::move(ready), std::move(act)});
    }
    QString Run()
    {
        FNext = 0;
        FWaited = 0;
        FGaveUp.clear();
        Schedule(0);
        while (FNext < int(FSteps.size()) && FGaveUp.isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return FGaveUp;
    }

private:
    struct TStep
    {
        QString Name;
        std::function<bool()> Ready;
        std::function<void()> Act;
    };
    static constexpr int kTries = 1000;
    // A step not ready looks again after the program's own timers (the close queue's) had a turn.
    void Schedule(int ms)
    {
        QTimer::singleShot(ms, this, [this] { Tick(); });
    }
    void Tick()
    {
        if (FNext >= int(FSteps.size()) || !FGaveUp.isEmpty())
            return;
        TStep& step = FSteps[std::size_t(FNext)];
        if (!step.Ready()) {
            if (++FWaited < kTries) {
                Schedule(10);
                return;
            }
            FGaveUp = step.Name;
            for (const QString& name : ReferenceServices()->SelectionWindows)
                if (QWidget* w = FindMDIChildHandle(name, false))
                    w->parentWidget()->deleteLater();
            return;
        }
        FWaited = 0;
        ++FNext;
        Schedule(0);   // the next step is looked for while this one waits in a choice window
        step.Act();
    }
    std::vector<TStep> FSteps;
    int FNext = 0;
    int FWaited = 0;
    QString FGaveUp;
};

class ChoiceWindows : public TDocumentsSuite<false>
{
protected:
    static TAppConsoleForm* Main;
    static void SetUpTestSuite()
    {
        TDocumentsSuite<false>::SetUpTestSuite();
        Main = new TAppConsoleForm;
        Main->ctTimerCheckOptions->stop();
        Main->resize(1200, 900);
        Main->show();
        Main->activateWindow();
        QCoreApplication::processEvents();
        TReferenceForm::Register();
    }
    static void TearDownTestSuite()
    {
        delete Main;
        Main = nullptr;
        SetReferenceFormFactory(nullptr);
    }
    void SetUp() override
    {
        TDocumentsSuite<false>::SetUp();
        RegisterDocumentFormClass<TReceiptForm>(TFormDocumentFactory::ClassOfKey(kKey));
        TScriptedMessageBoxes::SetFailureReporter([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
    }
    void TearDown() override
    {
        for (QMdiSubWindow* sub : Main->ctMdiArea->subWindowList())
            delete sub;
        FormDocumentFactory().Unregister(TFormDocumentFactory::ClassOfKey(kKey));
        TScriptedMessageBoxes::SetFailureReporter({});
    }

public:
    // A new goods receipt in the main window, its operation showing the credit account.
    QPointer<TReceiptForm> NewReceipt()
    {
        static int serial = 0;
        const QString operation = QStringLiteral("Поступление %1").arg(++serial);
        Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("DESCR_"), operation},
                                                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                             {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                             {QStringLiteral("OWNER_"), Host().KindId(kKind)},
                                                             {QStringLiteral("ISCORGVIS_"), QStringLiteral("1")},
                                                             {QStringLiteral("ISBALGVIS_"), QStringLiteral("1")}});
        static int entity = 0;
        if (!entity)
            entity = Host().AddLegalEntity(QStringLiteral("ВЫБ-"), QString());
        Host().DefaultLegalEntityId = entity;
        auto* doc = new TDocument(nullptr, kKind, 0, true, false);
        if (!OpenDocumentForm(doc, domNew)) {
            delete doc;
            return nullptr;
        }
        QPointer<TReceiptForm> form;
        for (QMdiSubWindow* sub : Main->ctMdiArea->subWindowList())
            if (auto* f = dynamic_cast<TReceiptForm*>(sub->widget()))
                form = f;
        if (!form)
            return nullptr;
        QComboBox* combo = form->ctEnumChoiceFrameHOper->ctDBComboBox;
        const int index = combo->findText(operation);
        if (index < 0)
            return nullptr;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        return form;
    }
    // The choice windows open now, the newest last.
    static QList<TReferenceForm*> ChoicesOpen()
    {
        QList<TReferenceForm*> list;
        for (const QString& name : ReferenceServices()->SelectionWindows)
            if (auto* w = qobject_cast<TReferenceForm*>(FindMDIChildHandle(name, false)))
                list << w;
        return list;
    }
    static TReferenceForm* Newest()
    {
        const QList<TReferenceForm*> list = ChoicesOpen();
        return list.isEmpty() ? nullptr : list.last();
    }
    static void Press(QWidget* window, const char* button)
    {
        auto* b = window ? window->findChild<TDnButton*>(QString::fromLatin1(button)) : nullptr;
        ASSERT_TRUE(b) << button;
        b->click();
    }
    // Keys typed by the user go to the control that has the focus.
    static void Type(const QString& keys)
    {
        for (const QChar c : keys) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused);
            QTest::keyClicks(focused, QString(c));
        }
    }
    static void Key(int key)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, Qt::Key(key));
    }
    // A click on the list's current cell: the window and its list take the focus.
    static void ClickCurrentCell(TReferenceForm* window)
    {
        TDnDBGrid* grid = window->ctDBGrid;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
        ASSERT_EQ(QApplication::focusWidget(), grid);
    }
    // The row of the choice window the user chose by its id, chosen with "Выбрать".
    static void ChooseRow(TReferenceForm* window, int id)
    {
        ASSERT_TRUE(window->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true));
        window->ctDBGrid->SyncFromDataSet();
        Press(window, "btn_cmdChoose");
    }
    // What the field of the account shows the user: the edit over it while it is typed into.
    static QString Shown(TAnalitFrame* frame)
    {
        return (frame->ctMaskEdit->isVisible() ? frame->ctMaskEdit : frame->ctAccountFrame->ctDBEdit)->text().trimmed();
    }
    // Frames of the main window's area that have lost their window.
    static int EmptyFrames()
    {
        int n = 0;
        for (QMdiSubWindow* sub : Main->ctMdiArea->subWindowList())
            n += sub->widget() == nullptr;
        return n;
    }
    int Party(const QString& name)
    {
        return Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                             {{QStringLiteral("DESCR_"), name}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    }
};

TAppConsoleForm* ChoiceWindows::Main = nullptr;

int HeaderId(TReceiptForm* form, const char* key)
{
    return RefIdOf(form->Document->HeaderValue(QString::fromLatin1(key)));
}

// The steps of the new user: "К.сч" "...", "60" typed into the chart's window and Escape, 60.01
// chosen; the counterparty chosen for "Ан-ка 1"; the contracts' choice opened for "Ан-ка 2" and
// closed with "Закрыть", then the chart's window, if it were still there.
TEST_F(ChoiceWindows, TheChartSearchedByTypingGivesTheAccountAndItsAnalyticsKeepIt)
{
    const int a60 = AccountIdByCode(QStringLiteral(" 60")), a6001 = AccountIdByCode(QStringLiteral(" 60.01"));
    ASSERT_TRUE(a60 > 0 && a6001 > 0);
    const int party = Party(QStringLiteral("Поставщик оборудования"));
    QPointer<TReceiptForm> form = NewReceipt();
    ASSERT_TRUE(form);
    TAnalitFrame* ks = form->ctAnalitFrameKS;
    ASSERT_FALSE(ks->isHidden());
    TScriptedMessageBoxes questions;   // none is expected

    QPointer<TReferenceForm> chart, contracts;
    QString shownAtAnalytics;
    int changedRows = -1;
    TUserSteps steps;
    steps.Add(QStringLiteral("К.сч ..."), [] { return true; }, [ks] {
        QTest::mouseClick(ks->ctAccountFrame->ctDBEdit, Qt::LeftButton);   // the user is in the field
        QTest::mouseClick(ks->ctAccountFrame->ctSpeedButton, Qt::LeftButton);
    });
    steps.Add(QStringLiteral("\"60\" typed into the chart, Escape"), [] { return ChoicesOpen().size() == 1; }, [&] {
        chart = Newest();
        ClickCurrentCell(chart);
        Type(QStringLiteral("60"));
        EXPECT_TRUE(chart->ctEditQFind->isVisible()) << "typing searches";
        EXPECT_EQ(chart->ctEditQFind->text(), QStringLiteral("60"));
        EXPECT_EQ(chart->Book->GetCurrentItem(false), a60) << "the list stands on account 60";
        Key(Qt::Key_Escape);
        EXPECT_FALSE(chart->ctEditQFind->isVisible());
        changedRows = chart->Book->MainDataSet->HasChanges() ? 1 : 0;
    });
    steps.Add(QStringLiteral("60.01 chosen"), [&] { return !chart.isNull() && chart->ctDBGrid->hasFocus(); }, [&] {
        Key(Qt::Key_Return);   // into the group 60
        Key(Qt::Key_Down);
        EXPECT_EQ(chart->Book->GetCurrentItem(false), a6001);
        Key(Qt::Key_Return);   // chosen
    });
    steps.Add(QStringLiteral("Ан-ка 1 ..."), [&] { return chart.isNull() && ks->ctSpeedButton[0]->isEnabled(); },
              [ks] { QTest::mouseClick(ks->ctSpeedButton[0], Qt::LeftButton); });
    steps.Add(QStringLiteral("the counterparty chosen"), [] { return ChoicesOpen().size() == 1; }, [party] { ChooseRow(Newest(), party); });
    steps.Add(QStringLiteral("Ан-ка 2 ..."), [&] { return ChoicesOpen().isEmpty() && HeaderId(form, "_IDANL1KS_") == party; },
              [ks] { QTest::mouseClick(ks->ctSpeedButton[1], Qt::LeftButton); });
    steps.Add(QStringLiteral("the contracts closed"), [] { return !ChoicesOpen().isEmpty(); }, [&] {
        shownAtAnalytics = Shown(ks);
        contracts = Newest();
        Press(contracts, "ctBitBtnCancel");
    });
    steps.Add(QStringLiteral("the chart closed"), [&] { return contracts.isNull(); }, [&] {
        if (chart)
            Press(chart, "ctBitBtnCancel");
    });
    steps.Add(QStringLiteral("every choice window gone"), [] { return ChoicesOpen().isEmpty(); }, [] {});
    EXPECT_EQ(steps.Run().toStdString(), std::string());

    EXPECT_EQ(changedRows, 0) << "typing changed no row of the chart";
    EXPECT_TRUE(shownAtAnalytics.startsWith(QStringLiteral("60.01"))) << shownAtAnalytics.toStdString();
    ASSERT_TRUE(form);
    EXPECT_EQ(HeaderId(form, "_IDACCKS_"), a6001);
    EXPECT_EQ(HeaderId(form, "_IDANL1KS_"), party);
    EXPECT_TRUE(Shown(ks).startsWith(QStringLiteral("60.01"))) << Shown(ks).toStdString();
    EXPECT_EQ(EmptyFrames(), 0);
    EXPECT_TRUE(questions.Asked().empty());
}

// The chart's window and the contracts' window open together from "К.сч" (the account kept from
// the operation, the chart not chosen from) and closed in every order, each "Закрыть" pressed twice
// as a user does when a window does not vanish at once; or the document closed under them. No
// choice window and no empty frame stays, and the document keeps its account and counterparty or
// closes after its choices.
TEST_F(ChoiceWindows, ChoiceWindowsCloseInAnyOrderAndWithTheirDocument)
{
    const int a6001 = AccountIdByCode(QStringLiteral(" 60.01"));
    const int party = Party(QStringLiteral("Поставщик порядка"));
    enum TFirst { ContractsFirst, ChartFirst, DocumentFirst };
    for (const TFirst first : {ContractsFirst, ChartFirst, DocumentFirst}) {
        SCOPED_TRACE(int(first));
        TScriptedMessageBoxes questions;
        QPointer<TReceiptForm> form = NewReceipt();
        ASSERT_TRUE(form);
        TAnalitFrame* ks = form->ctAnalitFrameKS;
        SetValue(form->Document->Header, "_IDACCKS_", cds::Value(a6001));
        SetValue(form->Document->Header, "_IDANL1KS_", cds::Value(party));
        QPointer<TReferenceForm> chart, contracts;
        // "Закрыть" pressed twice on the chart (contracts) window, the other one later.
        auto closeTwice = [&chart, &contracts](bool chartOne) {
            QWidget* window = chartOne ? chart.data() : contracts.data();
            Press(window, "ctBitBtnCancel");
            Press(window, "ctBitBtnCancel");
        };
        TUserSteps steps;
        steps.Add(QStringLiteral("К.сч ..."), [ks] { return ks->ctSpeedButton[1]->isEnabled(); },
                  [ks] { QTest::mouseClick(ks->ctAccountFrame->ctSpeedButton, Qt::LeftButton); });
        steps.Add(QStringLiteral("Ан-ка 2 ..."), [] { return ChoicesOpen().size() == 1; }, [ks, &chart] {
            chart = Newest();
            QTest::mouseClick(ks->ctSpeedButton[1], Qt::LeftButton);
        });
        steps.Add(QStringLiteral("the first closed"), [] { return ChoicesOpen().size() == 2; }, [&, first] {
            contracts = Newest();
            if (first == DocumentFirst) {
                questions.Queue(IDNO);   // the new document is not written
                form->close();
                return;
            }
            closeTwice(first == ChartFirst);
        });
        steps.Add(QStringLiteral("the second closed"), [&, first] {
            return first == DocumentFirst || (first == ContractsFirst ? contracts.isNull() : chart.isNull());
        }, [&, first] {
            if (first != DocumentFirst)
                closeTwice(first == ContractsFirst);
        });
        steps.Add(QStringLiteral("every choice window gone"), [&, first] {
            return ChoicesOpen().isEmpty() && (first != DocumentFirst || form.isNull());
        }, [] {});
        EXPECT_EQ(steps.Run().toStdString(), std::string());

        EXPECT_TRUE(ReferenceServices()->SelectionWindows.isEmpty());
        EXPECT_EQ(EmptyFrames(), 0);
        if (first == DocumentFirst) {
            EXPECT_TRUE(form.isNull()) << "the document closes after its choices";
            EXPECT_EQ(questions.Asked().size(), 1u);
        } else if (form) {
            EXPECT_EQ(HeaderId(form, "_IDACCKS_"), a6001);
            EXPECT_EQ(HeaderId(form, "_IDANL1KS_"), party);
            delete form->parentWidget();
        }
        questions.DiscardPending();
    }
}

}  // namespace tChoiceWindows
