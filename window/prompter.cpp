#include "window/prompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "databox/twips.h"
#include "window/filecolumns.h"
#include "window/inp.h"
#include "layout/orderen.h"

QtPrompter::QtPrompter(QWidget* parent) : parent_(parent) {}

QtPrompter::~QtPrompter() = default;

Prompter::Answer QtPrompter::message(const QString& text, Buttons buttons)
{
    return titledMessage(QStringLiteral("Ordolin"), text, buttons);
}

namespace {

// A text taller than most of the screen would push a message box's buttons off it.
bool tooTall(const QString& text, const QWidget* parent)
{
    const QScreen* screen = parent && parent->screen() ? parent->screen()
                                                       : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().height() * 2 / 3 : 600;
    const QFontMetrics metrics(parent ? parent->font() : QApplication::font());
    return (text.count(QLatin1Char('\n')) + 1) * metrics.lineSpacing() > room;
}

// The width of the widest line of `text`, or `limit` when one reaches it. Shaping every line
// of a long report costs more than the dialog itself, so each line is first told from the
// advances of its characters (looked up once per character) and only the lines that could be
// the widest are measured whole, the likeliest first.
int widestLine(QStringView text, const QFont& font, int limit)
{
    const QFontMetricsF metrics(font);
    // Latin and Cyrillic in a table, anything else in a hash.
    std::vector<qreal> near(0x500, -1);
    QHash<char16_t, qreal> far;
    const auto advanceOf = [&](QChar c) {
        if (c.unicode() < near.size()) {
            qreal& a = near[c.unicode()];
            if (a < 0)
                a = metrics.horizontalAdvance(c);
            return a;
        }
        auto found = far.constFind(c.unicode());
        if (found == far.cend())
            found = far.insert(c.unicode(), metrics.horizontalAdvance(c));
        return *found;
    };
    struct Line {
        QStringView text;
        qreal estimate;
    };
    std::vector<Line> lines;
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        qreal estimate = 0;
        for (QChar c : line)
            estimate += advanceOf(c);
        lines.push_back({line, estimate});
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.estimate > b.estimate; });
    // Kerning takes a line a little way from the sum of its advances; a line estimated a
    // character's width below the widest one measured is not wider (and the view wraps a line
    // that would still not fit).
    const qreal slack = metrics.averageCharWidth();
    qreal widest = 0;
    for (const Line& line : lines) {
        if (widest >= limit || line.estimate + slack < widest)
            break;
        widest = std::max(widest, metrics.horizontalAdvance(line.text.toString()));
    }
    return std::min(static_cast<int>(std::ceil(widest)), limit);
}

// Such a text in a scrolling view above the same buttons: the chosen one, or the last one
// when the box was closed otherwise.
QMessageBox::StandardButton scrolledMessage(const QString& title, const QString& text,
                                            const QList<QMessageBox::StandardButton>& order,
                                            QMessageBox::StandardButton preferred, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(&dialog);
    view->setReadOnly(true);
    view->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    view->setAccessibleName(title);
    layout->addWidget(view);
    auto* buttonBox = new QDialogButtonBox(&dialog);
    layout->addWidget(buttonBox);
    QMessageBox::StandardButton chosen = order.last();
    for (QMessageBox::StandardButton b : order) {
        QPushButton* button =
            buttonBox->addButton(static_cast<QDialogButtonBox::StandardButton>(b));
        QObject::connect(button, &QPushButton::clicked, &dialog, [&chosen, &dialog, b] {
            chosen = b;
            dialog.accept();
        });
    }
    QPushButton* first =
        buttonBox->button(static_cast<QDialogButtonBox::StandardButton>(preferred));
    first->setDefault(true);
    first->setFocus();

    const QFontMetrics metrics(view->font());
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const int chrome = view->verticalScrollBar()->sizeHint().width() + 4 * metrics.averageCharWidth()
                       + layout->contentsMargins().left() + layout->contentsMargins().right();
    const int widthLimit = std::max(300, room.width() * 2 / 3);
    const int widest = widestLine(text, view->font(), std::max(0, widthLimit - chrome));
    dialog.resize(std::clamp(widest + chrome, 300, widthLimit), room.height() * 2 / 3);
    dialog.exec();
    return chosen;
}

// A question whose buttons say what they do: the first answers Yes, the second No, the last
// (also Escape) Cancel; the first is the default, or the last with `cancelIsDefault`.
Prompter::Answer namedChoice(const QString& title, const QString& text, QWidget* parent,
                             const QStringList& captions, const QStringList& names,
                             bool cancelIsDefault = false)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(captions[0], QMessageBox::AcceptRole);
    yes->setObjectName(names[0]);
    QPushButton* no = box.addButton(captions[1], QMessageBox::ActionRole);
    no->setObjectName(names[1]);
    QPushButton* cancel = captions.size() > 2
                              ? box.addButton(captions[2], QMessageBox::RejectRole)
                              : box.addButton(QMessageBox::Cancel);
    if (names.size() > 2)
        cancel->setObjectName(names[2]);
    // Where Enter pressed in haste would overwrite the other window's file, it cancels.
    box.setDefaultButton(cancelIsDefault ? cancel : yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return Prompter::Answer::Yes;
    if (box.clickedButton() == no)
        return Prompter::Answer::No;
    return Prompter::Answer::Cancel;
}

} // namespace

Prompter::Answer QtPrompter::titledMessage(const QString& title, const QString& text,
                                           Buttons buttons)
{
    if (buttons == Buttons::OverwriteSaveAsCancel)
        return namedChoice(title, text, parent_,
                           {QStringLiteral("Перезаписать"), QStringLiteral("Сохранить как")},
                           {QStringLiteral("Overwrite"), QStringLiteral("SaveAs")}, true);
    if (buttons == Buttons::RestoreDeleteLater)
        return namedChoice(title, text, parent_,
                           {QStringLiteral("Восстановить"), QStringLiteral("Удалить"),
                            QStringLiteral("Позже")},
                           {QStringLiteral("Restore"), QStringLiteral("Delete"),
                            QStringLiteral("Later")});
    if (buttons == Buttons::ShownAllCancel)
        return namedChoice(title, text, parent_,
                           {QStringLiteral("Показанные"), QStringLiteral("Все")},
                           {QStringLiteral("ShownOnly"), QStringLiteral("AllEntries")});
    QList<QMessageBox::StandardButton> order;
    switch (buttons) {
    case Buttons::Ok: order = {QMessageBox::Ok}; break;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: order = {QMessageBox::Yes, QMessageBox::No}; break;
    case Buttons::YesNoCancel:
    case Buttons::OverwriteSaveAsCancel:
    case Buttons::ShownAllCancel:
    case Buttons::RestoreDeleteLater:
        order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        break;
    }
    const QMessageBox::StandardButton preferred =
        buttons == Buttons::YesNoDefaultNo ? QMessageBox::No : order.first();
    QMessageBox::StandardButton chosen = QMessageBox::NoButton;
    if (tooTall(text, parent_)) {
        chosen = scrolledMessage(title, text, order, preferred, parent_);
    } else {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent_);
        // The text holds names and values of others (a file name, a lock file's user): never
        // rich text, never a live link.
        box.setTextFormat(Qt::PlainText);
        for (QMessageBox::StandardButton b : order)
            box.addButton(b);
        box.setDefaultButton(preferred);
        // Escape and the close button mean the last choice: No or Cancel, or OK alone.
        box.setEscapeButton(box.button(order.last()));
        box.exec();
        chosen = box.standardButton(box.clickedButton());
    }
    switch (chosen) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

Inp* QtPrompter::inp()
{
    if (!inp_)
        inp_ = new Inp(parent_);
    return inp_;
}

std::optional<QString> QtPrompter::getString(const QString& caption, const QString& label,
                                             bool masked)
{
    Inp* dialog = inp();
    const bool confirmed = dialog->GetString(caption, label, masked);
    const QString text = dialog->Frase();
    if (masked)
        dialog->clearFrase();
    if (!confirmed)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPrompter::openFileName(const QString& startDir, const QString& name)
{
    return fileName(false, startDir, name);
}

std::optional<QString> QtPrompter::saveFileName(const QString& startDir, const QString& name)
{
    return fileName(true, startDir, name);
}

std::optional<QString> QtPrompter::fileName(bool save, const QString& startDir,
                                            const QString& name)
{
    QFileDialog dialog(parent_);
    dialog.setProxyModel(new FileColumns(&dialog));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDirectory(startDir);
    // A name with a wildcard is the pattern the dialog lists; a plain name is offered as is
    // and the dialog lists files of its extension.
    const QString base = QFileInfo(name).fileName();
    QStringList filters;
    if (base.contains(QLatin1Char('*')) || base.contains(QLatin1Char('?'))) {
        filters << base;
    } else {
        const QString suffix = QFileInfo(base).suffix();
        if (!suffix.isEmpty())
            filters << QStringLiteral("*.") + suffix;
        if (!name.isEmpty())
            dialog.selectFile(name);
    }
    filters << QStringLiteral("*");
    dialog.setNameFilters(filters);
    // A name typed without an extension is saved with the one of the files listed, and the
    // dialog's question before replacing a file asks about that name.
    const QString listed = QFileInfo(filters.first()).suffix();
    if (save && !listed.isEmpty() && !listed.contains(QLatin1Char('*')))
        dialog.setDefaultSuffix(listed);
    // Wide and tall enough that the size, type and date columns are readable.
    dialog.resize(std::max(dialog.sizeHint().width(), twips::toPixels(11400, parent_)),
                  std::max(dialog.sizeHint().height(), twips::toPixels(7200, parent_)));
    if (auto* details = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

QAction* QtPrompter::popup(QMenu* menu, const QPoint& globalPos)
{
    return menu->exec(globalPos);
}

void QtPrompter::beep()
{
    QApplication::beep();
}

Qt::DropAction QtPrompter::drag(QDrag* drag)
{
    return drag->exec(Qt::MoveAction);
}

orderen* QtPrompter::order()
{
    if (!order_)
        order_ = new orderen(parent_);
    return order_;
}

QList<int> QtPrompter::getOrder(const QStringList& headers)
{
    return order()->GetOrder(headers);
}

std::optional<QList<int>> QtPrompter::getFields(const QStringList& headers)
{
    return order()->GetFields(headers);
}

// Which entries and how: two groups of choices, the last used ones offered again.
std::optional<Prompter::PrintChoice> QtPrompter::askPrint(const QString& title, bool entry,
                                                         bool filtered)
{
    static PrintChoice last;
    QDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("PrintChoice"));
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* whatBox = new QGroupBox(QStringLiteral("Что"), &dialog);
    auto* whatLayout = new QVBoxLayout(whatBox);
    auto* thisEntry = new QRadioButton(QStringLiteral("&Эту запись"), whatBox);
    thisEntry->setObjectName(QStringLiteral("PrintThisEntry"));
    thisEntry->setEnabled(entry);
    auto* shown = new QRadioButton(QStringLiteral("&Показанные фильтром"), whatBox);
    shown->setObjectName(QStringLiteral("PrintShown"));
    shown->setEnabled(filtered);
    auto* all = new QRadioButton(QStringLiteral("&Все записи"), whatBox);
    all->setObjectName(QStringLiteral("PrintAll"));
    for (QRadioButton* r : {thisEntry, shown, all})
        whatLayout->addWidget(r);
    auto* formBox = new QGroupBox(QStringLiteral("Как"), &dialog);
    auto* formLayout = new QVBoxLayout(formBox);
    auto* cards = new QRadioButton(QStringLiteral("&Карточками"), formBox);
    cards->setObjectName(QStringLiteral("PrintCards"));
    auto* table = new QRadioButton(QStringLiteral("&Таблицей"), formBox);
    table->setObjectName(QStringLiteral("PrintTable"));
    formLayout->addWidget(cards);
    formLayout->addWidget(table);
    layout->addWidget(whatBox);
    layout->addWidget(formBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    QRadioButton* what = last.what == printlayout::What::ThisEntry ? thisEntry
                         : last.what == printlayout::What::Shown   ? shown
                                                                   : all;
    if (!what->isEnabled())
        what = filtered ? shown : all;
    what->setChecked(true);
    (last.form == printlayout::Form::Table ? table : cards)->setChecked(true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    last.what = thisEntry->isChecked() ? printlayout::What::ThisEntry
                : shown->isChecked()   ? printlayout::What::Shown
                                       : printlayout::What::All;
    last.form = table->isChecked() ? printlayout::Form::Table : printlayout::Form::Cards;
    return last;
}

bool QtPrompter::printPreview(const std::function<void(QPrinter&)>& paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, parent_);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("Печать — просмотр"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter* p) { paint(*p); });
    return preview.exec() == QDialog::Accepted;
}
