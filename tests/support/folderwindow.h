#pragma once
// The real main window started in a folder of its own (a temporary one, or one given), so
// that what it saves and the pictures it resolves stay there; the folder the test ran in is
// current again afterwards. The prompter answers from a script.

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "window/view.h"
#include "support/scriptedprompter.h"

namespace foldertest {

template <typename Asking = ScriptedPrompter>
struct FolderWindow {
    QString before = QDir::currentPath();
    QTemporaryDir dir;
    std::unique_ptr<View> view;
    Asking* ask = nullptr;

    FolderWindow() : FolderWindow(QString()) {}
    // In `folder` instead of the temporary one.
    explicit FolderWindow(const QString& folder)
    {
        QDir::setCurrent(folder.isEmpty() ? dir.path() : folder);
        view = std::make_unique<View>();
        auto prompter = std::make_unique<Asking>();
        ask = prompter.get();
        view->setPrompter(std::move(prompter));
        view->show();
    }
    ~FolderWindow() { QDir::setCurrent(before); }

    karv::KarvState& s() { return view->state(); }
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace foldertest
