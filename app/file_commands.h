#pragma once
// The File menu: New, Save and Save As on the coefficient window's text, and the questions
// before a changed listing is discarded (the program never reads a listing back); Open
// design and Save design as on design files (document/design_file.h). The design is a
// document too: it counts as changed while it differs from the design last opened, saved or
// started from, and the questions before it is lost name it.
//
// Every file is written whole or not at all (app/output_file.h); a failed write is named by
// its full path and the system's reason ("Could not write file /x/y.h: No space left on
// device"), and changes no name.

#include <string>
#include <string_view>

#include "app/platform.h"

class OutputFile;

// Writes, into `file` after what was written to it, the values and the Post string line that
// a listing too large to show left out: the designed values, as many as were designed, in the
// number format, delimiter and Post string the listing was built with (doc.designed), in
// blocks of 128 values per write assembled in doc.listingBuffer, the rest with the Post
// string line in a final write. Returns false when a write fails (file.problem() says why).
bool appendCoefficientValues(DesignDocument& doc, OutputFile& file);

class DesignCycle;

// The file title shown in captions and messages: "(untitled)" while there is none.
std::string shownFileTitle(const DesignDocument& doc);
// The design file's name (the last part of its path): "(untitled)" while there is none.
std::string shownDesignTitle(const DesignDocument& doc);

// Captions. The main window: "<program> - <design file name>", with "*" after it while the
// design differs from that file, where a design file is open; otherwise "<program> -
// <listing's file title>". The coefficient window: the listing's file title, followed by
// LISTING_EDITED_MARK while it holds edits the user typed (DesignDocument::listingEdited).
inline constexpr const char* LISTING_EDITED_MARK = "*";
void setMainWindowTitle(DesignCycle& cycle);
void setCoefficientWindowTitle(DesignCycle& cycle);

// The design as a design file holds it: the document's settings with the size the size box
// holds (what Save design as would write).
std::string currentDesignText(DesignCycle& cycle);
// Takes the current design as the one saved: called when the program starts, and by Open
// design and Save design as.
void keepDesignAsSaved(DesignCycle& cycle);
// Whether the design differs from the one last opened, saved or started from (false while
// none was taken).
bool designChanged(DesignCycle& cycle);

// New: after the save prompt (when the listing changed), empties the coefficient window
// and forgets the listing's file name; the bands, the settings and the design file stay.
// Cancel changes nothing and returns false.
bool newListing(DesignCycle& cycle);

// Save: writes the coefficient window's text (and, for a design too large to show, its
// values) to the current file, or runs Save As while untitled. An empty window is not
// written ("The listing is empty..."). "Could not write file <full path>: <reason>" on
// failure. Returns whether the text was saved.
bool saveListing(DesignCycle& cycle);

// Save As: the save file dialog (in the folder a listing was last saved in), then Save's
// writing step. The chosen name is taken only when the file was written: after a failure the
// listing keeps its name. Returns whether the text was saved.
bool saveListingAs(DesignCycle& cycle);

// The one save prompt before work is lost, naming what would be: the changed listing ("Save
// current changes in listing.txt?"), the changed design, where `designToo` (opening another
// design, ending the program), or both. Yes saves each (the design to its file, or through
// Save design as while it has none); a save that fails or is cancelled turns the answer into
// Cancel. Asks nothing and returns No when nothing would be lost.
MessageAnswer confirmSaveChanges(DesignCycle& cycle, bool designToo = false);

// The close request: "Are you sure you want to exit?", then the save prompt for the listing
// and the design. Returns true when the program may end.
bool confirmClose(DesignCycle& cycle);

// Open design: the open dialog on the last design file (or in the folder last used for design
// files), then openDesignFile. Returns whether a design was taken.
bool openDesign(DesignCycle& cycle);

// The design file at `path`: read, and its size judged by the design command on the file's
// bands (a refused file or size is named in an error box and changes nothing), then the save
// prompt for the listing and the design (its Cancel changes nothing), then the coefficient
// window emptied, the file's settings taken and designed (applyDesignSettings). Returns
// whether the design was taken.
bool openDesignFile(DesignCycle& cycle, const std::string& path);

// Save design as: the save dialog on the last design file, then the document's settings,
// with the size the size box holds, written to the chosen file ("Could not write file <full
// path>: <reason>" when that fails, and the design keeps its file name). Settings the reader
// would refuse are not written: the box names the problem. Returns whether the file was
// written.
bool saveDesignAs(DesignCycle& cycle);
