#include "layout/orderen.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <algorithm>
#include <cmath>

#include "databox/twips.h"
#include "layout/boxrules.h"

namespace {

// The client width of the design, in twips.
constexpr int DesignWidth = 2805;
// What a title bar takes beside its caption: the icon, the buttons and the margins, pixels.
constexpr int TitleBarRoom = 130;

} // namespace

orderen::orderen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("orderen"));
    setModal(true);
    setAccessibleName(QStringLiteral("Порядок для вывода"));
    oList_ = new QListWidget(this);
    oList_->setObjectName(QStringLiteral("oList"));
    oList_->setAccessibleName(QStringLiteral("Поля в порядке вывода"));
    oList_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(oList_, &QListWidget::currentRowChanged, this, [this] { oList_Click(); });

    mList_ = new QListWidget(this);
    mList_->setObjectName(QStringLiteral("mList"));
    mList_->setAccessibleName(QStringLiteral("Поля для вывода"));
    // A click chooses or drops one line; no modifier key is needed to choose several.
    mList_->setSelectionMode(QAbstractItemView::MultiSelection);
    // Shift chooses the lines between the last one clicked and this one, as a list with
    // extended selection does; Ctrl+A chooses all of them.
    mList_->setToolTip(QStringLiteral("Щелчок или пробел — выбрать поле или снять выбор; "
                                      "Shift — поля подряд; Ctrl+A — все поля"));
    mList_->installEventFilter(this);
    mList_->viewport()->installEventFilter(this);
    mList_->hide();

    // Alt letters, read alike in either layout: В, Н and O.
    liftLow_[0] = new QPushButton(QStringLiteral("^ &Вверх"), this);
    liftLow_[1] = new QPushButton(QStringLiteral("v В&низ"), this);
    for (int k = 0; k < 2; ++k) {
        liftLow_[k]->setObjectName(QStringLiteral("LiftLow(%1)").arg(k));
        // Reached by Tab and pressed with the space bar; Enter stays the key of OK.
        liftLow_[k]->setAutoDefault(false);
        connect(liftLow_[k], &QPushButton::clicked, this, [this, k] { LiftLow_Click(k); });
    }
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("Ok"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &orderen::Ok_Click);

    setTabOrder(oList_, liftLow_[0]);
    setTabOrder(liftLow_[0], liftLow_[1]);
    setTabOrder(liftLow_[1], ok_);

    // The selected line moves by keys as well, the focus staying where it is.
    const QKeySequence keys[2][2] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Up), QKeySequence(Qt::ALT | Qt::Key_Up)},
        {QKeySequence(Qt::CTRL | Qt::Key_Down), QKeySequence(Qt::ALT | Qt::Key_Down)}};
    for (int k = 0; k < 2; ++k) {
        for (const QKeySequence& key : keys[k]) {
            auto* move = new QShortcut(key, this);
            connect(move, &QShortcut::activated, this, [this, k] {
                if (liftLow_[k]->isEnabled())
                    LiftLow_Click(k);
            });
        }
        liftLow_[k]->setToolTip(keys[k][0].toString(QKeySequence::NativeText) + QStringLiteral(", ")
                                + keys[k][1].toString(QKeySequence::NativeText));
    }

    placeControls(DesignWidth);
    setWindowTitle(QStringLiteral("Порядок"));
}

// The controls in a client area `width` twips wide; the lists, the down button and OK take
// up what the design width leaves over.
void orderen::placeControls(int width)
{
    auto place = [this](QWidget* w, int left, int top, int wide, int height) {
        w->setGeometry(twips::toPixels(left, this), twips::toPixels(top, this),
                       twips::toPixels(wide, this), twips::toPixels(height, this));
    };
    const int extra = width - DesignWidth;
    place(oList_, 120, 120, 2535 + extra, 4350);
    place(mList_, 120, 120, 2535 + extra, 4350);
    place(liftLow_[0], 120, 4560, 1215, 495);
    place(liftLow_[1], 1320, 4560, 1335 + extra, 495);
    place(ok_, 120, 5040, 2535 + extra, 495);
    setFixedSize(twips::toPixels(width, this), twips::toPixels(5670, this));
}

// Wide enough that the window's title bar, with its buttons, shows the caption whole.
int orderen::fieldsWidth() const
{
    QFont face = font();
    face.setBold(true);
    const int caption = QFontMetrics(face).horizontalAdvance(fieldsCaption());
    return std::max(DesignWidth, int(std::ceil(twips::fromPixels(caption + TitleBarRoom, this))));
}

QString orderen::fieldsCaption()
{
    return QStringLiteral("Выберите поля");
}

QList<int> orderen::GetOrder(const QStringList& headers)
{
    mList_->hide();
    oList_->show();
    placeControls(DesignWidth);
    liftLow_[0]->setEnabled(true);
    liftLow_[1]->setEnabled(true);
    {
        const QSignalBlocker quiet(oList_);
        oList_->clear();
        oList_->addItems(headers);
    }
    copy_.clear();
    for (int i = 0; i < headers.size(); ++i)
        copy_ << i;
    // Selecting the first line sets the caption; with no lines nothing is selected.
    oList_->setCurrentRow(headers.isEmpty() ? -1 : 0);
    oList_->setFocus(Qt::OtherFocusReason);
    run();
    return copy_;
}

std::optional<QList<int>> orderen::GetFields(const QStringList& headers)
{
    mList_->show();
    oList_->hide();
    anchor_ = -1;
    liftLow_[0]->setEnabled(false);
    liftLow_[1]->setEnabled(false);
    mList_->clear();
    mList_->addItems(headers);
    mList_->clearSelection();
    mList_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    copy_.clear();
    for (int i = 0; i < headers.size(); ++i)
        copy_ << i;
    setWindowTitle(fieldsCaption());
    placeControls(fieldsWidth());
    mList_->setFocus(Qt::OtherFocusReason);
    run();
    if (!accepted_)
        return std::nullopt;
    QList<int> chosen;
    for (int i = 0; i < mList_->count(); ++i)
        if (mList_->item(i)->isSelected())
            chosen << i;
    return chosen;
}

void orderen::run()
{
    accepted_ = false;
    exec();
}

int orderen::boxorder(int position) const
{
    return position >= 1 && position <= copy_.size() ? copy_[position - 1] : 0;
}

void orderen::oList_Click()
{
    const int row = oList_->currentRow();
    if (row >= 0)
        setWindowTitle(QString::number(row + 1));
}

void orderen::LiftLow_Click(int k)
{
    const int i = oList_->currentRow();
    if (oList_->isHidden())
        return;
    const std::optional<int> j = layout::moveLine(copy_, i, k == 0 ? -1 : +1);
    if (!j)
        return;
    QListWidgetItem* a = oList_->item(i);
    QListWidgetItem* b = oList_->item(*j);
    const QString text = a->text();
    a->setText(b->text());
    b->setText(text);
    oList_->setCurrentRow(*j);
}

void orderen::Ok_Click()
{
    accepted_ = true;
    accept();
}

void orderen::showEvent(QShowEvent* event)
{
    if (const QWidget* owner = parentWidget()) {
        QRect centred(QPoint(), frameGeometry().size());
        centred.moveCenter(owner->frameGeometry().center());
        move(centred.topLeft());
    }
    QDialog::showEvent(event);
}

// Shift with a click or an arrow key chooses every line from the anchor, the line last
// clicked or reached without Shift, up to this one.
bool orderen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mList_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        const int row = mList_->row(mList_->itemAt(press->position().toPoint()));
        if (row < 0 || press->button() != Qt::LeftButton)
            return false;
        if (press->modifiers() & Qt::ShiftModifier && anchor_ >= 0) {
            chooseRange(row);
            return true;
        }
        anchor_ = row;
        return false;
    }
    if (watched == mList_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int current = mList_->currentRow();
        int row = -1;
        switch (key->key()) {
        case Qt::Key_Up: row = current - 1; break;
        case Qt::Key_Down: row = current + 1; break;
        case Qt::Key_Home: row = 0; break;
        case Qt::Key_End: row = mList_->count() - 1; break;
        default: return false;
        }
        row = std::clamp(row, 0, mList_->count() - 1);
        if (mList_->count() == 0)
            return false;
        if (!(key->modifiers() & Qt::ShiftModifier)) {
            anchor_ = row;
            return false;
        }
        if (anchor_ < 0)
            anchor_ = std::max(current, 0);
        chooseRange(row);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void orderen::chooseRange(int row)
{
    const int from = std::min(anchor_, row);
    const int to = std::max(anchor_, row);
    for (int i = from; i <= to; ++i)
        mList_->item(i)->setSelected(true);
    mList_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
}
