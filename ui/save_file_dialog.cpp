#include "ui/save_file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStorageInfo>

#include "document/program.h"

namespace {

// Icons and type names from a file's kind and name alone. Qt's own provider reads a file
// whose name has no known extension to guess its type, and reading some files never
// ends: the kernel's log /proc/kmsg waits for the next message. The dialog's listing,
// and the dialog's end, which waits for the listing, would then wait for good.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot()) return icon(Drive);
        if (info.isDir()) return icon(Folder);
        const QIcon themed = QIcon::fromTheme(byName(info).iconName());
        return themed.isNull() ? icon(File) : themed;
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot()) return QStringLiteral("Drive");
        if (info.isDir()) return QStringLiteral("Folder");
        const QMimeType mime = byName(info);
        if (mime.isDefault() || mime.comment().isEmpty()) return QStringLiteral("File");
        return mime.comment();
    }

private:
    QMimeType byName(const QFileInfo& info) const
    {
        return mimeTypes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
    QMimeDatabase mimeTypes_;
};

// A folder the dialog may open in: there, a folder, writable, and no pseudo file system.
bool usable(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable() && !inPseudoFileSystem(folder);
}

}  // namespace

bool inPseudoFileSystem(const QString& folder)
{
    // By place first: a container may mount /dev as an ordinary tmpfs.
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty()) path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const char* top : {"/proc", "/sys", "/dev"}) {
        const QString t = QString::fromLatin1(top);
        if (path == t || path.startsWith(t + '/')) return true;
    }
    static const QByteArrayList kinds{"proc",        "sysfs",      "devtmpfs",  "devpts",     "debugfs",
                                      "tracefs",     "securityfs", "cgroup",    "cgroup2",    "configfs",
                                      "pstore",      "bpf",        "efivarfs",  "fusectl",    "mqueue",
                                      "binfmt_misc", "autofs",     "hugetlbfs", "rpc_pipefs", "nsfs"};
    const QStorageInfo storage(path);
    return storage.isValid() && kinds.contains(storage.fileSystemType());
}

QString saveDialogFolder(const QString& path)
{
    // Each step takes one name off the end, so the walk ends at the root.
    QString folder = QDir::cleanPath(path.isEmpty() ? QDir::currentPath() : QFileInfo(path).absolutePath());
    for (;;) {
        const QFileInfo info(folder);
        if (info.exists()) {
            if (inPseudoFileSystem(folder)) break;
            if (usable(folder)) return folder;
        }
        const QString parent = info.path();
        if (parent == folder || parent.isEmpty()) break;
        folder = parent;
    }
    for (const QString& fallback : {QDir::homePath(), QDir::tempPath()})
        if (usable(fallback)) return QDir::cleanPath(fallback);
    return QDir::rootPath();
}

bool runSaveFileDialog(QWidget* parent, std::string& path, std::string& title)
{
    const QString remembered = QFile::decodeName(QByteArray::fromStdString(path));
    // The dialog takes the provider as it is made, before it lists anything but the folder
    // it opens in; it must outlive the dialog.
    NameOnlyIconProvider iconProvider;
    // Made on the chosen folder: a dialog made without one lists the folder the last
    // dialog of the process, or of an earlier run, was left in, whatever that was.
    QFileDialog dialog(parent, QString(), saveDialogFolder(remembered));
    dialog.setIconProvider(&iconProvider);
    dialog.setObjectName("saveFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt takes each filter's pattern from its parentheses, so every filter names its
    // pattern once; the dialog matches them without regard to case, so "*.TXT" lists
    // design.txt as well.
    const QStringList filters{"Text Files (*.TXT)", "ASCII Files (*.ASC)", "All Files (*.*)"};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    dialog.setDefaultSuffix("txt");
    // The remembered name alone: its folder may be one the dialog must not open. A path
    // ending with '/' is the folder last used, with no name in it.
    if (!QFileInfo(remembered).fileName().isEmpty()) dialog.selectFile(QFileInfo(remembered).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QString chosen = dialog.selectedFiles().first();
    path = QFile::encodeName(chosen).toStdString();
    title = QFileInfo(chosen).fileName().toStdString();
    return true;
}

bool runDesignFileDialog(QWidget* parent, const ProgramTraits& traits, bool save, std::string& path)
{
    const QString remembered = QFile::decodeName(QByteArray::fromStdString(path));
    const QString name = traits.name;
    const QString suffix = name.toLower();
    NameOnlyIconProvider iconProvider;
    QFileDialog dialog(parent, save ? "Save design as" : "Open design", saveDialogFolder(remembered));
    dialog.setIconProvider(&iconProvider);
    dialog.setObjectName("designFileDialog");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters{name + " designs (*." + suffix + ")", "All Files (*)"};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    if (save) dialog.setDefaultSuffix(suffix);
    if (!QFileInfo(remembered).fileName().isEmpty()) dialog.selectFile(QFileInfo(remembered).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    return true;
}
