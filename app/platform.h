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
    // The dialog shows its amplitude field exactly for the Other class and names the range
    // of band numbers; called after a class change so that it follows.
    virtual void bandDialogLayoutChanged() = 0;

    // Marks an area for repainting (with background erase); repaintNow paints what is
    // marked at once instead of at the next idle moment. invalidateRect marks a rectangle
    // of client pixels, right and bottom exclusive.
    virtual void invalidate(WindowArea area) = 0;
    virtual void invalidateRect(PixelRect rect) = 0;
    virtual void repaintNow() = 0;

    // The coefficient window. showListing hands it a new listing, which replaces its whole
    // text (and counts as a change of it); clearCoefficientWindow empties it; its text,
    // possibly edited by the user, is what Save writes.
    virtual void showListing(std::string_view text) = 0;
    virtual void clearCoefficientWindow() = 0;
    virtual std::string coefficientWindowText() = 0;

    // Captions of the main window and of the coefficient window.
    virtual void setMainWindowTitle(std::string_view title) = 0;
    virtual void setCoefficientWindowTitle(std::string_view title) = 0;

    // The save file dialog, opening on `path`: text files (*.txt), ASCII files (*.asc),
    // all files; default extension txt; asks before overwriting. On OK stores the full
    // path and the bare file name and returns true; Cancel returns false.
    virtual bool saveFileDialog(std::string& path, std::string& title) = 0;

    // Between the designs of a long search: lets the window show what changed (the title
    // area's progress) and returns true when the user asked to cancel (Esc) since the search
    // began. Nothing the user does meanwhile reaches the document. A platform without a
    // user never cancels.
    virtual bool cancelRequested() { return false; }

    // The open and save dialogs of design files, opening on `path` (the last design file,
    // possibly empty): the program's design files (*.<name in lower case>), all files; the
    // save dialog adds that extension to a name without one and asks before overwriting.
    // On OK store the chosen full path and return true; Cancel returns false.
    virtual bool openDesignFileDialog(std::string& path) = 0;
    virtual bool saveDesignFileDialog(std::string& path) = 0;
};
