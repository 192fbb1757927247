#include "windows/references/uAboutAccountForm.h"

#include "core/data/uDnDataSet.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TAboutAccountForm::TAboutAccountForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                                     const QString& saveFormName, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(ctPanelMain);
    layout->setContentsMargins(0, 0, 0, 0);
    ctMemo = new QPlainTextEdit(ctPanelMain);
    ctMemo->setObjectName(QStringLiteral("ctMemo"));
    ctMemo->setReadOnly(true);
    layout->addWidget(ctMemo);
    resize(500, 400);
}

void TAboutAccountForm::ShowDescription()
{
    const QString code = toolTip().trimmed();
    QString text;
    if (!code.isEmpty()) {
        TDnDataSet set(nullptr, QStringLiteral("СИСТЕМНАЯ.ОПИСАНИЕ_СЧЕТОВ"), -1, false, false);
        if (set.IsReady && set.AddFieldCondition(QStringLiteral("_CODE_"), cds::Value(code), QStringLiteral("="), QStringLiteral("and"), true)
            && !set.ctClientDataSet1->IsEmpty())
            text = set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    }
    ctMemo->setPlainText(text.isEmpty() ? QStringLiteral("Описание счета ") + code + QStringLiteral(" отсутствует.") : text);
}

bool TAboutAccountForm::event(QEvent* e)
{
    const bool result = TCustomMDIForm::event(e);
    if (e->type() == QEvent::ToolTipChange)
        ShowDescription();
    return result;
}

void TAboutAccountForm::Register()
{
    MDIFormFactory().Register(QStringLiteral("TAboutAccountForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TAboutAccountForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
