/*
 * Creates choice frames on panels of their own and keeps a frame's book restricted to the legal
 * entity in the form's parameter record. A filter object sits on the frame and its child widgets,
 * and reads the entity again on each focus or mouse press. The two parts are independent: a new
 * frame is unrestricted by this code until it is passed to FollowEntityOwner.
 */
#include "reports/budgetreports/uEntityOwnedFrame.h"

#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uCustomReportForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPointer>

namespace {

// Owned by the frame but also refers to the form. Both are held by QPointer, so an event arriving
// after either is destroyed does nothing.
class TEntityOwnerFilter : public QObject
{
public:
    TEntityOwnerFilter(TCustomReportForm& form, TRefChoiceFrame* frame) : QObject(frame), FForm(&form), FFrame(frame) {}

    void Apply()
    {
        if (!FForm || !FFrame || !FFrame->Reference)
            return;
        FFrame->Reference->SetOwnerFilter(EntityOwnerOf(*FForm));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<TCustomReportForm> FForm;
    QPointer<TRefChoiceFrame> FFrame;
};

}  // namespace

int EntityOwnerOf(TCustomReportForm& form)
{
    if (!ParamRecordReady(form.ParamRecord))
        return -99;
    const int entity = RefIdOf(form.ParamRecord->GetFieldValue(QStringLiteral("_IDURL_")));
    // No ready record and no chosen entity give the same answer, -99.
    return entity != 0 ? entity : -99;
}

void FollowEntityOwner(TCustomReportForm& form, TRefChoiceFrame* frame)
{
    if (!frame)
        return;
    auto* filter = new TEntityOwnerFilter(form, frame);
    frame->installEventFilter(filter);
    if (frame->ctDBEdit)
        frame->ctDBEdit->installEventFilter(filter);
    // Reaches direct children only; widgets nested deeper do not get the filter.
    for (QObject* button : frame->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly))
        if (button != frame->ctDBEdit && button->isWidgetType())
            button->installEventFilter(filter);
    filter->Apply();
}

// The panel belongs to ctPanelMain and the frame to the panel, so the caller deletes neither, but
// it still has to add the panel to a layout.
TRefChoiceFrame* NewPanelChoiceFrame(TCustomReportForm& form, QFrame*& panel, const char* panelName, const char* frameName,
                                     const QString& caption, const QString& field, const QString& book, bool groups)
{
    panel = new QFrame(form.ctPanelMain);
    panel->setObjectName(QString::fromLatin1(panelName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TRefChoiceFrame(panel);
    frame->setObjectName(QString::fromLatin1(frameName));
    frame->ctLabel->setText(caption);
    frame->RefTableKey = book;
    frame->IncludeGroup = groups;
    // Without a ready record the frame is still initialised and returned, only not bound to a
    // field. Book, group flag and data source are all set before Init runs.
    if (ParamRecordReady(form.ParamRecord))
        frame->SetDataSource(form.ParamRecord, field);
    frame->Init();
    layout->addWidget(frame);
    return frame;
}
