// Showing an entry puts every value into its box again, though after moving an entry the
// same entry stays shown. A list or picture box that already shows the value as a refill
// would leave it is not filled again: a refill rebuilds the list or reads the picture file.

#include "databox/databox.h"

#include "databox/boxkind.h"
#include "databox/picturefile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

using namespace box;

void DataBox::showData(const QString& value)
{
    bool shown = false;
    if (boxType_ == KindPicture)
        shown = Pic_ && value == data_ && !pictureKey_.isEmpty() && pictureKey_ == pictureKey();
    else if (boxType_ == KindList)
        shown = listShows(value);
    if (!shown) {
        setData(value);
        return;
    }
    // The edit line as the refill leaves it: the first item's text, all of it selected
    // where the edit line has the focus, else with the cursor at its end.
    if (boxType_ == KindList) {
        if (Fras_->hasFocus()) {
            Fras_->selectAll();
        } else {
            Fras_->deselect();
            Fras_->setCursorPosition(static_cast<int>(Fras_->text().size()));
        }
    }
    emit Change();
}

// What loading the picture depends on: the file found, whether it is a regular file, its
// time and its size. The value, the current folder and the picture folder name the file.
QString DataBox::pictureKey() const
{
    if (data_.isEmpty())
        return QStringLiteral("none");
    const picturefile::Found found = picturefile::resolve(data_, pictureFolders());
    if (!found.found)
        return QStringLiteral("missing ") + found.path;
    const QFileInfo info(found.path);
    return QStringLiteral("%1 %2 %3 ")
               .arg(info.lastModified().toMSecsSinceEpoch())
               .arg(info.size())
               .arg(info.metadataChangeTime().toMSecsSinceEpoch())
           + info.absoluteFilePath();
}

QStringList DataBox::pictureFolders() const
{
    return picturefile::searchFolders(QDir::currentPath(), pictureFolder_);
}

void DataBox::setPictureFolder(const QString& folder)
{
    if (folder == pictureFolder_)
        return;
    pictureFolder_ = folder;
    // A box that gave its picture back reads it again when it is shown.
    if (boxType_ == KindPicture && Pic_ && !pictureReleased_ && pictureKey_ != pictureKey())
        Refresh(true);
}

// True when the list shows `value` as fillList leaves it: every item in its place, the
// first current and alone selected, scrolled to the start, its text in the edit line.
bool DataBox::listShows(const QString& value) const
{
    if (!Lis_ || !Fras_ || filling_)
        return false;
    // The value as normalise() makes it: a list begins with the separator.
    const bool same = value.startsWith(ItemSep)
                          ? value == data_
                          : data_.size() == value.size() + 1 && data_.startsWith(ItemSep)
                                && QStringView(data_).mid(1) == value;
    if (!same || static_cast<qsizetype>(separators().size()) != itemCount_ || Lis_->count() != itemCount_)
        return false;
    for (int i = 0; i < itemCount_; ++i)
        if (Lis_->item(i)->text() != ItemText(i + 1))
            return false;
    if (Lis_->verticalScrollBar()->value() != 0 || Lis_->horizontalScrollBar()->value() != 0)
        return false;
    if (itemCount_ == 0)
        return Lis_->currentRow() < 0 && Fras_->text().isEmpty();
    const QItemSelection selection = Lis_->selectionModel()->selection();
    return Lis_->currentRow() == 0 && selection.size() == 1 && selection.first().top() == 0
           && selection.first().bottom() == 0 && Fras_->text() == Lis_->item(0)->text();
}

void DataBox::showFound(int item, int start, int length)
{
    if ((boxType_ == KindPhrase || boxType_ == KindList) && Fras_) {
        if (boxType_ == KindList && Lis_ && item >= 1 && item <= Lis_->count()
            && Lis_->currentRow() != item - 1)
            Lis_->setCurrentRow(item - 1);
        Fras_->setFocus(Qt::OtherFocusReason);
        Fras_->setSelection(start, length);
        return;
    }
    if (boxType_ == KindText && Tex_) {
        // The area holds bare line feeds where the value holds CR LF.
        const auto breaks = [this](qsizetype from, qsizetype to) {
            return int(QStringView(data_).mid(from, to - from).count(QStringLiteral("\r\n")));
        };
        const int from = start - breaks(0, start);
        const int to = from + length - breaks(start, start + length);
        Tex_->setFocus(Qt::OtherFocusReason);
        QTextCursor c = Tex_->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        Tex_->setTextCursor(c);
        Tex_->ensureCursorVisible();
        return;
    }
    setFocus(Qt::OtherFocusReason);
}
