#pragma once
// The file dialogs of the File menu (the listing's save dialog, the design files' open
// and save dialogs), and where they open. Whatever name the last
// choice left (a folder since removed, one the user may not write, a place in the
// kernel's pseudo file systems), the dialog opens in a folder it can list at once, and
// it tells files' types from their names, never from their contents, so that no file
// whose reading never ends can freeze it.

#include <QString>
#include <string>

class QWidget;
struct ProgramTraits;

// The folder the dialog opens in for the remembered file `path` (the working folder
// when there is none): walking up from the path's folder, the first one that exists and
// that the user may write; the home folder (else the temporary one) when the walk finds
// none or reaches a pseudo file system (/proc, /sys, /dev and their kind), whose
// folders the dialog never opens in.
QString saveDialogFolder(const QString& path);

// Whether `folder` lies in one of the kernel's pseudo file systems.
bool inPseudoFileSystem(const QString& folder);

// Asks for the file to save: `path` is the remembered name (possibly empty, or a folder
// ending with '/': the folder last used, with no name) and, on OK,
// the chosen one, with `title` its file name. False when the user cancels.
bool runSaveFileDialog(QWidget* parent, std::string& path, std::string& title);

// Asks for a design file of the program to open (`save` false) or to save: the program's
// design files (*.tapsmith, *.polesmith) or all files; saving adds the extension to a name
// without one and asks before overwriting. `path` is the last design file (possibly empty)
// and, on OK, the chosen one. False when the user cancels.
bool runDesignFileDialog(QWidget* parent, const ProgramTraits& traits, bool save, std::string& path);
