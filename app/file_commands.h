#pragma once
// The File menu: New, Save and Save As on the coefficient window's text, and the questions
// before a changed listing is discarded (the program never reads a listing back); Open
// design and Save design as on design files (document/design_file.h).

#include <string>
#include <string_view>

#include "app/platform.h"

// Opens the existing file `path` without truncating it and writes, at its end, the
// values and the Post string line that a listing too large to show left out: the
// designed values, as many as were designed, in the number format, delimiter and Post
// string the listing was built with (doc.designed), in blocks of 128 values per write
// assembled in doc.listingBuffer, the rest with the Post string line in a final write.
// Returns false when the file cannot be opened or a write is short.
bool appendCoefficientValues(DesignDocument& doc, const std::string& path);

class DesignCycle;

// The file title shown in captions and messages: "(untitled)" while there is none.
std::string shownFileTitle(const DesignDocument& doc);

// Captions: "<program> - <file title>" for the main window, the file title for the
// coefficient window, followed by LISTING_EDITED_MARK while it holds edits the user typed
// (DesignDocument::listingEdited).
inline constexpr const char* LISTING_EDITED_MARK = "*";
void setMainWindowTitle(DesignCycle& cycle);
void setCoefficientWindowTitle(DesignCycle& cycle);

// Writes `text` to `path`, creating or truncating the file, in one write. False when the
// file cannot be created or the write is short.
bool writeWindowText(const std::string& path, std::string_view text);

// New: after the save prompt (when the listing changed), empties the coefficient window
// and forgets the file name. Cancel changes nothing and returns false.
bool newListing(DesignCycle& cycle);

// Save: writes the coefficient window's text (and, for a design too large to show, its
// values) to the current file, or runs Save As while untitled. "Could not write file %s"
// on failure. Returns whether the text was saved.
bool saveListing(DesignCycle& cycle);

// Save As: the save file dialog, then Save's writing step. The chosen name stays even
// when writing then fails. Returns whether the text was saved.
bool saveListingAs(DesignCycle& cycle);

// "Save current changes in %s?" with Yes, No and Cancel; Yes saves, and a save that
// fails or is cancelled turns the answer into Cancel.
MessageAnswer confirmSaveChanges(DesignCycle& cycle);

// The close request: "Are you sure you want to exit?", then the save prompt when the
// listing changed. Returns true when the program may end.
bool confirmClose(DesignCycle& cycle);

// Open design: the open dialog on the last design file, then openDesignFile. Returns
// whether a design was taken.
bool openDesign(DesignCycle& cycle);

// The design file at `path`: read (a refused file is named in an error box and changes
// nothing), then New (its save prompt's Cancel changes nothing), then the file's settings
// taken and designed (applyDesignSettings). Returns whether the design was taken.
bool openDesignFile(DesignCycle& cycle, const std::string& path);

// Save design as: the save dialog on the last design file, then the document's settings,
// with the size the size box holds, written to the chosen file ("Could not write file %s"
// when that fails). Settings the reader would refuse are not written: the box names the
// problem. Returns whether the file was written.
bool saveDesignAs(DesignCycle& cycle);
