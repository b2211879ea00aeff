// "Печать…" and "Экспорт в PDF…": the entries asked for, as cards or as a table, through a
// print preview onto the printer, or into a PDF file.

#include "window/view.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>

#include "databox/picturefile.h"
#include "karv/nativename.h"
#include "karv/savefile.h"
#include "output/findall.h"
#include "output/karvprint.h"

void View::buildPrinting()
{
    QMenu* mKarv = menu("mKarv");
    mKarv->addSeparator();
    auto* print = new QAction(QStringLiteral("Печать…"), mKarv);
    print->setObjectName(QStringLiteral("mPrint"));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mKarv->addAction(print);
    connect(print, &QAction::triggered, this, &View::mPrint_Click);
    auto* pdf = new QAction(QStringLiteral("Экспорт в PDF…"), mKarv);
    pdf->setObjectName(QStringLiteral("mPdf"));
    mKarv->addAction(pdf);
    connect(pdf, &QAction::triggered, this, &View::mPdf_Click);
}


// What to print or write, asked of the user: the job, or nothing when the question was closed
// or there is no entry to put out (told with `nothing`).
std::optional<karvprint::Job> View::askPrintJob(const QString& title, const QString& nothing)
{
    const int current = currentPosition();
    const std::optional<Prompter::PrintChoice> choice =
        prompter_->askPrint(title, current >= 1, filtered_);
    if (!choice)
        return std::nullopt;
    GetFormat();
    karvprint::Job job;
    job.form = choice->form;
    job.positions = printlayout::positions(choice->what, current,
                                           findall::filterShown(s_, boxKinds(), filter_->text()),
                                           s_.EntryCount);
    job.pictureFolders = picturefile::searchFolders(s_.StartDir, s_.KarvFolder);
    job.font = font();
    if (job.positions.empty()) {
        tell(nothing);
        return std::nullopt;
    }
    return job;
}

void View::mPrint_Click()
{
    const std::optional<karvprint::Job> job =
        askPrintJob(QStringLiteral("Печать"), QStringLiteral("Нечего печатать: записей нет."));
    if (!job)
        return;
    if (prompter_->printPreview([&](QPrinter& printer) { karvprint::paint(printer, s_, *job); }))
        tell(QStringLiteral("Отправлено на печать записей: %1").arg(job->positions.size()));
}

void View::mPdf_Click()
{
    const std::optional<karvprint::Job> asked = askPrintJob(
        QStringLiteral("Экспорт в PDF"), QStringLiteral("Нечего выводить: записей нет."));
    if (!asked)
        return;
    const karvprint::Job& job = *asked;
    const std::optional<QString> chosen = askFile(true, s_.StartDir, pdfName_);
    if (!chosen)
        return;
    pdfName_ = *chosen;
    // A PDF of a full karv takes seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray pdf = karvprint::pdfBytes(s_, job);
    QApplication::restoreOverrideCursor();
    const QString shown = QDir::toNativeSeparators(nativename::shown(*chosen));
    if (pdf.isEmpty()) {
        prompter_->message(QStringLiteral("PDF «%1» не получился.").arg(shown), Prompter::Buttons::Ok);
        return;
    }
    const karvreplace::Outcome out = savefile::writeOutput(*chosen, pdf, saveDevice_);
    if (!out.written) {
        prompter_->message(karvreplace::failureMessage(out, shown, QStringLiteral("PDF не записан.")),
                           Prompter::Buttons::Ok);
        return;
    }
    tell(QStringLiteral("PDF записан: %1").arg(QFileInfo(*chosen).fileName()));
}
