// The text output commands of the main window: the short list, the detailed list and this
// entry. They ask, build the text in the core and write it; the karv stays as it was.

#include "window/view.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>

#include "databox/databox.h"
#include "karv/nativename.h"
#include "karv/savefile.h"
#include "output/textoutput.h"

namespace {

const QString ListNotWritten = QStringLiteral("Вывод не сделан.");

// The boxes as their controls show them now: the controls hold the layout while the
// program runs, the box table only a snapshot of it.
QList<output::OutputBox> outputBoxes(const View& view)
{
    QList<output::OutputBox> boxes;
    for (int b = 1; b <= view.state().BoxCount; ++b)
        boxes.append({view.Box(b - 1)->Header(), view.Box(b - 1)->BoxType()});
    return boxes;
}

} // namespace

void View::connectOutput()
{
    const std::pair<const char*, void (View::*)()> commands[] = {
        {"mShortList", &View::mShortList_Click}, {"mLongList", &View::mLongList_Click},
        {"mThisEntry", &View::mThisEntry_Click}, {"mCount", &View::mCount_Click},
        {"mEmpty", &View::mEmpty_Click},         {"mFull", &View::mFull_Click},
        {"mStats", &View::mStats_Click},
    };
    auto* countBy = new QAction(QStringLiteral("Посчитать по полю…"), menu("mCounting"));
    countBy->setObjectName(QStringLiteral("mCountBy"));
    menu("mCounting")->addAction(countBy);
    connect(countBy, &QAction::triggered, this, &View::mCountBy_Click);
    for (const auto& [name, handler] : commands)
        connect(menuItem(name), &QAction::triggered, this, handler);
    connect(button("Find"), &QPushButton::clicked, this, &View::Find_Click);
}

// A text the code page cannot carry is not written at all, before any file is chosen; a
// file is replaced only once the new one is written whole, so a failed write leaves the
// old one as it was. A read-only file is not replaced, and the message says why.
bool View::writeOutput(const output::OutputText& out, const QString& notWritten)
{
    if (out.unwritable) {
        prompter_->message(output::unwritableMessage(*out.unwritable, outputBoxes(*this)),
                           Prompter::Buttons::Ok);
        return false;
    }
    const std::optional<QString> chosen = askFile(true, s_.StartDir, tofileName_);
    if (!chosen)
        return false;
    tofileName_ = *chosen;
    const karvreplace::Outcome written = savefile::writeOutput(*chosen, output::fileBytes(out.text));
    if (!written.written) {
        prompter_->message(
            karvreplace::failureMessage(
                written, QDir::toNativeSeparators(nativename::shown(*chosen)), notWritten),
            Prompter::Buttons::Ok);
    }
    return written.written;
}

// While the filter narrows the list, the two lists are of the entries shown or of all, as
// the user answers.
void View::mShortList_Click()
{
    const std::optional<std::vector<int>> positions = askShownPositions();
    if (!positions)
        return;
    if (writeOutput(output::shortList(s_, *positions), ListNotWritten))
        prompter_->message(QStringLiteral("Вывод успешный."), Prompter::Buttons::Ok);
}

void View::mLongList_Click()
{
    const std::optional<std::vector<int>> positions = askShownPositions();
    if (!positions)
        return;
    QStringList headers;
    for (int k = 1; k <= s_.BoxCount; ++k)
        headers << Box(s_.OutOrder(k) - 1)->Header();
    // Closed without OK: no file is asked for.
    const std::optional<QList<int>> lines = prompter_->getFields(headers);
    if (!lines)
        return;
    const QList<int> chosen = output::chosenPositions(*lines, s_.BoxCount);
    if (writeOutput(output::longList(s_, outputBoxes(*this), chosen, *positions), ListNotWritten))
        prompter_->message(QStringLiteral("Вывод успешен."), Prompter::Buttons::Ok);
}

// The form row holds no entry: nothing is asked and nothing written.
void View::mThisEntry_Click()
{
    const std::optional<output::OutputText> out =
        output::thisEntry(s_, outputBoxes(*this), currentPosition());
    if (out && writeOutput(*out, ListNotWritten))
        prompter_->message(QStringLiteral("Вывод успешный"), Prompter::Buttons::Ok);
}
