// Pictures a user can file: "Выбрать картинку…" in a picture box's popup menu and an image
// file dropped from the file manager both copy the picture into the karv's picture folder
// and store its value; the picture folder follows the karv file and, when asked, its name.

#include "window/view.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "databox/databox.h"
#include "databox/picturefile.h"
#include "output/pictureread.h"

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Only a file that the picture reader makes a picture of, within the pictures' bounds, is
// taken.
bool readsAsPicture(const QString& file) { return !pictureread::readBounded(file).isNull(); }

// The one local file a drag from the file manager carries, or nothing.
std::optional<QString> droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return std::nullopt;
    return data->urls().first().toLocalFile();
}

} // namespace

// The item stands in both popups a picture box of an editable karv opens: the layout menu
// and, while entries are typed in, the menu with "Заглавный"; in each after the menu's own
// items, which keep their places.
void View::connectPictures()
{
    auto* choose = new QAction(QStringLiteral("Выбрать картинку…"), menu("mBox"));
    choose->setObjectName(QStringLiteral("mPicture"));
    menu("mBox")->addAction(choose);
    auto* choose2 = new QAction(QStringLiteral("Выбрать картинку…"), menu("mMisk"));
    choose2->setObjectName(QStringLiteral("mPicture2"));
    menu("mMisk")->addAction(choose2);
}

void View::showPictureItems(int slot)
{
    const bool picture = Box(slot)->BoxType() == karv::KindPicture && s_.Editable;
    menuItem("mPicture")->setVisible(picture);
    menuItem("mPicture2")->setVisible(picture);
}

void View::showPictureFolder()
{
    for (DataBox* box : boxes_)
        box->setPictureFolder(s_.KarvFolder);
}

// The dialog opens in the picture folder, or where it will be made.
void View::mPicture_Click()
{
    const int slot = s_.MenuBox;
    if (Box(slot)->BoxType() != karv::KindPicture || !s_.Editable)
        return;
    const QString folder = picturefile::pictureFolder(s_.StartDir, s_.KarvFolder, s_.KarvName);
    const QString start = QFileInfo(folder).isDir() ? folder
                          : s_.KarvFolder.isEmpty() ? s_.StartDir
                                                    : s_.KarvFolder;
    const std::optional<QString> chosen =
        askFile(false, start, picturefile::dialogFilter(QImageReader::supportedImageFormats()));
    if (!chosen)
        return;
    choosePicture(slot, *chosen);
}

// The picture is filed first and the value stored after, so that the value never names a
// file that is not there; a file that is no picture is refused before anything is copied.
void View::choosePicture(int slot, const QString& file)
{
    DataBox* box = Box(slot);
    const int p = currentPosition();
    if (box->BoxType() != karv::KindPicture || !s_.Editable || p < 0)
        return;
    if (!readsAsPicture(file)) {
        prompter_->message(QStringLiteral("Файл «%1» не читается как картинка. Картинка не выбрана.")
                               .arg(shown(file)),
                           Prompter::Buttons::Ok);
        return;
    }
    const picturefile::Placed placed =
        picturefile::placePicture(file, s_.StartDir, s_.KarvFolder, s_.KarvName);
    switch (placed.error) {
    case picturefile::Placed::Error::None: break;
    case picturefile::Placed::Error::NotAFile:
        prompter_->message(QStringLiteral("Файл «%1» не читается как картинка. Картинка не выбрана.")
                               .arg(shown(file)),
                           Prompter::Buttons::Ok);
        return;
    case picturefile::Placed::Error::NoFolder:
        prompter_->message(QStringLiteral("Не удалось создать папку картинок «%1». Картинка не выбрана.")
                               .arg(shown(placed.folder)),
                           Prompter::Buttons::Ok);
        return;
    case picturefile::Placed::Error::BadName:
        prompter_->message(QStringLiteral("Имя карва «%1» не годится в имя папки картинок: оно "
                                          "пустое, «.» или «..» или в нём есть «/» или «\\». "
                                          "Картинка не выбрана. Дайте карву другое имя "
                                          "командой «Назвать».")
                               .arg(s_.KarvName),
                           Prompter::Buttons::Ok);
        return;
    case picturefile::Placed::Error::FolderIsLink:
        prompter_->message(QStringLiteral("Под именем папки картинок «%1» стоит ссылка, а через "
                                          "ссылку картинки не копируются. Картинка не выбрана.")
                               .arg(shown(placed.folder)),
                           Prompter::Buttons::Ok);
        return;
    case picturefile::Placed::Error::FolderNotMine:
        prompter_->message(QStringLiteral("Папка картинок «%1» принадлежит другому пользователю, "
                                          "и картинки в неё не копируются. Картинка не выбрана.")
                               .arg(shown(placed.folder)),
                           Prompter::Buttons::Ok);
        return;
    case picturefile::Placed::Error::NotCopied:
        prompter_->message(QStringLiteral("Не удалось скопировать картинку в папку «%1». Картинка не выбрана.")
                               .arg(shown(placed.folder)),
                           Prompter::Buttons::Ok);
        return;
    }
    const QString value = picturefile::pictureValue(s_.KarvName, placed.fileName);
    runCommand(QStringLiteral("выбор картинки"),
               [&](karv::KarvState& s) { return karv::storeValue(s, p, slot + 1, value); });
    box->setData(value);
    if (placed.copied)
        tell(QStringLiteral("Картинка скопирована в папку «%1» как «%2».")
                 .arg(shown(placed.folder), placed.fileName));
}

// A file dragged from the file manager: a picture box of an editable karv takes it as a copy
// (never a move, which would take the file away from the user's folder); every other box
// refuses it. The picture is filed after the drop has ended, so that the file manager is not
// kept waiting while it is copied or a message is shown.
bool View::pictureDragEvent(int slot, QDropEvent* drop)
{
    const std::optional<QString> file = droppedFile(drop->mimeData());
    if (!file)
        return false;
    const bool takes = slot >= 0 && Box(slot)->BoxType() == karv::KindPicture && s_.Editable
                       && (drop->possibleActions() & Qt::CopyAction);
    if (!takes) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (drop->type() == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, slot, path = *file] { choosePicture(slot, path); }, Qt::QueuedConnection);
    return true;
}

// After a rename that moved picture values into the folder of the new name: the karv's own
// picture folder, when a picture of the karv lies in it, may move with it; Нет is the default.
// A folder of the new name that is there already is left alone, and so is the old one, with
// a word.
void View::offerFolderRename(const QString& oldName, const QStringList& oldValues)
{
    const picturefile::FolderPlan plan =
        picturefile::folderRenames(s_.StartDir, s_.KarvFolder, oldValues, oldName, s_.KarvName);
    for (const picturefile::FolderMove& move : plan.moves) {
        if (prompter_->message(QStringLiteral("Переименовать и папку картинок «%1» в «%2»? Иначе "
                                              "картинки карва перестанут показываться.")
                                   .arg(shown(move.from), shown(move.to)),
                               Prompter::Buttons::YesNoDefaultNo)
            != Prompter::Answer::Yes)
            continue;
        if (!QDir().rename(move.from, move.to))
            prompter_->message(QStringLiteral("Не удалось переименовать папку «%1». Картинки остались в ней.")
                                   .arg(shown(move.from)),
                               Prompter::Buttons::Ok);
    }
    for (const picturefile::FolderMove& kept : plan.blocked)
        prompter_->message(QStringLiteral("Папка «%1» уже есть, поэтому папка картинок «%2» не "
                                          "переименована: картинки карва остались в ней.")
                               .arg(shown(kept.to), shown(kept.from)),
                           Prompter::Buttons::Ok);
}
