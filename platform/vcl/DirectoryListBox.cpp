/*
 * Shows a folder as a Windows-style directory list. There is one line per step from the drive root
 * down to the open folder, each indented one level further, followed by that folder's subfolders
 * in name order. m_paths runs parallel to the lines and holds the full path of each, so activating
 * a line opens that path. Opening a folder also makes it the process's current folder, points any
 * linked file list at it and lets a linked drive combo follow the drive. OnChange fires only for
 * opens requested with notify set, and only when the folder actually changed.
 */
#include <vcl/DirectoryListBox.h>

#include "Internal.h"
#include <vcl/Application.h>
#include <vcl/DriveComboBox.h>
#include <vcl/FileListBox.h>

#include <runtime/FileNames.h>
#include <runtime/SysUtils.h>
#include <windows/Windows.h>

#include <QApplication>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cctype>

namespace vcl {

namespace {

// Item data slot that holds a line's depth; the delegate indents each line by kIndent pixels per
// level.
constexpr int kLevelRole = Qt::UserRole + 2;
constexpr int kIndent = 10;

// Draws each line a level further in, as the folder tree's steps.
class IndentDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        // Moving the left edge shifts the icon and the text together; for example, a line at level
        // 2 starts 20 pixels in.
        shifted.rect.adjust(index.data(kLevelRole).toInt() * kIndent, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width grows by the same amount, so the line's size hint covers its indent.
        size.rwidth() += index.data(kLevelRole).toInt() * kIndent;
        return size;
    }
};

// "C:\Dane\" and "c:\dane" alike give the spelling on disk, "C:\Dane"; a root keeps "\".
std::string normalised(const std::string& folder) {
    std::string path = win::WindowsPath(win::HostPath(folder));
    // Trailing backslashes are removed, except from a three-character drive root such as "C:\" and
    // from a lone "\".
    while (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    return path;
}

// The steps from the root down: "C:\", "C:\Dane", "C:\Dane\Tapety".
std::vector<std::string> steps(const std::string& path) {
    std::vector<std::string> out;
    // The root is three characters for a drive path and one otherwise. For example,
    // "C:\Dane\Tapety" gives "C:\", then "C:\Dane" from the slash at index 7, then the whole path.
    std::size_t start = path.size() >= 3 && path[1] == ':' ? 3 : 1;
    // std::min keeps an empty path from being read past its end.
    out.push_back(path.substr(0, std::min(start, path.size())));
    while (start < path.size()) {
        std::size_t slash = path.find('\\', start);
        if (slash == std::string::npos)
            slash = path.size();
        out.push_back(path.substr(0, slash));
        start = slash + 1;
    }
    return out;
}

std::string lastPart(const std::string& path) {
    std::string name = rtl::ExtractFileName(path);
    // A root such as "C:\" has no name part, so the whole path is shown for it.
    return name.empty() ? path : name;
}

} // namespace

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TListBox(owner) {
    auto* list = WidgetAs<QListWidget>();
    list->setItemDelegate(new IndentDelegate(list));
    // Enter or a double click on a line opens its folder.
    QObject::connect(list, &QListWidget::itemActivated, SignalContext(),
                     [this](QListWidgetItem*) { OpenCurrent(); });
    // The list starts on the current folder without firing OnChange.
    open(win::GetCurrentDirectory(), false);
}

TDirectoryListBox::~TDirectoryListBox() {
    // The combo's back-pointer is cleared only if it still points here, so a combo that was linked
    // to another list since keeps that link.
    if (m_driveCombo && m_driveCombo->m_dirList == this)
        m_driveCombo->m_dirList = nullptr;
}

bool TDirectoryListBox::SetDirectory(const std::string& folder) {
    return open(folder, true);
}

char TDirectoryListBox::Drive() const {
    if (m_directory.size() >= 2 && m_directory[1] == ':')
        return static_cast<char>(std::toupper(static_cast<unsigned char>(m_directory[0])));
    return 0;
}

bool TDirectoryListBox::SetDrive(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // Asking for the drive already open reopens nothing and reports success.
    if (letter == Drive())
        return true;
    // A different drive is opened at its root.
    return open(std::string(1, letter) + ":\\", true);
}

bool TDirectoryListBox::WantsKey(WORD key, TShiftState shift) const {
    return key == VK_RETURN && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl);
}

std::string TDirectoryListBox::GetItemPath(int index) const {
    return index >= 0 && index < static_cast<int>(m_paths.size()) ? m_paths[index] : std::string();
}

void TDirectoryListBox::OpenCurrent() {
    const std::string path = GetItemPath(ItemIndex());
    // Activating the line of the folder already open does nothing.
    if (!path.empty() && path != m_directory)
        open(path, true);
}

void TDirectoryListBox::Update() {
    // Re-reads the subfolders of the same folder; since the path is unchanged, OnChange does not
    // fire.
    open(m_directory, false);
}

void TDirectoryListBox::SetFileList(TFileListBox* list) {
    m_fileList = list;
    if (!list)
        return;
    // When the file list's widget is destroyed the link is cleared, so open never calls a dead
    // list. The equality check leaves alone a list linked later by another call.
    QObject::connect(list->Widget(), &QObject::destroyed, SignalContext(), [this, list] {
        if (m_fileList == list)
            m_fileList = nullptr;
    });
    // A newly linked list is pointed at the open folder straight away.
    list->SetDirectory(m_directory);
}

bool TDirectoryListBox::open(const std::string& folder, bool notify) {
    if (folder.empty() || !win::DirectoryExists(folder))
        return false;
    const std::string path = normalised(folder);
    // The folder the list opens becomes the process's current folder, as the platform's does.
    if (!win::SetCurrentDirectoryA(path.c_str()))
        return false;

    std::vector<std::string> subfolders;
    // The search pattern and the child paths need exactly one separator, so a root such as "C:\"
    // gets none added.
    const std::string prefix = path + (path.back() == '\\' ? "" : "\\");
    win::TSearchRec rec;
    for (int rc = win::FindFirst(prefix + "*.*", win::faDirectory, rec); rc == 0; rc = win::FindNext(rec)) {
        if ((rec.Attr & win::faDirectory) && rec.Name != "." && rec.Name != "..")
            subfolders.push_back(rec.Name);
    }
    win::FindClose(rec);
    std::sort(subfolders.begin(), subfolders.end(),
              [](const std::string& a, const std::string& b) { return rtl::AnsiNameLess(a, b); });

    // This is compared before m_directory is overwritten; reopening the same folder never counts
    // as a change.
    const bool changed = path != m_directory;
    m_directory = path;
    m_paths.clear();
    auto* list = WidgetAs<QListWidget>();
    QStyle* style = QApplication::style();
    {
        // The list widget's signals are blocked while the lines are rebuilt, so clearing the lines
        // and setting the current row emit nothing halfway through.
        const QSignalBlocker quiet(list);
        Items().Clear();
        const std::vector<std::string> down = steps(path);
        for (std::size_t i = 0; i < down.size(); ++i) {
            std::string text = i == 0 ? down[i] : lastPart(down[i]);
            // The drive letter on the root line is shown in lower case, for example "c:\"; m_paths
            // keeps the path in the spelling found on disk.
            if (i == 0 && text.size() >= 2 && text[1] == ':')
                text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
            Items().Insert(Items().Count(), text);
            QListWidgetItem* item = list->item(list->count() - 1);
            item->setIcon(style->standardIcon(QStyle::SP_DirOpenIcon));
            item->setData(kLevelRole, static_cast<int>(i));
            m_paths.push_back(down[i]);
        }
        // The open folder is the last step line, so that row becomes the selected one.
        const int current = list->count() - 1;
        for (const std::string& name : subfolders) {
            Items().Insert(Items().Count(), name);
            QListWidgetItem* item = list->item(list->count() - 1);
            item->setIcon(style->standardIcon(QStyle::SP_DirClosedIcon));
            // Subfolders sit one level below the open folder.
            item->setData(kLevelRole, static_cast<int>(down.size()));
            m_paths.push_back(prefix + name);
        }
        list->setCurrentRow(current, QItemSelectionModel::ClearAndSelect);
    }
    // The viewport is asked to repaint once after the blocked rebuild.
    list->viewport()->update();

    // Linked controls are refreshed even when notify is false, so Update and the first open keep
    // them in step.
    if (m_fileList)
        m_fileList->SetDirectory(m_directory);
    if (m_driveCombo)
        m_driveCombo->follow(Drive());
    if (notify && changed)
        Fire(OnChange, this);
    return true;
}

} // namespace vcl
