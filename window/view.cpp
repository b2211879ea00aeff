#include "window/view.h"

#include "karv/recovery.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTime>
#include <utility>

#include <limits>
#include <algorithm>
#include <cmath>

#include "databox/databox.h"
#include "databox/lineitems.h"
#include "databox/pasteguard.h"
#include "databox/twips.h"
#include "window/entrytable.h"
#include "window/lockerbutton.h"
#include "window/statusline.h"
#include "window/starticons.h"

namespace {

struct ControlPlace {
    const char* name;
    const char* caption;
    int left, top, width, height;
    int tab;
};

// The command buttons in tab order, with their places in twips and their tab indexes.
constexpr ControlPlace Buttons[] = {
    {"AddKarv", "Добавить", 120, 5880, 975, 375, 1},
    {"DelKarv", "Убрать", 120, 6240, 975, 375, 2},
    {"AddFrase", "Добавить фразу", 120, 360, 1695, 375, 3},
    {"AddList", "Добавить список", 3480, 0, 1695, 375, 4},
    {"AddText", "Добавить текст", 1800, 360, 1695, 375, 5},
    {"AddPic", "Добавить картинку", 1800, 0, 1695, 375, 6},
    {"SetPass", "Установить пароль", 5280, 0, 2055, 375, 11},
    {"AddNum", "Добавить число", 120, 0, 1695, 375, 60},
    {"Locker", "Фиксировать", 3480, 360, 1695, 375, 61},
    {"Lift", "Вверх", 1080, 5880, 975, 375, 62},
    {"Low", "Вниз", 1080, 6240, 975, 375, 63},
    {"Find", "Найти", 120, 6600, 1095, 375, 64},
    {"Next", "далее...", 1200, 6600, 855, 375, 65},
};

// HeadNam stands among the buttons in the tab order.
constexpr int HeadNamTab = 7;

constexpr int ClientWidth = 8760;
constexpr int ClientHeight = 7035;

// A menu item and a menu with their system names; a menu's own item is named NAME + "Item".
QAction* item(QMenu* m, const char* name, const char* caption)
{
    QAction* a = m->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QMenu* submenu(QWidget* owner, const char* name, const char* caption)
{
    auto* m = new QMenu(QString::fromUtf8(caption), owner);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
    return m;
}

} // namespace

View::View(QWidget* parent)
    : QMainWindow(parent), prompter_(std::make_unique<QtPrompter>(this))
{
    setObjectName(QStringLiteral("View"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // The places of the controls are fixed in twips and sized for an 8-point face.
    QFont face = font();
    face.setPointSize(8);
    setFont(face);
    deferStartIcons();
    buildControls();
    buildMenus();
    buildHistory();
    buildKeys();
    buildEntryTools();
    buildTable();
    connectBoxes();
    connectLayout();
    connectOutput();
    buildPrinting();
    // Last of the builders: it marks the letters of every menu item the others made.
    buildAccess();
    applyTabOrder();
    resize(twips::toPixels(ClientWidth, this),
           twips::toPixels(ClientHeight, this) + menuBar()->sizeHint().height() + statusRoom());
    Form_Load();
}

// A closed window holds its karv no longer; the document tells it nothing more.
View::~View()
{
    // The table reads the state, which goes before the window's children do.
    delete std::exchange(table_, nullptr);
    holdFile(QString());
    doc_.disconnect(this);
}

void View::setPrompter(std::unique_ptr<Prompter> prompter)
{
    if (prompter)
        prompter_ = std::move(prompter);
}

void View::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(twips::toPixels(left, this), twips::toPixels(top, this),
                       twips::toPixels(width, this), twips::toPixels(height, this));
    };

    karvList_ = new QListWidget(client);
    karvList_->setObjectName(QStringLiteral("KarvList"));
    karvList_->setAccessibleName(QStringLiteral("Записи"));
    karvList_->setSelectionMode(QAbstractItemView::SingleSelection);
    karvList_->setSortingEnabled(false);
    // Items sized without laying out 500 titles each time the selection follows a change.
    karvList_->setItemDelegate(new LineItemDelegate(karvList_));
    place(karvList_, 120, 840, 1935, 4935);
    karvList_->addItem(karv::FormRowText);
    connect(karvList_, &QListWidget::currentRowChanged, this, [this] { KarvList_Click(); });
    // Single selection still lets Ctrl+click clear it; the current item stays selected.
    connect(karvList_, &QListWidget::itemSelectionChanged, this, [this] {
        if (karvList_->selectedItems().isEmpty() && karvList_->currentItem()) {
            const QSignalBlocker blocker(karvList_);
            karvList_->currentItem()->setSelected(true);
        }
    });

    for (const ControlPlace& c : Buttons) {
        const QString caption = QString::fromUtf8(c.caption);
        QPushButton* b = qstrcmp(c.name, "Locker") == 0 ? new LockerButton(caption, client)
                                                        : new QPushButton(caption, client);
        b->setObjectName(QString::fromLatin1(c.name));
        place(b, c.left, c.top, c.width, c.height);
    }
    QFont bold = button("Locker")->font();
    bold.setBold(true);
    button("Locker")->setFont(bold);

    label2_ = new QLabel(QStringLiteral("Заглавие:"), client);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setFont(bold);
    place(label2_, 5280, 480, 975, 255);

    // Where the face on this desktop is wider than the design's, a caption that would be
    // cut shrinks until it fits its fixed place.
    for (QWidget* w : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* b = qobject_cast<QPushButton*>(w);
        const QString caption = b ? b->text() : w == label2_ ? label2_->text() : QString();
        if (caption.isEmpty())
            continue;
        const int room = w->width() - (b ? 6 : 0);
        QFont f = w->font();
        const qreal designed = f.pointSizeF();
        const int wide = QFontMetrics(f).horizontalAdvance(caption);
        if (wide <= room || designed <= 6)
            continue;
        // A caption's width grows with the size of its face: the size that fits is told from
        // that one measurement, on the half-point steps, and then checked. Every size loads
        // a face of its own, so as few are tried as can be.
        const auto fits = [&](qreal size) {
            QFont g = f;
            g.setPointSizeF(size);
            return QFontMetrics(g).horizontalAdvance(caption) <= room;
        };
        qreal size = std::clamp(std::floor(designed * room / wide * 2) / 2, 6.0, designed - 0.5);
        while (size > 6 && !fits(size))
            size -= 0.5;
        while (size + 0.5 < designed && fits(size + 0.5))
            size += 0.5;
        f.setPointSizeF(size);
        w->setFont(f);
    }

    headNam_ = new EditLine(QStringLiteral("Новое поле"), client);
    headNam_->setObjectName(QStringLiteral("HeadNam"));
    // A header, a retyped box's value or a list item pasted here is kept whole; an edit
    // line's usual limit would cut it at 32,767 characters.
    headNam_->setMaxLength(std::numeric_limits<int>::max());
    headNam_->setAccessibleName(QStringLiteral("Заглавие"));
    label2_->setBuddy(headNam_);
    place(headNam_, 6240, 480, 2055, 285);

    for (int slot = 0; slot < karv::MaxBoxes; ++slot) {
        auto* box = new DataBox(client);
        box->setObjectName(QStringLiteral("Box(%1)").arg(slot));
        box->hide();
        boxes_[static_cast<std::size_t>(slot)] = box;
    }

    connect(button("AddKarv"), &QPushButton::clicked, this, &View::AddKarv_Click);
    connect(button("DelKarv"), &QPushButton::clicked, this, &View::DelKarv_Click);
    connect(button("Lift"), &QPushButton::clicked, this, &View::Lift_Click);
    connect(button("Low"), &QPushButton::clicked, this, &View::Low_Click);
    connect(button("Next"), &QPushButton::clicked, this, &View::Next_Click);
    connect(button("Locker"), &QPushButton::clicked, this, &View::Locker_Click);
    connect(button("SetPass"), &QPushButton::clicked, this, &View::SetPass_Click);
    connect(button("AddNum"), &QPushButton::clicked, this, &View::AddNum_Click);
    connect(button("AddFrase"), &QPushButton::clicked, this, &View::AddFrase_Click);
    connect(button("AddText"), &QPushButton::clicked, this, &View::AddText_Click);
    connect(button("AddPic"), &QPushButton::clicked, this, &View::AddPic_Click);
    connect(button("AddList"), &QPushButton::clicked, this, &View::AddList_Click);
    button("Next")->installEventFilter(this);
    setDefaultButton(button("AddKarv"));
}

void View::buildMenus()
{
    QMenu* mKarv = submenu(this, "mKarv", "Карв");
    connect(item(mKarv, "mNew", "Новый"), &QAction::triggered, this, &View::mNew_Click);
    connect(item(mKarv, "mSave", "Сохранить"), &QAction::triggered, this, &View::mSave_Click);
    connect(item(mKarv, "mSaveAs", "Сохранить как"), &QAction::triggered, this,
            &View::mSaveAs_Click);
    connect(item(mKarv, "mLoad", "Загрузить"), &QAction::triggered, this, &View::mLoad_Click);
    connect(item(mKarv, "mNaming", "Назвать"), &QAction::triggered, this,
            &View::mNaming_Click);
    mKarv->addSeparator();
    item(mKarv, "mBoxOrder", "Порядок для вывода");
    QMenu* mToFile = submenu(mKarv, "mToFile", "Вывод в файл");
    mKarv->addMenu(mToFile);
    item(mToFile, "mShortList", "Краткий список");
    item(mToFile, "mLongList", "Детальный список");
    item(mToFile, "mThisEntry", "Эту запись");
    mKarv->addSeparator();
    connect(item(mKarv, "mExit", "Выход"), &QAction::triggered, this, &View::mExit_Click);

    QMenu* mCounting = submenu(this, "mCounting", "Посчитать");
    item(mCounting, "mCount", "Вхождения");
    item(mCounting, "mEmpty", "Пустые");
    item(mCounting, "mFull", "Непустые");
    item(mCounting, "mStats", "Отчёт");

    QMenu* mHelp = submenu(this, "mHelp", "Помощь");
    connect(item(mHelp, "mAbout", "О программе"), &QAction::triggered, this,
            &View::mAbout_Click);
    item(mHelp, "mReadme", "Readme .txt")->setVisible(false);

    for (QMenu* m : {mKarv, mCounting, mHelp})
        menuBar()->addMenu(m);
}

// The box popup menus live hidden in the menu bar. Nobody sees them before a box is
// right-clicked, so they are built then (menu() and menuItem() build them when first asked),
// not at start.
void View::buildBoxMenus()
{
    boxMenusBuilt_ = true;
    QMenu* mBox = submenu(this, "mBox", "Box");
    QMenu* mTypes = submenu(mBox, "mTypes", "Тип");
    mBox->addMenu(mTypes);
    static const char* const kinds[] = {"Слово", "Фраза", "Текст", "Картинка", "Список", "Число"};
    for (int k = 0; k <= 5; ++k) {
        QAction* a = mTypes->addAction(QString::fromUtf8(kinds[k]));
        a->setObjectName(QStringLiteral("mTyp(%1)").arg(k));
        a->setCheckable(true);
    }
    QMenu* mHead = submenu(mBox, "mHead", "Заголовок");
    mBox->addMenu(mHead);
    static const char* const poses[] = {
        "Сверху слева", "Сверху посерёд", "Сверху справа", "Слева вверху",
        "Слева посерёд", "Слева внизу", "Справа вверху", "Справа посерёд",
        "Справа внизу", "Внизу слева", "Внизу посерёд", "Внизу справа"};
    for (int p = 1; p <= 12; ++p) {
        QAction* a = mHead->addAction(QString::fromUtf8(poses[p - 1]));
        a->setObjectName(QStringLiteral("mPos(%1)").arg(p));
        a->setCheckable(true);
    }
    QMenu* mList = submenu(mBox, "mList", "Список");
    mBox->addMenu(mList);
    item(mList, "mInsert", "Вставить элемент");
    item(mList, "mAddN", "Добавить N элементов");
    item(mList, "mDelItems", "Удалить выделенное");
    item(mList, "mCopyList", "Копировать");
    item(mList, "mPasteList", "Вставить");
    // After the list's own five items. The key is the list's edit line's own: the menu names
    // it beside the item.
    item(mList, "mAddItem", "Новый элемент после текущего\tCtrl+Enter");
    mBox->addSeparator();
    item(mBox, "mFront", "Заглавный");
    item(mBox, "mRenew", "Обновить");
    item(mBox, "mDelBox", "Убрать");

    QMenu* mMisk = submenu(this, "mMisk", "Разное");
    item(mMisk, "mFront2", "Заглавный");

    for (QMenu* m : {mBox, mMisk})
        menuBar()->addMenu(m);
    mBox->menuAction()->setVisible(false);
    mMisk->menuAction()->setVisible(false);
    // What the other subsystems add to the popups, and the Alt letters of every item.
    connectPictures();
    markLetters();
}

void View::connectBoxes()
{
    for (int slot = 0; slot < karv::MaxBoxes; ++slot) {
        DataBox* box = Box(slot);
        connect(box, &DataBox::Change, this, [this, slot] { Box_Change(slot); });
        connect(box, &DataBox::KeyDown, this,
                [this, slot](int key, int shift) { Box_KeyDown(slot, key, shift); });
        connect(box, &DataBox::GotFocus, this, [this, slot] { Box_GotFocus(slot); });
    }
}

QPushButton* View::button(const char* name) const
{
    return centralWidget()->findChild<QPushButton*>(QString::fromLatin1(name),
                                                    Qt::FindDirectChildrenOnly);
}

QMenu* View::menu(const char* name) const
{
    if (QMenu* m = findChild<QMenu*>(QString::fromLatin1(name)); m || boxMenusBuilt_)
        return m;
    const_cast<View*>(this)->buildBoxMenus();
    return findChild<QMenu*>(QString::fromLatin1(name));
}

QAction* View::menuItem(const char* name) const
{
    if (QAction* a = findChild<QAction*>(QString::fromLatin1(name)); a || boxMenusBuilt_)
        return a;
    const_cast<View*>(this)->buildBoxMenus();
    return findChild<QAction*>(QString::fromLatin1(name));
}

// Tab order: the filter line, the list, the boxes in output order, then the other controls by
// tab index.
// A box takes no focus itself, so its value controls stand in the chain in its place; those
// its kind hides are passed over by Tab, which keeps the chain right after a retype.
QList<QWidget*> View::tabChain() const
{
    // The filter line stands over the list and comes before it.
    QList<QWidget*> chain;
    if (filter_)
        chain << filter_;
    chain << karvList_;
    for (int k = 1; k <= s_.BoxCount; ++k)
        for (QWidget* inner : Box(s_.OutOrder(k) - 1)->findChildren<QWidget*>(
                 Qt::FindDirectChildrenOnly))
            if (inner->focusPolicy() & Qt::TabFocus)
                chain << inner;
    bool headPlaced = false;
    for (const ControlPlace& c : Buttons) {
        if (!headPlaced && c.tab > HeadNamTab) {
            chain << headNam_;
            headPlaced = true;
        }
        chain << button(c.name);
    }
    return chain;
}

void View::applyTabOrder()
{
    const QList<QWidget*> chain = tabChain();
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

// Tab and Shift+Tab walk the chain as a ring, so that Tab from the last control comes round
// to the entry list; Qt's own chain also holds the inner controls of unused boxes, which
// would stand between the two ends.
bool View::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain = tabChain();
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    if (at < 0) {
        // A word or picture box reached with Ctrl+Tab stands in the chain where its box would.
        if (QWidget* w = tabFromBox(chain, next)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return QMainWindow::focusNextPrevChild(next);
    }
    const qsizetype n = chain.size();
    for (qsizetype step = 1; step < n; ++step) {
        QWidget* w = chain[(at + (next ? step : n - step)) % n];
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void View::Form_Load()
{
    random_.seed(static_cast<quint32>(QTime::currentTime().msecsSinceStartOfDay()));
    // Picture paths resolve against the start folder; its case is kept, since the file
    // system may tell cases apart.
    const QString start = QDir::currentPath();
    doc_.replace([&](karv::KarvState& s) {
        for (int k = 1; k <= karv::MaxBoxes; ++k)
            s.OutOrder(k) = static_cast<std::int16_t>(k);
        s.ListBuffer.clear();
        s.Editable = true;
        s.FormEdit = true;
        s.BoxCount = 0;
        s.TitleBox = karv::NoTitleBox;
        s.EntryCount = 0;
        s.StartDir = start;
        s.KarvName = QStringLiteral("New");
    });
    selectPosition(0);
    showCaption();
}

// As a load keeps them, the start folder, the search word and the list buffer stay the
// window's.
void View::open(const karv::KarvState& state)
{
    doc_.replace([&](karv::KarvState& s) {
        const QString start = s.StartDir;
        const QString word = s.SearchWord;
        const QString buffer = s.ListBuffer;
        s = state;
        s.StartDir = start;
        s.SearchWord = word;
        s.ListBuffer = buffer;
    });
    showPictureFolder();
    showCaption();
    rebuildList();
    Organize();
    showFixed(!s_.Editable);
    selectPosition(0);
}

// The mark of unsaved changes stands after the caption; a "[*]" in the name is no mark.
void View::showCaption()
{
    QString name = s_.KarvName;
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("Карв \"%1\"[*]").arg(name));
}

// ---- window size ----

// The status bar stands under the window's specified area: the outer size the karv keeps
// leaves it out.
double View::outerWidth() const
{
    return twips::fromPixels(frameGeometry().width(), this);
}

double View::outerHeight() const
{
    return twips::fromPixels(frameGeometry().height() - statusRoom(), this);
}

void View::setOuterSize(double width, double height)
{
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize inner(twips::toPixels(width, this) - frame.width(),
                      twips::toPixels(height, this) - frame.height() + statusRoom());
    if (inner != size())
        resize(inner);
}

void View::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    keepOuterSize();
    Form_Resize();
}

// The frame's arrival is told by no event of its own: it is looked for at the events that
// follow the window manager's work (activation, the next paint, a move).
bool View::event(QEvent* e)
{
    const bool done = QMainWindow::event(e);
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::WindowActivate:
    case QEvent::ActivationChange:
    case QEvent::UpdateRequest:
    case QEvent::WindowStateChange:
        keepOuterSize();
        break;
    default: break;
    }
    return done;
}

// The size is set before the window is shown, when it has no frame yet; the window manager
// frames it some time later, around the inner area. Without this the outer size set would
// become the inner one, and every start, load and save would make the stored window larger
// by the frame.
void View::keepOuterSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame == frame_)
        return;
    // Only the first framing moves the inner size; a frame that changes later (a window
    // manager that drops the borders of a maximised window) is left to the window manager.
    const bool framed = frame_.isNull() && !frame.isNull();
    frame_ = frame;
    if (!framed || !isVisible()
        || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize inner = size() - frame;
    if (inner != size())
        resize(inner);
}

void View::Form_Resize()
{
    if (resizing_ || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized
                                       | Qt::WindowFullScreen)))
        return;
    resizing_ = true;
    if (s_.Editable) {
        const int minWidth = twips::toPixels(karv::DesignWidth, this);
        const int minHeight = twips::toPixels(karv::DesignHeight, this);
        const QSize outer = frameGeometry().size() - QSize(0, statusRoom());
        if (outer.width() < minWidth || outer.height() < minHeight)
            setOuterSize(twips::fromPixels(std::max(outer.width(), minWidth), this),
                         twips::fromPixels(std::max(outer.height(), minHeight), this));
    } else {
        setOuterSize(s_.FormWidth, s_.FormHeight);
    }
    resizing_ = false;
}

void View::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    keepOuterSize();
    if (centred_)
        return;
    centred_ = true;
    Form_Resize();
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), frameGeometry().size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// ---- default button, the right button on Next, closing ----

void View::setDefaultButton(QPushButton* b)
{
    if (defaultButton_)
        defaultButton_->setDefault(false);
    defaultButton_ = b;
    if (defaultButton_)
        defaultButton_->setDefault(true);
}

void View::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The number pad's Enter carries the keypad modifier; it is Enter all the same.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // A button that has the focus takes Enter itself; otherwise the default button does.
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    QPushButton* target = focused && focused->window() == this ? focused : defaultButton_;
    if (enter && plain && target && target->isEnabled()) {
        target->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool View::eventFilter(QObject* watched, QEvent* event)
{
    if (layoutDragEvent(watched, event))
        return true;
    if (watched == button("Next") && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        Next_RightPress();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void View::closeEvent(QCloseEvent* event)
{
    if (ending_ || Form_Unload())
        event->accept();
    else
        event->ignore();
}

void View::endProgram()
{
    ending_ = true;
    close();
}

void View::tell(const QString& text)
{
    lastTold_ = text;
    if (statusLine_)
        statusLine_->tell(text);
}
