#pragma once
// TWindowBusy: a long operation running in an MDI window, for as long as the object lives. The
// window is marked busy (its commands held, it cannot close) and, when the operation works for
// another window (a document form posting for the journal it was opened from), that window is
// locked the same way. The marks end when the object goes, on every way out of the operation: its
// end, a refusal, an exception, and also when a window went meanwhile. Both windows then close
// again and have their commands back.

#include <QPointer>

class TCustomMDIForm;

class TWindowBusy
{
public:
    explicit TWindowBusy(TCustomMDIForm* window, TCustomMDIForm* locked = nullptr);
    ~TWindowBusy();
    TWindowBusy(const TWindowBusy&) = delete;
    TWindowBusy& operator=(const TWindowBusy&) = delete;

private:
    QPointer<TCustomMDIForm> FWindow;
    QPointer<TCustomMDIForm> FLocked;
};
