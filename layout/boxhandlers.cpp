// The main window's handling of what its boxes report: value changes, the arrow keys in
// the title box, the default button while a box has the focus, dragging boxes, the box
// popup menus and the double click on a picture.

#include "window/view.h"

#include <QAction>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>

#include "databox/databox.h"
#include "databox/twips.h"
#include "databox/virtualkey.h"
#include "layout/boxrules.h"
#include "layout/boxsteps.h"

// Showing an entry puts every value into its box and each comes back here; only a value
// that differs from what the karv holds is stored and marks the karv changed.
void View::Box_Change(int slot)
{
    const int p = currentPosition();
    const int b = slot + 1;
    if (showing_)
        return;
    const QString value = Box(slot)->Data();
    typing_ = true;
    runCommand(QStringLiteral("ввод в поле «%1»").arg(Box(slot)->Header()),
               [&](karv::KarvState& s) { return karv::storeValue(s, p, b, value); });
}

void View::Box_KeyDown(int slot, int KeyCode, int shift)
{
    // Ctrl+Enter in a list's edit line: the next item, to be typed.
    if (KeyCode == virtualkey::Return && shift == virtualkey::CtrlBit
        && Box(slot)->BoxType() == karv::KindList) {
        addItemAfter(slot);
        return;
    }
    if (s_.TitleBox != slot + 1)
        return;
    const int p = currentPosition();
    if (KeyCode == virtualkey::ArrowUp && p > 0)
        selectPosition(p - 1);
    else if (KeyCode == virtualkey::ArrowDown && p >= 0 && p < s_.EntryCount)
        selectPosition(p + 1);
}

void View::Box_GotFocus(int slot)
{
    setDefaultButton(Box(slot)->BoxType() == karv::KindText ? nullptr : button("AddKarv"));
}

// ---- the layout editor: grab, drag, drop, popup menus, the double click ----

namespace {

// What a dragged box carries: the process, the window and the slot, so that only a box of
// this window is ever dropped here.
const QString BoxMime = QStringLiteral("application/x-ordolin-box");

QByteArray dragToken(const View* view)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':'
           + QByteArray::number(reinterpret_cast<quintptr>(view)) + ':';
}

// The slot of a box of `view` that `data` carries, or -1.
int draggedSlot(const View* view, const QMimeData* data)
{
    if (!data || !data->hasFormat(BoxMime))
        return -1;
    const QByteArray payload = data->data(BoxMime);
    const QByteArray token = dragToken(view);
    if (!payload.startsWith(token))
        return -1;
    bool ok = false;
    const int slot = payload.mid(token.size()).toInt(&ok);
    return ok && slot >= 0 && slot < karv::MaxBoxes ? slot : -1;
}

bool isNumberBox(const DataBox* box)
{
    return box->BoxType() == karv::KindPhrase && box->Length() == karv::NumberBoxLength;
}

} // namespace

void View::connectLayout()
{
    centralWidget()->setAcceptDrops(true);
    centralWidget()->installEventFilter(this);
    for (int slot = 0; slot < karv::MaxBoxes; ++slot) {
        DataBox* box = Box(slot);
        box->setAcceptDrops(true);
        box->installEventFilter(this);
        connect(box, &DataBox::MouseDown, this, [this, slot](int b, int sh, float x, float y) {
            Box_MouseDown(slot, b, sh, x, y);
        });
        connect(box, &DataBox::MouseMove, this, [this, slot](int b, int sh, float x, float y) {
            Box_MouseMove(slot, b, sh, x, y);
        });
        connect(box, &DataBox::MouseUp, this, [this, slot](int b, int sh, float x, float y) {
            Box_MouseUp(slot, b, sh, x, y);
        });
        connect(box, &DataBox::DblClick, this, [this, slot] { Box_DblClick(slot); });
    }
    connect(menuItem("mBoxOrder"), &QAction::triggered, this, &View::mBoxOrder_Click);
}

void View::Box_MouseDown(int, int, int, float X, float Y)
{
    s_.GrabX = layout::grabCoordinate(X);
    s_.GrabY = layout::grabCoordinate(Y);
}

// The first move with the left button alone starts the drag; the box's picture follows the
// mouse, held where it was grabbed, until the drop.
void View::Box_MouseMove(int slot, int Button, int, float, float)
{
    if (Button != 1 || !s_.FormEdit)
        return;
    DataBox* box = Box(slot);
    auto* drag = new QDrag(box);
    auto* data = new QMimeData;
    data->setData(BoxMime, dragToken(this) + QByteArray::number(slot));
    drag->setMimeData(data);
    drag->setPixmap(box->grab());
    drag->setHotSpot(QPoint(twips::toPixels(s_.GrabX, this), twips::toPixels(s_.GrabY, this)));
    prompter_->drag(drag);
}

// A drag from one of this window's boxes may end on the free surface of the client area or
// on any box; a point over another control refuses it, and the box stays where it was.
bool View::layoutDragEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const int dragged = draggedSlot(this, drop->mimeData());
    int target = -1;
    for (int slot = 0; slot < karv::MaxBoxes; ++slot)
        if (watched == Box(slot))
            target = slot;
    const bool client = watched == centralWidget();
    if (!client && target < 0)
        return false;
    if (dragged < 0 && target >= 0 && pictureDragEvent(target, drop))
        return true;
    const QPoint at = drop->position().toPoint();
    const bool free = !client || centralWidget()->childAt(at) == nullptr;
    if (dragged < 0 || !free || !s_.FormEdit) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::MoveAction);
    drop->accept();
    if (type == QEvent::Drop) {
        const double x = twips::fromPixels(drop->position().x(), this);
        const double y = twips::fromPixels(drop->position().y(), this);
        if (client)
            Form_DragDrop(dragged, x, y);
        else
            Box_DragDrop(target, dragged, x, y);
    }
    return true;
}

void View::Form_DragDrop(int dragged, double X, double Y)
{
    DataBox* box = Box(dragged);
    box->hide();
    const QPointF place = layout::dropPlace(X, Y, s_.GrabX, s_.GrabY);
    moveBox(dragged, place.x(), place.y());
    box->show();
    runCommand(QStringLiteral("перемещение поля"), [&](karv::KarvState& s) {
        return layout::placeBox(s, dragged + 1, place.x(), place.y());
    });
}

void View::Box_DragDrop(int slot, int dragged, double X, double Y)
{
    const QPointF at = boxPlace(slot);
    Form_DragDrop(dragged, X + at.x(), Y + at.y());
}

void View::Box_MouseUp(int slot, int Button, int, float X, float Y)
{
    if (Button != 2)
        return;
    DataBox* box = Box(slot);
    const QPoint global = box->mapToGlobal(QPoint(twips::toPixels(X, this), twips::toPixels(Y, this)));
    QMenu* popup = nullptr;
    if (s_.FormEdit) {
        const int kind = box->BoxType();
        const int checkedKind = isNumberBox(box) ? int(karv::KindNumber) : kind;
        for (const char* name : {"mTypes", "mHead"})
            menu(name)->menuAction()->setVisible(true);
        for (const char* name : {"mDelBox", "mFront", "mRenew"})
            menuItem(name)->setVisible(true);
        s_.MenuBox = static_cast<std::int16_t>(slot);
        menu("mList")->menuAction()->setVisible(kind == karv::KindList);
        // A word box or a picture box cannot title the entries from this menu.
        menuItem("mFront")->setVisible(kind != karv::KindWord && kind != karv::KindPicture);
        for (int k = 0; k <= 5; ++k)
            menuItem(QStringLiteral("mTyp(%1)").arg(k).toLatin1().constData())
                ->setChecked(k == checkedKind);
        for (int p = 1; p <= 12; ++p)
            menuItem(QStringLiteral("mPos(%1)").arg(p).toLatin1().constData())
                ->setChecked(p == box->HeadPose());
        popup = menu("mBox");
    } else if (box->BoxType() == karv::KindList && s_.Editable) {
        s_.MenuBox = static_cast<std::int16_t>(slot);
        popup = menu("mList");
    } else {
        s_.MenuBox = static_cast<std::int16_t>(slot);
        popup = menu("mMisk");
    }
    showPictureItems(slot);
    runBoxMenuItem(prompter_->popup(popup, global));
}

void View::runBoxMenuItem(const QAction* item)
{
    if (!item)
        return;
    const QString name = item->objectName();
    const QHash<QString, void (View::*)()> commands{
        {QStringLiteral("mFront"), &View::mFront_Click},
        {QStringLiteral("mFront2"), &View::mFront_Click},
        {QStringLiteral("mRenew"), &View::mRenew_Click},
        {QStringLiteral("mDelBox"), &View::mDelBox_Click},
        {QStringLiteral("mInsert"), &View::mInsert_Click},
        {QStringLiteral("mAddItem"), &View::mAddItem_Click},
        {QStringLiteral("mAddN"), &View::mAddN_Click},
        {QStringLiteral("mDelItems"), &View::mDelItems_Click},
        {QStringLiteral("mCopyList"), &View::mCopyList_Click},
        {QStringLiteral("mPasteList"), &View::mPasteList_Click},
        {QStringLiteral("mPicture"), &View::mPicture_Click},
        {QStringLiteral("mPicture2"), &View::mPicture_Click},
    };
    if (const auto command = commands.value(name)) {
        (this->*command)();
        return;
    }
    // mTyp(k) and mPos(p) carry their number in their name.
    static const QRegularExpression indexed(QStringLiteral("^(mTyp|mPos)\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = indexed.match(name);
    if (!m.hasMatch())
        return;
    const int index = m.captured(2).toInt();
    if (m.captured(1) == QLatin1String("mTyp"))
        mTyp_Click(index);
    else
        mPos_Click(index);
}

void View::Box_DblClick(int slot)
{
    DataBox* box = Box(slot);
    if (box->BoxType() != karv::KindPicture || !s_.Editable)
        return;
    const QString value =
        QStringLiteral(".\\") + s_.KarvName + QLatin1Char('\\') + HeadNam()->text();
    const int p = currentPosition();
    runCommand(QStringLiteral("выбор картинки"), [&](karv::KarvState& s) {
        return karv::storeValue(s, p, slot + 1, value);
    });
}
