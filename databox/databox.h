#pragma once
// DataBox: one box of the card, a header label and a value control of one kind.
// Public members keep the system's names and order; the box reports through its signals.

#include "databox/boxgeometry.h"
#include "karv/listvalue.h"

#include <QEvent>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QListWidget;
class QListWidgetItem;
class QFrame;
class QMouseEvent;
class QKeyEvent;

class DataBox;

// The header's own font, shared: changing it (bold for the title box) shows on the header.
class BoxFont {
public:
    explicit BoxFont(DataBox* box) : box_(box) {}
    bool Bold() const;
    void setBold(bool bold);
    QFont font() const;

private:
    DataBox* box_;
};

class DataBox : public QWidget {
    Q_OBJECT
public:
    static constexpr QChar ItemSep = karv::ItemSep;
    // The most characters an edit line or one line of the text area is given to show. A
    // longer phrase, or a text with a longer line, is shown cut there and read-only, while
    // the box keeps the whole value: laying out a line costs with its length, and a line of
    // a million characters took a quarter of a second at every entry shown.
    static constexpr qsizetype ShownLength = 32767;

    explicit DataBox(QWidget* parent = nullptr);
    ~DataBox() override;

    int BoxType() const;
    void setBoxType(int kind);

    void Refresh(bool Autosize);

    void ChangeAll(int BoxType, const QString& Head, const QString& Data, int HeadPos,
                   int Length = 0, int Tall = 0);

    bool Locked() const;
    void setLocked(bool locked);

    // Index from 1; below 1 throws std::invalid_argument.
    QString Listing(int Index) const;
    int ListCount() const;

    // Insert is 0-based, -1 appends; above the item count throws std::invalid_argument.
    void AddItem(const QString& Item, int Insert = -1);
    // Index is 0-based; not an item throws std::invalid_argument.
    void DelItem(int Index);
    // List box, for typing one item after another: the edit line's text stays in the current
    // item (without one it becomes an item at the end), and a new empty item after it becomes
    // current, so the edit line is empty for the next. False when nothing changed: not a list
    // box, the current item is empty already, or the list is full. Raises Change once.
    bool AddItemAfter();

    QString Data() const;
    void setData(const QString& value);
    // The same for showing an entry: a list or picture box that already shows `value` just
    // as a refill would leave it is not filled again (the window puts the focus back after
    // a show anyway). Change is raised either way.
    void showData(const QString& value);

    BoxFont Font();
    void setBoxFont(const QFont& font);

    QString Header() const;
    void setHeader(const QString& header);

    int HeadPose() const;
    void setHeadPose(int pose);

    void DelSelected();
    // Takes the keyboard focus with `length` characters of the value from `start` selected
    // (for a list box: of item `item`, from 1, made the current item); a box without text to
    // select takes the focus itself.
    void showFound(int item, int start, int length);

    // List box: the current item (0-based) or -1; any other kind: no value.
    std::optional<int> ListIndex() const;
    // List box: makes item `index` (0-based) current, as a click on it does (its text goes
    // into the edit line, selected), or none for -1; other kinds and other indexes: nothing.
    void setListIndex(int index);

    int Length() const;
    void setLength(int length);

    int Tall() const;
    void setTall(int tall);

    // A second folder a relative picture value is looked for in, after the current folder:
    // the folder of the karv file. A picture box shows its picture anew when that changes.
    void setPictureFolder(const QString& folder);

signals:
    void MouseDown(int Button, int shift, float X, float Y);
    void MouseUp(int Button, int shift, float X, float Y);
    void MouseMove(int Button, int shift, float X, float Y);
    void Click();
    void DblClick();
    void Change();
    void KeyUp(int KeyCode, int shift);
    void KeyDown(int KeyCode, int shift);
    // The keyboard focus entered the box (any of its inner controls).
    void GotFocus();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class BoxFont;

    // The inner controls of the value, each built when the box first needs it: most boxes
    // never need a text area or a list, and they are costly to build.
    QLineEdit* fras();
    QPlainTextEdit* tex();
    QListWidget* lis();
    QFrame* border();
    QLabel* pic();
    void adopt(QWidget* w);
    void showLocked(QWidget* w);

    QString ItemText(int i) const;
    const std::vector<qsizetype>& separators() const;
    void normalise();
    void rebuildFromList();
    void removeSelected();
    void fillList();
    void loadPicture();
    QString pictureKey() const;
    QStringList pictureFolders() const;
    void showMissing(bool unreadable);
    bool listShows(const QString& value) const;
    void place(bool Autosize);
    void applyLayout(const boxgeometry::Layout& layout, bool Autosize);
    void headerSized();

    void onFrasChanged(const QString& text);
    void onTexChanged();
    void onCurrentRowChanged(int row);
    void onFocusChanged(QWidget* old, QWidget* now);
    void focusEditLine();
    // True from the focus a click brings into the edit line until that click's press, and
    // from that press until its release.
    bool frasFocusedByClick_ = false;
    bool frasClickSelects_ = false;
    void showStart();

    void watch(QWidget* w);
    QWidget* innerOf(QObject* watched) const;
    bool handleMouse(QWidget* source, QMouseEvent* event);
    void reportMouse(QEvent::Type type, QMouseEvent* event, double x, double y);
    bool handleFrasKey(QKeyEvent* event);
    bool isEcho(const QMouseEvent* event) const;
    QString textOfArea() const;
    // True when the value is too long to show whole in the control of the box's kind.
    bool needsCutView() const;
    // The start of the value as the control shows it then, "…" after it.
    QString cutView() const;
    void showCut(int kind);
    void showHeader();
    void labelValue(QWidget* valued);
    QString titleMark() const;

    QLabel* Hed_ = nullptr;
    // The header as given; the label shows it escaped while it has a buddy, so that an '&'
    // stays a character and grabs no shortcut.
    QString header_;
    QLineEdit* Fras_ = nullptr;
    QPlainTextEdit* Tex_ = nullptr;
    QListWidget* Lis_ = nullptr;
    QFrame* Border_ = nullptr;
    QLabel* Pic_ = nullptr;
    // The font given by setBoxFont, for the value controls built after it.
    std::optional<QFont> valueFont_;

    // Where each ItemSep of the value stands, for the value `indexed_` (which shares the
    // value's text, so a changed value never passes for it).
    mutable QString indexed_;
    mutable std::vector<qsizetype> separators_;

    int boxType_ = 0;
    QString data_;
    int headPose_ = 1;
    int length_ = 0;
    int tall_ = 0;
    bool locked_ = false;
    int itemCount_ = 0;
    bool filling_ = false;
    // What the picture shown was loaded from (see pictureKey), empty before the first load.
    QString pictureKey_;
    QString pictureFolder_;
    // The value names no readable picture: the frame is empty, sized by emptyFrame_ (twips).
    bool pictureMissing_ = false;
    // The picture shown: its own size (pixels), which sizes the box though only the part that
    // can be seen is kept, and what the picture store holds for it.
    QSize pictureSize_;
    QString heldPicture_;
    // The picture was given back while the box stayed hidden; it is read again when shown.
    bool pictureReleased_ = false;
    boxgeometry::Size emptyFrame_;
    // True while Refresh puts the value into the edit line or the text area.
    bool putting_ = false;
    // The kind (phrase or text) whose control shows a cut view of the value, -1 for none,
    // and the value it was cut from.
    int cutKind_ = -1;
    QString cutFrom_;

    // The last mouse event reported from an inner control, to know it when it bubbles up.
    struct Echo {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointF global;
    } echo_;
    // The release that ends a double click is no click of its own.
    bool doubleClicked_ = false;

    // Where everything stands, in twips with half twips kept; pixels only when applied.
    boxgeometry::Layout geo_;
};
