// The counting commands of the main window and the search prompt. Counting reads only the
// title box; without one the commands do nothing.

#include "window/view.h"

#include "output/counting.h"

void View::mCount_Click()
{
    if (s_.TitleBox == karv::NoTitleBox)
        return;
    const std::optional<QString> typed =
        prompter_->getString(QString(), QStringLiteral("Слова для подсчёта (через +):"), false);
    if (!typed)
        return;
    prompter_->message(output::wordsMessage(output::countWords(s_, *typed), s_.EntryCount),
                       Prompter::Buttons::Ok);
}

void View::mEmpty_Click()
{
    if (s_.TitleBox == karv::NoTitleBox)
        return;
    prompter_->message(output::emptyMessage(output::countEmpty(s_), s_.EntryCount),
                       Prompter::Buttons::Ok);
}

void View::mFull_Click()
{
    if (s_.TitleBox == karv::NoTitleBox)
        return;
    prompter_->message(output::fullMessage(output::countFull(s_), s_.EntryCount),
                       Prompter::Buttons::Ok);
}

// The report is shown first; Yes writes it with the output file dialog, which lets the
// user name a new file as well as pick one.
void View::mStats_Click()
{
    if (s_.TitleBox == karv::NoTitleBox)
        return;
    const QList<output::ReportGroup> groups = output::reportGroups(s_);
    const QString report = output::reportText(groups, s_.EntryCount);
    if (prompter_->titledMessage(QStringLiteral("Сохранить?"), report, Prompter::Buttons::YesNo)
        != Prompter::Answer::Yes)
        return;
    if (writeOutput(output::reportFile(s_, groups), QStringLiteral("Отчёт не сохранён.")))
        tell(QStringLiteral("Отчёт сохранён"));
}

void View::Find_Click()
{
    const std::optional<QString> word =
        prompter_->getString(QString(), QStringLiteral("Искать:"), false);
    if (!word)
        return;
    doc_.setSearchWord(*word);
    lastFindAll_ = false;
    Next_Click();
}
