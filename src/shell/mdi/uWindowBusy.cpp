#include "shell/mdi/uWindowBusy.h"

#include "shell/console/uWindowServices.h"
#include "shell/mdi/uCustomMDIForm.h"

TWindowBusy::TWindowBusy(TCustomMDIForm* window, TCustomMDIForm* locked) : FWindow(window), FLocked(locked)
{
    QueueWindowStateMessage(window, false, true);
    if (locked) {
        locked->IsLocked = true;
        QueueWindowStateMessage(locked, false, true);
    }
    WindowServices()->PostWindowStateMessages(true);
}

TWindowBusy::~TWindowBusy()
{
    // A state is busy until one with the active digit arrives: both windows get busy and active,
    // which lets them close and gives their commands back.
    try {
        if (FLocked) {
            FLocked->IsLocked = false;
            QueueWindowStateMessage(FLocked, true, true);
        }
        if (FWindow)
            QueueWindowStateMessage(FWindow, true, true);
        WindowServices()->PostWindowStateMessages(true);
    } catch (...) {
        // Delivering runs pending events: what one of them throws neither escapes (this may run
        // while another exception unwinds) nor leaves a window unable to close.
        if (FLocked) {
            FLocked->IsLocked = false;
            FLocked->CanClose = true;
        }
        if (FWindow)
            FWindow->CanClose = true;
    }
}
