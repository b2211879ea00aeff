// The document commands: new, save, save as, load, naming, exit, about, and closing.

#include "window/view.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <memory>

#include "databox/databox.h"
#include "karv/karvfile.h"
#include "karv/karvinput.h"
#include "karv/savefile.h"
#include "karv/savename.h"

namespace {

const QString AskToSaveText = QStringLiteral("Карв был изменён. Сохранить?");
const QString MigrationText = QStringLiteral(
    "При переходе в новую версию необходимо дать карву имя и переместить картинки в папку "
    "с тем же названием.");

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The file a save is about to replace is copied to NAME.karv~ first, over the copy of the
// save before. Without a regular file there is nothing to keep; a copy that cannot be made
// does not stop the save.
void keepPrevious(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    const QString backup = karvfile::backupName(path);
    const QFileInfo old(backup);
    if (old.exists() && !old.isFile())
        return;
    QFile::remove(backup);
    QFile::copy(path, backup);
}

} // namespace

// The file is written whole beside the old one and only then put in its place, so a save
// that fails leaves the previous file as it was.
bool View::SaveTo(const QString& path)
{
    GetFormat();
    // Nothing is written when a value holds a character the file cannot carry or is longer
    // than a karv holds; the user is told where it is.
    if (const std::optional<karvinput::Dropped> over = karvinput::findOverlong(s_)) {
        prompter_->message(karvinput::overlongMessage(*over, s_), Prompter::Buttons::Ok);
        return false;
    }
    const std::optional<QByteArray> bytes = karvfile::writeKarv(s_, cod_);
    if (!bytes) {
        if (const std::optional<karvfile::Uncarried> u = karvfile::findUncarried(s_))
            prompter_->message(karvfile::uncarriedMessage(*u, s_), Prompter::Buttons::Ok);
        return false;
    }
    // A file the reader would refuse is not written either.
    if (bytes->size() > karvinput::MaxFileBytes) {
        prompter_->message(karvinput::tooLargeToSaveMessage(), Prompter::Buttons::Ok);
        return false;
    }
    // The old file becomes the backup in the same step that puts the new one in its place;
    // where the file system cannot do that, the old file is copied to the backup first.
    const std::optional<bool> exchanged =
        karvreplace::replaceExchanging(path, *bytes, karvfile::backupName(path), saveDevice_);
    const bool written = exchanged ? *exchanged
                                   : savefile::writeWhole(path, *bytes, [&path] { keepPrevious(path); });
    if (!written) {
        prompter_->message(QStringLiteral("Не удалось записать файл «%1». Карв не сохранён.")
                               .arg(shownPath(path)),
                           Prompter::Buttons::Ok);
    }
    return written;
}

// Only a regular file that plainly holds a karv is read; any other is refused with a word,
// before anything of the current karv is touched. What a damaged file brought that no karv
// can hold is dropped, and the user is told once, after the load.
bool View::LoadFrom(const QString& path)
{
    karvinput::FileBytes file = karvinput::readFileBytes(path);
    if (!file.refusal && !karvinput::looksLikeKarv(file.bytes, cod_))
        file.refusal = karvinput::Refusal::NotAKarv;
    if (file.refusal) {
        prompter_->message(karvinput::refusalMessage(*file.refusal, shownPath(path)),
                           Prompter::Buttons::Ok);
        return false;
    }

    // The values of the karv shown before are freed after the new one shows, not in its way.
    auto previous = std::make_shared<karv::ValueTable>();
    std::swap(*previous, s_.Values);
    QTimer::singleShot(0, this, [previous] {});
    Reset();
    karvfile::ReadNotes notes;
    const karvfile::FileFormat format = karvfile::readKarv(file.bytes, s_, cod_, [this] {
        prompter_->message(MigrationText, Prompter::Buttons::Ok);
        mNaming_Click();
        return s_.KarvName;
    }, &notes);
    file.bytes.clear();
    // The reader tells a karv that needs no cleaning as it decodes; only another is cleaned.
    const bool clean = notes.plain && format == karvfile::FileFormat::Current && !karvinput::findOverlong(s_);
    const std::vector<karvinput::Dropped> dropped =
        clean ? std::vector<karvinput::Dropped>{}
              : karvinput::cleanLoaded(s_, format == karvfile::FileFormat::Current);
    showCaption();
    rebuildList();
    Organize();
    selectPosition(0);
    TurnEdit(true);
    s_.Changed = false;
    if (!dropped.empty())
        prompter_->message(karvinput::droppedMessage(dropped, s_), Prompter::Buttons::Ok);
    return true;
}

// Yes goes on only when the karv was saved: a cancelled dialog or a failed write must not
// lead on to emptying the karv or ending the program.
bool View::askToSave()
{
    if (!s_.Changed)
        return true;
    switch (prompter_->message(AskToSaveText, Prompter::Buttons::YesNoCancel)) {
    case Prompter::Answer::Yes:
        mSave_Click();
        return !s_.Changed;
    case Prompter::Answer::No:
        return true;
    case Prompter::Answer::Ok:
    case Prompter::Answer::Cancel:
        break;
    }
    return false;
}

bool View::Form_Unload()
{
    return askToSave();
}

void View::mNew_Click()
{
    if (!askToSave())
        return;
    Reset();
    prompter_->message(QStringLiteral("Как назвать карв?"), Prompter::Buttons::Ok);
    mNaming_Click();
}

void View::mSave_Click()
{
    if (s_.KarvPath.isEmpty()) {
        mSaveAs_Click();
        return;
    }
    if (!SaveTo(s_.KarvPath))
        return;
    s_.Changed = false;
    prompter_->message(QStringLiteral("Сохранено успешно."), Prompter::Buttons::Ok);
}

void View::mSaveAs_Click()
{
    const std::optional<QString> chosen = prompter_->saveFileName(s_.StartDir, filesName_);
    // The dialog may have moved the current folder, against which picture paths resolve.
    QDir::setCurrent(s_.StartDir);
    if (!chosen)
        return;
    filesName_ = karvfile::withKarvExtension(*chosen);
    s_.KarvPath = filesName_;
    if (!SaveTo(s_.KarvPath))
        return;
    s_.Changed = false;
    prompter_->beep();
}

void View::mLoad_Click()
{
    if (!askToSave())
        return;
    const std::optional<QString> chosen = prompter_->openFileName(s_.StartDir, filesName_);
    QDir::setCurrent(s_.StartDir);
    if (!chosen)
        return;
    filesName_ = *chosen;
    loadChosen(*chosen);
}

// LoadFrom tells the user why a file was refused.
void View::loadChosen(const QString& path)
{
    LoadFrom(path);
}

// A file named on the command line (a double click on a karv) loads as if it had been
// chosen in the open dialog: nothing is asked first, since the karv is the fresh one.
void View::openAtStart(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    filesName_ = full;
    loadChosen(full);
}

// Picture values follow the new name: ".\Old\cat.bmp" becomes ".\New\\cat.bmp", which
// names the same file inside the new folder. The box controls tell which boxes hold
// pictures, since the box table is only a snapshot while the layout is edited.
void View::mNaming_Click()
{
    // Closed without OK: the karv keeps its name and its picture values.
    const std::optional<QString> name =
        prompter_->getString(QString(), QStringLiteral("Название карва:"), false);
    if (!name)
        return;
    s_.KarvName = *name;
    showCaption();
    const QString folder = QStringLiteral(".\\") + s_.KarvName + QLatin1Char('\\');
    for (int b = 1; b <= s_.BoxCount; ++b) {
        if (Box(b - 1)->BoxType() != karv::KindPicture)
            continue;
        for (int p = 1; p <= s_.EntryCount; ++p) {
            QString& v = s_.Values(s_.EntryOrder(p), b);
            const qsizetype slash = v.indexOf(QLatin1Char('\\'), 2);
            if (slash >= 0)
                v = folder + v.mid(slash);
        }
    }
}

void View::mExit_Click()
{
    if (askToSave())
        endProgram();
}

void View::mAbout_Click()
{
    const QString version = QCoreApplication::applicationVersion();
    prompter_->message(
        QStringLiteral("Ordolin%1\n\n"
                       "Картотека: карточка из полей и записи по ней, с поиском, подсчётом "
                       "и выводом списков в текстовые файлы.\n\n"
                       "Об ошибках пишите разработчикам Ordolin; приложите файл карва "
                       "и опишите шаги.")
            .arg(version.isEmpty() ? QString() : QStringLiteral(", версия ") + version),
        Prompter::Buttons::Ok);
}
