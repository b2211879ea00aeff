// The counting commands of the main window and the search prompt. Counting reads only the
// title box; without one the commands do nothing.

#include "window/view.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

#include "databox/databox.h"
#include "output/counting.h"

// While the filter narrows the list, each command first asks whether the entries shown or
// all of them are counted; the percentages are then of the entries counted.
void View::mCount_Click()
{
    if (s_.TitleBox == karv::NoTitleBox)
        return;
    const std::optional<std::vector<int>> positions = askShownPositions();
    if (!positions)
        return;
    const std::optional<QString> typed =
        prompter_->getString(QString(), QStringLiteral("Слова для подсчёта (через +):"), false);
    if (!typed)
        return;
    const std::vector<int> rows = output::rowsOf(s_, *positions);
    prompter_->message(output::wordsMessage(output::countWords(s_, *typed, rows), int(rows.size())),
                       Prompter::Buttons::Ok);
}

void View::mEmpty_Click()
{
    if (s_.TitleBox == karv::NoTitleBox)
        return;
    const std::optional<std::vector<int>> positions = askShownPositions();
    if (!positions)
        return;
    const std::vector<int> rows = output::rowsOf(s_, *positions);
    prompter_->message(output::emptyMessage(output::countEmpty(s_, rows), int(rows.size())),
                       Prompter::Buttons::Ok);
}

void View::mFull_Click()
{
    if (s_.TitleBox == karv::NoTitleBox)
        return;
    const std::optional<std::vector<int>> positions = askShownPositions();
    if (!positions)
        return;
    const std::vector<int> rows = output::rowsOf(s_, *positions);
    const int total = int(rows.size());
    prompter_->message(output::fullMessage(total - output::countEmpty(s_, rows), total),
                       Prompter::Buttons::Ok);
}

void View::mStats_Click()
{
    if (s_.TitleBox == karv::NoTitleBox)
        return;
    if (const std::optional<std::vector<int>> positions = askShownPositions())
        showReport(s_.TitleBox, false, *positions);
}

// Any box, chosen from its header as the order command offers them; a list box is counted
// by its items. The title box stays as it is.
void View::mCountBy_Click()
{
    if (s_.BoxCount == 0) {
        tell(QStringLiteral("В карве нет полей, по которым считать."));
        return;
    }
    QMenu choose(this);
    choose.setObjectName(QStringLiteral("mCountFields"));
    for (int k = 1; k <= s_.BoxCount; ++k) {
        const int b = s_.OutOrder(k);
        const QString header = Box(b - 1)->Header();
        QAction* a = choose.addAction(header.isEmpty() ? QStringLiteral("Поле %1").arg(b) : header);
        a->setObjectName(QStringLiteral("mCountBox(%1)").arg(b));
        a->setData(b);
    }
    const QAction* chosen = prompter_->popup(&choose, KarvList()->mapToGlobal(QPoint(0, 0)));
    if (!chosen)
        return;
    const int b = chosen->data().toInt();
    if (b < 1 || b > s_.BoxCount)
        return;
    if (const std::optional<std::vector<int>> positions = askShownPositions())
        showReport(b, boxKind(b) == karv::KindList, *positions);
}

// The report is shown first; Yes writes it with the output file dialog, which lets the
// user name a new file as well as pick one.
void View::showReport(int b, bool byItems, const std::vector<int>& positions)
{
    const std::vector<int> rows = output::rowsOf(s_, positions);
    const int total = int(rows.size());
    const QList<output::ReportGroup> groups = output::reportGroups(s_, b, byItems, rows);
    const QString report = output::reportText(groups, total);
    if (prompter_->titledMessage(QStringLiteral("Сохранить?"), report, Prompter::Buttons::YesNo)
        != Prompter::Answer::Yes)
        return;
    if (writeOutput(output::reportFile(s_, groups, b, total), QStringLiteral("Отчёт не сохранён.")))
        tell(QStringLiteral("Отчёт сохранён"));
}

void View::Find_Click()
{
    const std::optional<QString> word =
        prompter_->getString(QString(), QStringLiteral("Искать:"), false);
    if (!word)
        return;
    s_.SearchWord = *word;
    lastFindAll_ = false;
    Next_Click();
}
