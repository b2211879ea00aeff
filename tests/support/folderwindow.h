#pragma once
// The real main window started in a folder of its own (a temporary one, or one given), so
// that what it saves and the pictures it resolves stay there; the folder the test ran in is
// current again afterwards. The prompter answers from a script.

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "window/view.h"
#include "support/karvbuilder.h"
#include "support/scriptedprompter.h"
#include "support/throughdoor.h"

namespace foldertest {

// A temporary folder made current for as long as it lives (or `folder`, when one is given);
// the folder current before is current again afterwards. As the first base of a window
// fixture, it is current before the window is made, so the window starts in it.
struct InFolder {
    QString before = QDir::currentPath();
    QTemporaryDir dir;

    explicit InFolder(const QString& folder = QString())
    {
        QDir::setCurrent(folder.isEmpty() ? dir.path() : folder);
    }
    ~InFolder() { QDir::setCurrent(before); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    QString path(const QString& name) const { return dir.filePath(name); }
};

template <typename Asking = ScriptedPrompter>
struct FolderWindow : InFolder {
    std::unique_ptr<View> view;
    Asking* ask = nullptr;

    FolderWindow() : FolderWindow(QString()) {}
    // In `folder` instead of the temporary one.
    explicit FolderWindow(const QString& folder) : InFolder(folder)
    {
        view = std::make_unique<View>();
        auto prompter = std::make_unique<Asking>();
        ask = prompter.get();
        view->setPrompter(std::move(prompter));
        view->show();
    }
    // The window goes before the folder stops being current.
    ~FolderWindow() { view.reset(); }

    const karv::KarvState& s() { return view->state(); }
    // Through the door: a value stored as typing stores it, the name alone changed.
    bool store(int p, int b, const QString& value) { return doortest::store(*view, p, b, value); }
    void rename(const QString& name) { doortest::rename(*view, name); }
};

} // namespace foldertest
