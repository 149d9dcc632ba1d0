#pragma once
// What the design core needs from its window system, and nothing more. The Qt layer
// implements it for the real windows; tests implement it with a recording fake that also
// scripts the user's answers.

#include <string>
#include <string_view>

#include "document/design_document.h"

enum class MessageIcon { None, Exclamation, Question };
enum class MessageButtons { Ok, OkCancel, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };
// NoWindow and BandDialog are the two owners of error boxes: the band-specs dialog while
// it is open, otherwise no window (see DesignCycle::errorOwner).
enum class MessageOwner { NoWindow, MainWindow, BandDialog };

// Areas of the main window that the core asks to repaint.
enum class WindowArea { Plot, Info, Title, Whole };

// The text fields of the band-specs dialog.
enum class BandField { Number, Amplitude, Deviation, Low, High };

class Platform {
public:
    virtual ~Platform() = default;

    // A modal message box; returns the button pressed.
    virtual MessageAnswer messageBox(MessageOwner owner, std::string_view text, std::string_view caption,
                                     MessageIcon icon, MessageButtons buttons) = 0;
    virtual void beep() = 0;
    virtual void setBusyCursor(bool busy) = 0;

    // The size box beside the NCOEFF / ORDER button. Writing it is itself a size-box
    // notification: the implementation reports it to the cycle as any other change.
    virtual std::string sizeBoxText() = 0;
    virtual void setSizeBoxText(std::string_view text) = 0;

    // The modeless band-specs dialog.
    virtual bool bandDialogOpen() = 0;
    virtual std::string bandFieldText(BandField field) = 0;
    virtual void setBandFieldText(BandField field, std::string_view text) = 0;
    // The dialog shows its amplitude field exactly for the Other class; called after a
    // class change so that it adds or removes the field.
    virtual void bandDialogLayoutChanged() = 0;

    // Marks an area for repainting (with background erase); repaintNow paints what is
    // marked at once instead of at the next idle moment.
    virtual void invalidate(WindowArea area) = 0;
    virtual void repaintNow() = 0;

    // Hands a new listing to the coefficient window, which replaces its whole text.
    virtual void showListing(std::string_view text) = 0;
};
