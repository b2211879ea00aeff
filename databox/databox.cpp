#include "databox/databox.h"

#include "databox/boxkind.h"
#include "databox/fieldaccessible.h"
#include "databox/picturefile.h"
#include "databox/picturestore.h"
#include "databox/pictureformat.h"
#include "databox/twips.h"
#include "karv/karvstate.h"
#include "karv/listvalue.h"
#include "karv/plural.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <limits>
#include <stdexcept>

namespace {

using namespace box;

// The most items a list holds: its counts are 16-bit numbers.
constexpr int MaxItems = 32767;

struct Defaults {
    int length, tall;
};
constexpr Defaults KindDefaults[] = {{100, 100}, {1700, 0}, {3000, 1300}, {0, 0}, {1500, 2200}};

// A multi-line value keeps CR LF between its lines; the text area uses bare line feeds.
QString toArea(const QString& value)
{
    QString s = value;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

QString fromArea(const QTextDocument* doc)
{
    // The raw text keeps non-breaking spaces, which the plain-text view would turn into spaces.
    QString s = doc->toRawText();
    s.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    s.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return s;
}

} // namespace

bool BoxFont::Bold() const { return box_->Hed_->font().bold(); }

void BoxFont::setBold(bool bold)
{
    QFont f = box_->Hed_->font();
    if (f.bold() == bold)
        return;
    f.setBold(bold);
    box_->Hed_->setFont(f);
    box_->headerSized();
    // A bolder caption is wider: place again so that it still fits the box.
    box_->place(true);
}

QFont BoxFont::font() const { return box_->Hed_->font(); }

DataBox::DataBox(QWidget* parent) : QWidget(parent)
{
    installFieldAccessible();
    Hed_ = new QLabel(this);
    Hed_->setObjectName("Hed");
    Hed_->setTextFormat(Qt::PlainText);
    setMouseTracking(true);
    watch(Hed_);
    connect(qApp, &QApplication::focusChanged, this, &DataBox::onFocusChanged);

    geo_.Fras.height = boxgeometry::StartLineHeight;
    Refresh(true);
}

DataBox::~DataBox() { picturestore::give(heldPicture_); }

// A box that stays hidden (one past the boxes of the karv shown) gives its picture back, so
// that the pictures in sight have the memory; one hidden for a moment (a drag, the boxes laid
// out again) keeps it.
void DataBox::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (heldPicture_.isEmpty())
        return;
    QTimer::singleShot(0, this, [this] {
        if (!isHidden() || heldPicture_.isEmpty())
            return;
        picturestore::give(heldPicture_);
        heldPicture_.clear();
        pictureKey_.clear();
        Pic_->clear();
        pictureReleased_ = true;
    });
}

void DataBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (pictureReleased_ && boxType_ == KindPicture)
        Refresh(true);
}

int DataBox::BoxType() const { return boxType_; }

void DataBox::setBoxType(int kind)
{
    if (boxType_ == KindList) {
        QListWidgetItem* current = lis()->currentItem();
        data_ = current ? current->text() : QString();
    }
    boxType_ = kind;
    Refresh(true);
}

void DataBox::Refresh(bool Autosize)
{
    if (boxType_ < KindWord || boxType_ > KindList)
        return;

    // A value put into the control stays the value as given: the control may show it in its
    // own form (the text area ends its lines with CR LF), but only typing changes it.
    // A value too long to show whole is shown cut (see ShownLength).
    const bool wasCut = cutKind_ == boxType_;
    if (cutKind_ >= 0 && !(wasCut && needsCutView()))
        showCut(-1);
    switch (boxType_) {
    case KindPhrase:
        if (fras(), needsCutView()) {
            if (!wasCut || cutFrom_ != data_) {
                const QScopedValueRollback<bool> putting(putting_, true);
                Fras_->setText(cutView());
                cutFrom_ = data_;
                showCut(KindPhrase);
            }
            showStart();
        } else if (wasCut || Fras_->text() != data_) {
            const QScopedValueRollback<bool> putting(putting_, true);
            Fras_->setText(data_);
            showStart();
        }
        break;
    case KindText:
        if (tex(), needsCutView()) {
            if (!wasCut || cutFrom_ != data_) {
                const QScopedValueRollback<bool> putting(putting_, true);
                Tex_->setPlainText(toArea(cutView()));
                cutFrom_ = data_;
                showCut(KindText);
            }
        } else if (wasCut || textOfArea() != data_) {
            const QScopedValueRollback<bool> putting(putting_, true);
            Tex_->setPlainText(toArea(data_));
        }
        break;
    case KindPicture:
        loadPicture();
        break;
    case KindList:
        fillList();
        break;
    default: break;
    }
    place(Autosize);
}

void DataBox::place(bool Autosize)
{
    using namespace boxgeometry;
    const double dpi = twips::dpiOf(this);
    Input in;
    in.kind = boxType_;
    in.headPose = headPose_;
    in.length = length_;
    in.tall = tall_;
    in.headWidth = twips::fromPixels(Hed_->width(), dpi);
    in.headHeight = twips::fromPixels(Hed_->height(), dpi);
    const QSize picture = Pic_ && (!Pic_->pixmap().isNull() || pictureReleased_) ? pictureSize_ : QSize();
    in.pictureWidth = picture.isEmpty() ? 0 : twips::fromPixels(picture.width(), dpi);
    in.pictureHeight = picture.isEmpty() ? 0 : twips::fromPixels(picture.height(), dpi);
    if (pictureMissing_) {
        in.pictureWidth = emptyFrame_.width;
        in.pictureHeight = emptyFrame_.height;
    }
    applyLayout(layOut(geo_, in, Autosize), Autosize);
}

void DataBox::ChangeAll(int BoxType, const QString& Head, const QString& Data, int HeadPos, int Length, int Tall)
{
    boxType_ = BoxType;
    header_ = Head;
    showHeader();
    data_ = Data;
    if (boxType_ == KindList)
        normalise();
    if (boxType_ >= KindWord && boxType_ <= KindList) {
        const Defaults d = KindDefaults[boxType_];
        length_ = Length != 0 ? Length : d.length;
        tall_ = Tall != 0 ? Tall : d.tall;
    } else {
        if (Length != 0)
            length_ = Length;
        if (Tall != 0)
            tall_ = Tall;
    }
    headPose_ = HeadPos != 0 ? HeadPos : 1;
    Refresh(true);
    emit Change();
}

bool DataBox::Locked() const { return locked_; }

// A locked value looks read-only as well: the field takes the window's colour in place of
// the colour of a field to type in.
void DataBox::setLocked(bool locked)
{
    locked_ = locked;
    for (QWidget* w : {static_cast<QWidget*>(Fras_), static_cast<QWidget*>(Tex_)})
        if (w)
            showLocked(w);
}


QString DataBox::Listing(int Index) const
{
    if (Index < 1)
        throw std::invalid_argument("DataBox::Listing: the index counts from 1");
    if (boxType_ != KindList || Index > itemCount_)
        return {};
    return ItemText(Index);
}

int DataBox::ListCount() const { return boxType_ == KindList ? itemCount_ : 0; }

void DataBox::AddItem(const QString& Item, int Insert)
{
    if (boxType_ != KindList)
        return;
    lis();
    if (Insert < -1 || Insert > Lis_->count())
        throw std::invalid_argument("DataBox::AddItem: no such place in the list");
    if (Lis_->count() >= MaxItems)
        throw std::overflow_error("DataBox::AddItem: the list is full");
    {
        const QSignalBlocker quiet(Lis_);
        Lis_->insertItem(Insert == -1 ? Lis_->count() : Insert, Item);
    }
    rebuildFromList();
    emit Change();
}

bool DataBox::AddItemAfter()
{
    if (boxType_ != KindList)
        return false;
    lis();
    const int current = Lis_->currentRow();
    if (current >= 0 && Lis_->item(current)->text().isEmpty())
        return false;
    const bool keepLine = current < 0 && !Fras_->text().isEmpty();
    if (Lis_->count() + (keepLine ? 2 : 1) > MaxItems)
        return false;
    int at = current + 1;
    {
        const QSignalBlocker quiet(Lis_);
        if (current < 0) {
            if (keepLine)
                Lis_->addItem(Fras_->text());
            at = Lis_->count();
        }
        Lis_->insertItem(at, QString());
    }
    rebuildFromList();
    // Made current the usual way: the edit line takes the new item's empty text.
    filling_ = true;
    Lis_->clearSelection();
    Lis_->setCurrentRow(at);
    filling_ = false;
    emit Change();
    return true;
}

void DataBox::DelItem(int Index)
{
    if (boxType_ != KindList)
        return;
    if (Index < 0 || Index >= lis()->count())
        throw std::invalid_argument("DataBox::DelItem: no such item");
    {
        // One item: Qt's own removal, which leaves the selection of the others as it was.
        const QSignalBlocker quiet(Lis_);
        const bool currentGone = Lis_->currentRow() == Index;
        delete Lis_->takeItem(Index);
        if (currentGone)
            Lis_->setCurrentItem(nullptr);
    }
    rebuildFromList();
    if (Lis_->count() == 0)
        Fras_->clear();
    emit Change();
}

QString DataBox::Data() const { return data_; }

void DataBox::setData(const QString& value)
{
    data_ = value;
    if (boxType_ == KindList)
        normalise();
    Refresh(true);
    emit Change();
}

BoxFont DataBox::Font() { return BoxFont(this); }

void DataBox::setBoxFont(const QFont& font)
{
    valueFont_ = font;
    for (QWidget* w : {static_cast<QWidget*>(Hed_), static_cast<QWidget*>(Fras_), static_cast<QWidget*>(Tex_),
                       static_cast<QWidget*>(Lis_)})
        if (w)
            w->setFont(font);
    headerSized();
    Refresh(true);
}

int DataBox::HeadPose() const { return headPose_; }

void DataBox::setHeadPose(int pose)
{
    headPose_ = pose;
    Refresh(true);
}

void DataBox::DelSelected()
{
    if (boxType_ != KindList)
        return;
    removeSelected();
    rebuildFromList();
    if (Lis_->count() == 0)
        Fras_->clear();
    emit Change();
}

std::optional<int> DataBox::ListIndex() const
{
    if (boxType_ != KindList)
        return std::nullopt;
    return Lis_ ? Lis_->currentRow() : -1;
}

void DataBox::setListIndex(int index)
{
    if (boxType_ != KindList || !Lis_ || index < -1 || index >= Lis_->count())
        return;
    Lis_->setCurrentRow(index);
}

int DataBox::Length() const { return length_; }

void DataBox::setLength(int length)
{
    length_ = length;
    Refresh(true);
}

int DataBox::Tall() const { return tall_; }

void DataBox::setTall(int tall)
{
    tall_ = tall;
    Refresh(true);
}

// Where each separator of the value stands, worked out once for each value, so that walking
// every item of a long list reads the value once.
const std::vector<qsizetype>& DataBox::separators() const
{
    if (indexed_.constData() != data_.constData() || indexed_.size() != data_.size()) {
        separators_.clear();
        for (qsizetype at = data_.indexOf(ItemSep); at >= 0; at = data_.indexOf(ItemSep, at + 1))
            separators_.push_back(at);
        indexed_ = data_;
    }
    return separators_;
}

// Item i (from 1) of the packed value: the stretch after its separator with the spaces at
// either end cut off, the same cut as the word extractor's (GetWord of word 1 between list
// separators), made on the value itself so that an item costs one string.
QString DataBox::ItemText(int i) const
{
    const std::vector<qsizetype>& at = separators();
    if (i < 1 || static_cast<std::size_t>(i) > at.size())
        return {};
    const qsizetype from = at[static_cast<std::size_t>(i - 1)] + 1;
    const qsizetype to = static_cast<std::size_t>(i) < at.size() ? at[static_cast<std::size_t>(i)] : data_.size();
    QStringView item = QStringView(data_).sliced(from, to - from);
    while (!item.isEmpty() && item.front() == u' ')
        item = item.sliced(1);
    while (!item.isEmpty() && item.back() == u' ')
        item.chop(1);
    return item.toString();
}

// A list value begins with the separator; each separator opens one item.
void DataBox::normalise()
{
    data_ = karv::packedList(data_);
    const qsizetype count = karv::listItemCount(data_);
    if (count > MaxItems)
        throw std::overflow_error("DataBox: a list holds at most 32767 items");
    itemCount_ = static_cast<int>(count);
}

// The selected items go all at once: the list is filled anew with the others, which costs
// one pass where removing items one by one walks the selection at every removal. The
// current item stays current when it is kept; when it goes, no item is current (Qt would
// make its neighbour current and copy it into the edit line).
void DataBox::removeSelected()
{
    const QSignalBlocker quiet(lis());
    const int count = Lis_->count();
    std::vector<char> doomed(static_cast<std::size_t>(count), 0);
    bool any = false;
    for (const QItemSelectionRange& range : Lis_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) {
            doomed[static_cast<std::size_t>(row)] = 1;
            any = true;
        }
    if (!any)
        return;
    const int current = Lis_->currentRow();
    QStringList kept;
    kept.reserve(count);
    int currentAt = -1;
    for (int row = 0; row < count; ++row) {
        if (doomed[static_cast<std::size_t>(row)])
            continue;
        if (row == current)
            currentAt = static_cast<int>(kept.size());
        kept << Lis_->item(row)->text();
    }
    Lis_->clear();
    Lis_->addItems(kept);
    if (currentAt >= 0)
        Lis_->selectionModel()->setCurrentIndex(Lis_->model()->index(currentAt, 0),
                                                QItemSelectionModel::NoUpdate);
}

void DataBox::rebuildFromList()
{
    QString packed;
    qsizetype size = 0;
    for (int i = 0; i < Lis_->count(); ++i)
        size += 1 + Lis_->item(i)->text().size();
    packed.reserve(size);
    for (int i = 0; i < Lis_->count(); ++i) {
        packed += ItemSep;
        packed += Lis_->item(i)->text();
    }
    data_ = packed;
    itemCount_ = Lis_->count();
}

// Refills the list from the value; the edit line stays silent meanwhile.
void DataBox::fillList()
{
    lis();
    filling_ = true;
    Fras_->clear();
    Lis_->clear();
    QStringList items;
    items.reserve(itemCount_);
    for (int i = 1; i <= itemCount_; ++i)
        items << ItemText(i);
    Lis_->addItems(items);
    if (Lis_->count() > 0)
        Lis_->setCurrentRow(0);
    filling_ = false;
}

// The value names the picture file with backslashes, relative to the current folder or, when
// not there, to the picture folder. A value that names no readable picture shows an empty
// frame that says so, never the picture shown before.
void DataBox::loadPicture()
{
    pic();
    pictureReleased_ = false;
    pictureKey_ = pictureKey();
    picturestore::Shown shown;
    bool unreadable = false;
    picturefile::Refusal why = picturefile::Refusal::None;
    if (!data_.isEmpty()) {
        const picturefile::Found found = picturefile::resolve(data_, pictureFolders());
        if (found.found) {
            // Only a regular file is read, within bounds, and only what the box can show of it
            // is kept: a fixed box shows its own size, any other at most the largest window.
            const double dpi = twips::dpiOf(this);
            const QSize room = length_ > 0 && tall_ > 0
                                   ? QSize(twips::toPixels(length_, dpi), twips::toPixels(tall_, dpi))
                                   : QSize(twips::toPixels(karv::MaxTwips, dpi),
                                           twips::toPixels(karv::MaxTwips, dpi));
            shown = picturestore::take(found.path, room);
            why = shown.refusal;
            // A file swapped for something else since it was found is missing, as it would
            // have been a moment earlier.
            unreadable = why != picturefile::Refusal::NotAFile;
        }
    }
    // The picture shown before is given back once the new one is held: the same picture
    // shown again is not read again.
    picturestore::give(heldPicture_);
    heldPicture_ = shown.key;
    pictureMissing_ = !data_.isEmpty() && shown.pixmap.isNull();
    if (pictureMissing_) {
        pictureSize_ = QSize();
        Pic_->clear();
        showMissing(unreadable);
        if (unreadable && why != picturefile::Refusal::Unreadable && why != picturefile::Refusal::CannotOpen)
            Pic_->setAccessibleDescription(picturefile::refusalDescription(data_, why));
        return;
    }
    Pic_->setFrameShape(QFrame::NoFrame);
    Pic_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette light = Pic_->palette();
    light.setColor(QPalette::Window, light.color(QPalette::Light));
    Pic_->setPalette(light);
    if (shown.pixmap.isNull()) {
        pictureSize_ = QSize();
        Pic_->clear();
        Pic_->setAccessibleDescription(QString());
        return;
    }
    pictureSize_ = shown.natural;
    Pic_->setPixmap(shown.pixmap);
    // The picture is an image to assistive technology; its file name describes it.
    Pic_->setAccessibleDescription(picturefile::fileNameOf(data_));
}

// The empty frame: the frame's own fill, a thin line round it, and the file name it looks
// for, cut in the middle when long.
void DataBox::showMissing(bool unreadable)
{
    QPalette fill = Pic_->palette();
    fill.setColor(QPalette::Window, border()->palette().color(QPalette::Window));
    Pic_->setPalette(fill);
    Pic_->setFrameShape(QFrame::Box);
    Pic_->setAlignment(Qt::AlignCenter);
    const double dpi = twips::dpiOf(this);
    const QFontMetrics metrics(Pic_->font());
    QStringList lines = picturefile::missingText(data_, unreadable).split(QLatin1Char('\n'));
    lines.last() = metrics.elidedText(lines.last(), Qt::ElideMiddle,
                                      twips::toPixels(boxgeometry::EmptyTextWidth, dpi));
    const QString text = lines.join(QLatin1Char('\n'));
    Pic_->setText(text);
    Pic_->setAccessibleDescription(picturefile::missingDescription(data_, unreadable));
    const QSize size = metrics.size(0, text);
    emptyFrame_ = boxgeometry::emptyFrame(twips::fromPixels(size.width(), dpi),
                                          twips::fromPixels(size.height(), dpi));
}

void DataBox::applyLayout(const boxgeometry::Layout& layout, bool Autosize)
{
    const double dpi = twips::dpiOf(this);
    // A control that is shown is built by now; one never built has nothing to place.
    auto place = [dpi](QWidget* w, const boxgeometry::Rect& r, bool shown) {
        if (!w)
            return;
        w->setGeometry(twips::toPixels(r.left, dpi), twips::toPixels(r.top, dpi), twips::toPixels(r.width, dpi),
                       twips::toPixels(r.height, dpi));
        w->setVisible(shown);
    };
    geo_ = layout;
    Hed_->move(twips::toPixels(layout.Hed.left, dpi), twips::toPixels(layout.Hed.top, dpi));
    place(layout.showFras ? fras() : Fras_, layout.Fras, layout.showFras);
    place(layout.showTex ? tex() : Tex_, layout.Tex, layout.showTex);
    place(layout.showLis ? lis() : Lis_, layout.Lis, layout.showLis);
    place(layout.showBorder ? border() : Border_, layout.Border, layout.showBorder);
    if (Pic_)
        place(Pic_, layout.Pic, true);
    Hed_->show();
    if (Autosize)
        resize(twips::toPixels(layout.width, dpi), twips::toPixels(layout.height, dpi));

    // Focus given to the box goes to the control that holds its value.
    QWidget* proxy = nullptr;
    if (boxType_ == KindPhrase || boxType_ == KindList)
        proxy = fras();
    else if (boxType_ == KindText)
        proxy = tex();
    setFocusProxy(proxy);

    // The edit line of a list and the frame of a picture take the value.
    labelValue(boxType_ == KindPicture ? static_cast<QWidget*>(Border_) : proxy);
}

QString DataBox::textOfArea() const { return fromArea(Tex_->document()); }

bool DataBox::needsCutView() const
{
    if (data_.size() <= ShownLength)
        return false;
    if (boxType_ == KindPhrase)
        return true;
    // The text area lays out only the lines it shows, so only one long line costs.
    qsizetype lineStart = 0;
    for (qsizetype i = data_.indexOf(u'\n'); ; i = data_.indexOf(u'\n', i + 1)) {
        const qsizetype end = i < 0 ? data_.size() : i;
        if (end - lineStart > ShownLength)
            return true;
        if (i < 0)
            return false;
        lineStart = i + 1;
    }
}

QString DataBox::cutView() const
{
    qsizetype n = ShownLength;
    if (data_.at(n - 1).isHighSurrogate())
        --n;
    return data_.left(n) + QChar(0x2026);
}

// The cut view cannot be edited: what the user typed there would stand for the whole value.
// The tooltip says why the value ends in "…".
void DataBox::showCut(int kind)
{
    cutKind_ = kind;
    if (kind < 0)
        cutFrom_.clear();
    QWidget* cut = kind == KindText ? static_cast<QWidget*>(Tex_)
                   : kind == KindPhrase ? static_cast<QWidget*>(Fras_) : nullptr;
    for (QWidget* control : {static_cast<QWidget*>(Fras_), static_cast<QWidget*>(Tex_)}) {
        if (!control)
            continue;
        control->setToolTip(control == cut
                                ? karv::counted(data_.size(), {"знак", "знака", "знаков"})
                                      + QStringLiteral(": показано только начало, изменить "
                                                       "здесь нельзя; в карве хранится всё.")
                                : QString());
        showLocked(control);
    }
}

