#include "window/entrytable.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QScopedValueRollback>
#include <QTableView>
#include <vector>

#include "databox/databox.h"
#include "window/view.h"

namespace {

constexpr int TitleWidth = 220;    // pixels, the title's column at first
constexpr int ColumnWidth = 130;   // every other column at first
constexpr int WindowWidth = 720;
constexpr int MinWidth = 480;

// A cell is drawn as one line cut with an ellipsis; laying out a long value whole only to cut
// it would cost most of a paint. The text is first cut where the advances of its characters
// (looked up once per character) pass the cell's width, a few characters on, so that it still
// reaches past the cell and keeps its ellipsis.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the cell's ground, selection and focus; the text is one line drawn
    // here, which spares the style's laying out of it for its size.
    void paint(QPainter* painter, const QStyleOptionViewItem& given,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem option = given;
        initStyleOption(&option, index);
        const QString text = option.text;
        option.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        if (text.isEmpty())
            return;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : option.state & QStyle::State_Active ? QPalette::Normal
                                                                                  : QPalette::Inactive;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, option.state & QStyle::State_Selected
                                                        ? QPalette::HighlightedText
                                                        : QPalette::Text));
        painter->drawText(room, int(option.displayAlignment) | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const qreal room = option->rect.width();
        if (option->text.size() * 2 <= room)
            return;
        if (option->font != font_) {
            font_ = option->font;
            advances_.assign(0x500, -1);
        }
        const QFontMetricsF metrics(font_);
        qreal used = 0;
        const QString& text = option->text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            qreal a = 0;
            if (c < advances_.size()) {
                qreal& known = advances_[c];
                if (known < 0)
                    known = metrics.horizontalAdvance(QChar(c));
                a = known;
            } else {
                a = metrics.averageCharWidth();
            }
            used += a;
            if (used > room) {
                option->text.truncate(std::min(text.size(), i + 4));
                return;
            }
        }
    }

private:
    mutable QFont font_;
    mutable std::vector<qreal> advances_;
};

} // namespace

EntryTable::EntryTable(View* view)
    : QMainWindow(view, Qt::Window), view_(view), table_(new QTableView(this)),
      model_(new entrytable::EntryModel(view->state(), this))
{
    setObjectName(QStringLiteral("EntryTable"));
    setWindowTitle(QStringLiteral("Таблица записей"));
    setAccessibleName(QStringLiteral("Таблица записей"));
    setCentralWidget(table_);

    table_->setObjectName(QStringLiteral("EntryTableView"));
    table_->setAccessibleName(QStringLiteral("Записи карва"));
    table_->setModel(model_);
    table_->setItemDelegate(new CellDelegate(table_));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setTabKeyNavigation(false);
    // Every row is one line high: the view never asks a row for its size.
    QHeaderView* rows = table_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* head = table_->horizontalHeader();
    head->setSectionResizeMode(QHeaderView::Interactive);
    head->setDefaultSectionSize(ColumnWidth);
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(true);
    // A third click on a column gives back the karv's own order.
    head->setSortIndicatorClearable(true);
    head->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);

    connect(head, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!following_ && column < model_->columns().size())
            widths_.insert(model_->columns().at(column).box, width);
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &EntryTable::widthsBack);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChosen(current); });
    // Enter or a double click: the main window comes forward on the entry.
    connect(table_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        rowChosen(index);
        view_->raise();
        view_->activateWindow();
    });
    connect(view_, &View::karvChanged, this, &EntryTable::follow);
    connect(view_, &View::positionShown, this, &EntryTable::showPosition);
    if (view_->Filter())
        connect(view_->Filter(), &QLineEdit::textChanged, this, &EntryTable::follow);

    auto order = [this](const QString& caption, const QKeySequence& key, const char* name) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    ascending_ = order(QStringLiteral("По &возрастанию"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                       "mTableUp");
    descending_ = order(QStringLiteral("По &убыванию"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                        "mTableDown");
    karvOrder_ = order(QStringLiteral("В &порядке карва"), QKeySequence(Qt::CTRL | Qt::Key_0),
                       "mTableKarvOrder");
    connect(ascending_, &QAction::triggered, this, [this] { orderByCurrent(Qt::AscendingOrder); });
    connect(descending_, &QAction::triggered, this, [this] { orderByCurrent(Qt::DescendingOrder); });
    connect(karvOrder_, &QAction::triggered, this, &EntryTable::karvOrder);
    follow();
}

QList<entrytable::Column> EntryTable::columns() const
{
    QList<entrytable::Column> columns;
    for (int b : entrytable::columnBoxes(view_->state()))
        columns.append({b, view_->Box(b - 1)->Header(), view_->boxKindShown(b)});
    return columns;
}

// A table nobody sees is brought up to date when it is shown again.
void EntryTable::follow()
{
    if (!isVisible())
        return;
    {
        const QScopedValueRollback<bool> quiet(following_, true);
        model_->follow(columns(), view_->filterActive() ? view_->filterShown() : std::vector<bool>());
    }
    // The order's mark stays on the box the rows are ordered by, wherever its column went.
    int sorted = -1;
    for (int i = 0; i < model_->columns().size(); ++i)
        if (model_->columns().at(i).box == model_->sortBox())
            sorted = i;
    QHeaderView* head = table_->horizontalHeader();
    const Qt::SortOrder order = model_->descending() ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (head->sortIndicatorSection() != sorted || (sorted >= 0 && head->sortIndicatorOrder() != order))
        head->setSortIndicator(sorted, order);
    showPosition(view_->currentPosition());
}

void EntryTable::widthsBack()
{
    const QScopedValueRollback<bool> quiet(following_, true);
    const QList<entrytable::Column>& columns = model_->columns();
    for (int i = 0; i < columns.size(); ++i) {
        const int b = columns.at(i).box;
        const int fallback = b == view_->state().TitleBox ? TitleWidth : ColumnWidth;
        table_->horizontalHeader()->resizeSection(i, widths_.value(b, fallback));
    }
}

void EntryTable::showPosition(int p)
{
    if (!isVisible())
        return;
    const QScopedValueRollback<bool> quiet(following_, true);
    QItemSelectionModel* selection = table_->selectionModel();
    const int row = model_->rowOf(p);
    if (row < 0) {
        selection->clear();
        return;
    }
    if (selection->currentIndex().row() == row && selection->isRowSelected(row))
        return;
    const int column = std::max(selection->currentIndex().column(), 0);
    selection->setCurrentIndex(model_->index(row, column),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(model_->index(row, column));
}

void EntryTable::rowChosen(const QModelIndex& current)
{
    if (following_ || !current.isValid())
        return;
    const int p = model_->positionAt(current.row());
    if (p >= 1 && p != view_->currentPosition())
        view_->selectPosition(p);
}

void EntryTable::orderByCurrent(Qt::SortOrder order)
{
    const int column = std::max(table_->currentIndex().column(), 0);
    if (column < model_->columnCount())
        table_->horizontalHeader()->setSortIndicator(column, order);
}

void EntryTable::karvOrder()
{
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void EntryTable::showBeside()
{
    // Beside the main window where the screen has room for it; else at the screen's right
    // edge, over the card's right part rather than the menus and the entry list.
    if (!placed_) {
        placed_ = true;
        const QRect main = view_->frameGeometry();
        const QScreen* screen = view_->screen() ? view_->screen() : QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        const int right = room.right() - main.right();
        const int left = main.left() - room.left();
        int width = std::min(WindowWidth, room.width());
        int x = main.right() + 1;
        if (right < width && left >= width) {
            x = main.left() - width;
        } else if (right < width) {
            width = std::min(room.width(), std::max(right, MinWidth));
            x = room.right() + 1 - width;
        }
        resize(width, std::max(main.height(), 300));
        move(x, main.top());
    }
    show();
    raise();
    activateWindow();
    follow();
    table_->setFocus(Qt::OtherFocusReason);
}

void EntryTable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void EntryTable::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mTableOrder"));
    menu.addAction(ascending_);
    menu.addAction(descending_);
    menu.addAction(karvOrder_);
    if (QAction* chosen = view_->prompter().popup(&menu, event->globalPos()))
        chosen->trigger();
}

// ---- the main window's side: the command, the filter as the table and the outputs see it ----

#include "output/findall.h"
#include "output/textoutput.h"

void View::buildTable()
{
    QAction* table = new QAction(QStringLiteral("Таблица записей"), this);
    table->setObjectName(QStringLiteral("mTable"));
    table->setShortcut(QKeySequence(Qt::Key_F6));
    table->setToolTip(QStringLiteral("Все записи таблицей, столбец на поле (F6)"));
    if (QMenu* entries = menu("mEntries")) {
        entries->addSeparator();
        entries->addAction(table);
    }
    addAction(table);
    connect(table, &QAction::triggered, this, &View::mTable_Click);
}

void View::mTable_Click()
{
    if (!table_)
        table_ = new EntryTable(this);
    table_->showBeside();
}

std::vector<bool> View::filterShown() const
{
    return findall::filterShown(s_, boxKinds(), filter_ ? filter_->text() : QString());
}

bool View::filterActive() const
{
    return filter_ && !filter_->text().isEmpty();
}

// A filter that hides no entry leaves nothing to choose: the command covers them all.
std::optional<std::vector<int>> View::askShownPositions()
{
    std::vector<int> all = output::allPositions(s_);
    if (!filterActive())
        return all;
    const std::vector<bool> shown = filterShown();
    std::vector<int> kept;
    for (int p : all)
        if (static_cast<std::size_t>(p) < shown.size() && shown[std::size_t(p)])
            kept.push_back(p);
    if (kept.size() == all.size())
        return all;
    switch (prompter_->message(QStringLiteral("Только показанные записи (%1) или все (%2)?")
                                   .arg(kept.size())
                                   .arg(all.size()),
                               Prompter::Buttons::ShownAllCancel)) {
    case Prompter::Answer::Yes: return kept;
    case Prompter::Answer::No: return all;
    default: return std::nullopt;
    }
}
