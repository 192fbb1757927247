#include "uVNOBuild.h"

#include <QScopeGuard>

#include "reports/vno/uVNOCalculation.h"
#include "reports/vno/uVNOOutput.h"
#include "reports/workbook/uDnF1Book.h"

namespace {

// Closes the protocol row of a run however the run ends.
class TProtocolRun
{
public:
    TProtocolRun(const std::function<int(int, int)>& protocol) : FProtocol(protocol)
    {
        if (FProtocol)
            FRow = FProtocol(12, 0);
    }
    ~TProtocolRun()
    {
        if (FProtocol)
            FProtocol(13, FRow);
    }
    TProtocolRun(const TProtocolRun&) = delete;
    TProtocolRun& operator=(const TProtocolRun&) = delete;

private:
    const std::function<int(int, int)>& FProtocol;
    int FRow = 0;
};

}  // namespace

void TVNOBuild::Cancel()
{
    if (!Running)
        return;
    Running->Cancelled = true;
    Running->Totals().Cancelled = true;
}

bool TVNOBuild::Build(int journalRowId)
{
    Error.clear();
    Messages.clear();
    SavedPath.clear();
    FormTitle.clear();
    FormKind.clear();
    HandFilled = false;
    TProtocolRun run(Protocol);
    TVNOCalculation calc;
    calc.BudgetMode = BudgetMode;
    calc.OnStatus = OnStatus;
    calc.OnMessage = OnMessage;
    if (!calc.Load(journalRowId)) {
        Error = calc.Error;
        return false;
    }
    FormTitle = calc.Form.Descr;
    HandFilled = calc.Form.IsHand;
    // The names come from codes: another than a plain file name is refused before any file is
    // touched.
    if (VNOTemplateName(calc.Form.Code).isEmpty() || !IsPlainFileName(calc.Journal.FileName)) {
        Error = QStringLiteral("Недопустимое имя шаблона или файла отчета: ") + calc.Form.Code + QLatin1Char(' ') +
                calc.Journal.FileName;
        return false;
    }
    TVNOWorkbookOutput output(calc);
    output.OutputDir = OutputDir;
    output.Executor = Executor;
    output.ExecutorPosition = ExecutorPosition;
    calc.OnPass = [&](int ordinal) { return output.OutputPass(ordinal); };
    Running = &calc;
    const auto stopped = qScopeGuard([this] { Running = nullptr; });
    // A fault of the data or the workbook ends the run with its message; nothing is saved.
    bool done = false;
    try {
        done = calc.Run();
    } catch (const std::exception& e) {
        output.Error = QString::fromUtf8(e.what());
    }
    FormKind = calc.FormKind;
    Messages = calc.Messages;
    if (!done) {
        Error = !output.Error.isEmpty() ? output.Error : calc.Error;
        return false;
    }
    if (!output.Save(SavedPath)) {
        SavedPath.clear();
        Error = output.Error;
        return false;
    }
    return true;
}
