// The saver band: a top-most black band across the desktop that jumps
// every few seconds and closes when the operator touches mouse or keyboard.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/control.h"
#include "platform/keyboardGuard.h"
#include "platform/monitors.h"
#include "platform/toolkit.h"
#include "platform/watchdog.h"
#include "src/bandMotion.h"
#include "src/bandShape.h"
#include "src/keyGateLogic.h"

class TfrmSaver : public tk::TForm {
public:
    TfrmSaver();

    tk::TImage* imgScreen = nullptr;
    tk::TImage* imgLogo = nullptr;
    tk::TTimer* tmrMove = nullptr;
    tk::TTimer* tmrStop = nullptr;

    void FormShow(tk::TComponent* sender);
    void FormHide(tk::TComponent* sender);
    void tmrMoveTimer(tk::TComponent* sender);
    void tmrStopTimer(tk::TComponent* sender);
    void ApplicationMessage(tk::TMessage& msg, bool& handled);

    // Undoes what the show sequence did to the environment (hook, cursor);
    // safe to call on any path, any number of times.
    void RestoreEnvironment();

protected:
    void ComponentsCreated() override;
    bool FormMessage(uint32_t msg, uint64_t wParam, int64_t lParam, int64_t& result) override;

private:
    // The operator moved or pressed a key: the band goes.
    void Dismiss();
    // The cursor read at (x, y), by the poll or from a mouse message.
    void CursorSeen(int32_t x, int32_t y, bool fromPoll);
    // Left, width and height from the desktop (the band's group of monitors)
    // and the band's picture with them; the next jump places the windows.
    void LayOutBand(const TRect& desktop);
    // Measures the monitors and gives each group of them its band: this form
    // the first group's, the other bands the others'.
    void LayOutBands();
    // The bands in use, this form first: the order they draw their places in.
    std::vector<TfrmSaver*> Bands() const;
    // Whether the desktop, the list of monitors or a monitor's DPI differs
    // from the last layout.
    bool LayoutChanged() const;
    // This band's next place, from its own movement state.
    TMovePlace NextPlace();
    // The rectangles of the screen this band shows at top, less the rows
    // kept clear on each monitor; within its own group's rectangle when
    // asked, as what overhangs it would lie on another group's monitors.
    std::vector<TRect> PiecesAt(int32_t top, bool withinGroup, const std::vector<TMonitorStrips>& strips) const;
    // What a band of another group needs to paint: set up when it is made.
    void PreparePicture();
    // The jump of every band: each laid out as its pieces, all windows moved
    // together, what moved repainted.
    void JumpBands();
    // The other groups' bands show, once placed.
    void ShowBands();
    // The display configuration changed: span the new desktop at once.
    void FollowDesktop();
    void OnDisplayChange();
    // A monitor's scale may have changed: followed when the layout did.
    void OnScaleChange();
    void OnDpiChange(int32_t dpi);
    std::vector<TRect> LayeredAreas();
    void PaintPicture(tk::Hdc dc, const TRect& clipInImage, int32_t originX, int32_t originY);

    // The band picture's parameters, fixed at show time.
    int32_t pictureWidth_ = 0;
    int32_t pictureHeight_ = 0;
    bool pictureBorders_ = false;
    int32_t bandLeft_ = 0;
    // Rows of every monitor are kept clear: the band shows as pieces.
    bool keepsClear_ = false;
    bool cursorHidden_ = false;
    TRect desktop_;
    // What the last layout measured (the first band only): the monitors
    // with their DPIs, and the physical rows kept clear on each.
    TRect virtualDesktop_;
    std::vector<platform::TMonitor> monitors_;
    std::vector<TMonitorStrips> strips_;
    // The bands are a plain set, one per group of monitors. The first (this
    // form, the main form) moves them all and ends them all; the others only
    // paint. Bands no group needs now stay made, hidden.
    TfrmSaver* leader_ = this;
    std::vector<TfrmSaver*> otherBands_;
    size_t bandsInUse_ = 1;
    TMoveState moveState_;
    // The bands' windows are being moved: a scale change heard now waits.
    bool jumping_ = false;
    // When the band last saw the display configuration change (0 never).
    uint64_t desktopChangedAtMs_ = 0;
    TMoveFilter moveFilter_;
    tk::TFont textFont_;
    // Where each text line paints, in the picture; an empty cell paints nothing.
    TRect textCells_[2];
    platform::TBandWatchdog watchdog_;
    // The control system's end request, opened when the band shows.
    std::unique_ptr<platform::TControlChannel> control_;
};

// Runs on the watchdog's thread just before it ends the process.
extern platform::TEmergencyExit SaverEmergencyExit;

// Lives beyond the band: after the band has gone it still holds back the
// key that ended it until that key is released.
extern platform::TKeyboardGuard KeyboardGuard;
// The hook's rules: which key ends the band, which keys are held back.
extern TKeyGate KeyGate;

extern TfrmSaver* frmSaver;
extern int32_t StartPosX;
extern int32_t StartPosY;
extern TRandom Generator;
