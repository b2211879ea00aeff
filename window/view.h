#pragma once
// The main window: owns the karv state, the entry list, the fifty boxes, the encoder and
// the dialogs. Its procedures live with their subsystem: the window in view.cpp, the entry
// list in entrylist.cpp, fixing in editmode.cpp, the document commands in commands.cpp,
// the box handlers and commands in layout/.

#include <QMainWindow>
#include <QPointF>
#include <QRandomGenerator>
#include <array>
#include <functional>
#include <memory>

#include "coder/coder.h"
#include "karv/karvreplace.h"
#include "karv/karvstate.h"
#include "window/prompter.h"

class DataBox;
class QAction;
class QCloseEvent;
class QKeyEvent;
class QResizeEvent;
class QShowEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
namespace output {
struct OutputText;
}

class View : public QMainWindow {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    karv::KarvState& state() { return s_; }
    const karv::KarvState& state() const { return s_; }

    // The seam for every modal question; the view owns it.
    Prompter& prompter() { return *prompter_; }
    void setPrompter(std::unique_ptr<Prompter> prompter);

    // The placement of new boxes draws from this generator, seeded once from the clock.
    QRandomGenerator& random() { return random_; }
    void seedRandom(quint32 seed) { random_.seed(seed); }

    // Controls, found by tests and by the other subsystems' procedures.
    DataBox* Box(int slot) const { return boxes_.at(static_cast<std::size_t>(slot)); }
    QListWidget* KarvList() const { return karvList_; }
    QLineEdit* HeadNam() const { return headNam_; }
    QPushButton* button(const char* name) const;
    QMenu* menu(const char* name) const;
    QAction* menuItem(const char* name) const;

    // The current position: the selected item of KarvList, 0 = the form row, -1 = none.
    int currentPosition() const;
    // Selects item p and runs the list-click steps exactly once.
    void selectPosition(int p);
    // Rebuilds KarvList as the form row and EntryCount entries, leaving no item selected.
    void rebuildList();

    // The window caption for the current KarvName, with the mark of unsaved changes ("[*]",
    // shown while Changed is true).
    void showCaption();

    // A box's place on the window in twips, as the box table keeps it.
    QPointF boxPlace(int slot) const { return boxAt_.at(static_cast<std::size_t>(slot)); }
    void moveBox(int slot, double left, double top);

    // The outer size of the window in twips.
    double outerWidth() const;
    double outerHeight() const;
    // Sets the outer size of the window in twips.
    void setOuterSize(double width, double height);

    // Shared procedures of the main window.
    void Reset();
    void Organize();
    void ShowEntry(int p);
    void freshList();
    void TurnEdit(bool fix);
    void GetFormat();
    // Writes the karv file; false, after a message, when it could not be written.
    bool SaveTo(const QString& path);
    // Replaces the karv by the content of a file; false, after a message, when the file was
    // refused and the karv kept.
    bool LoadFrom(const QString& path);
    // The device a save writes through; tests put one here that fails.
    void setSaveDevice(karvreplace::DeviceWrap wrap) { saveDevice_ = std::move(wrap); }

    // The unsaved-changes prompt: true when the command goes on.
    bool askToSave();
    // Closing the window: true when it may close.
    bool Form_Unload();
    // Ends the program without asking again.
    void endProgram();

    // Entry commands.
    void KarvList_Click();
    void AddKarv_Click();
    void DelKarv_Click();
    void Lift_Click();
    void Low_Click();
    void Next_Click();
    void Next_RightPress();

    // Edit mode.
    void Locker_Click();
    void SetPass_Click();

    // Karv commands.
    void mNew_Click();
    void mSave_Click();
    void mSaveAs_Click();
    void mLoad_Click();
    void mNaming_Click();
    void mExit_Click();
    void mAbout_Click();
    // Loads the file named at start as the open dialog's choice would be loaded.
    void openAtStart(const QString& path);

    // Text output, counting and search.
    void mShortList_Click();
    void mLongList_Click();
    void mThisEntry_Click();
    void mCount_Click();
    void mEmpty_Click();
    void mFull_Click();
    void mStats_Click();
    void Find_Click();

    // Adding boxes.
    void AddNum_Click();
    void AddFrase_Click();
    void AddText_Click();
    void AddPic_Click();
    void AddList_Click();

    // Box notifications, by slot.
    void Box_Change(int slot);
    void Box_KeyDown(int slot, int KeyCode, int shift);
    void Box_GotFocus(int slot);
    void Box_MouseDown(int slot, int Button, int shift, float X, float Y);
    void Box_MouseMove(int slot, int Button, int shift, float X, float Y);
    void Box_MouseUp(int slot, int Button, int shift, float X, float Y);
    void Box_DblClick(int slot);
    // The drops that end a drag of the box in `dragged`: on the window's free surface at
    // (X, Y) in its client coordinates, or on the box in `slot` at (X, Y) in that box's
    // coordinates; twips.
    void Form_DragDrop(int dragged, double X, double Y);
    void Box_DragDrop(int slot, int dragged, double X, double Y);

    // Box commands, acting on the box in slot MenuBox.
    void mTyp_Click(int Index);
    void mPos_Click(int Index);
    void mFront_Click();
    void mRenew_Click();
    void mDelBox_Click();

    // List item commands, acting on the list box in slot MenuBox.
    void mInsert_Click();
    void mAddN_Click();
    void mDelItems_Click();
    void mCopyList_Click();
    void mPasteList_Click();

    // The output order of the boxes.
    void mBoxOrder_Click();

    // The one door for a change of the karv: runs `change` on the state as one step named
    // `what` (the caption its undo will carry, as "удаление записи"). `change` returns false
    // when it changed nothing. Returns what `change` returned; a change marks the karv changed.
    bool runCommand(const QString& what, const std::function<bool(karv::KarvState&)>& change);

    // Tells the user, for a few seconds, what a command found or did ("Не найдено: ...").
    void tell(const QString& text);
    // The last text told, for tests.
    const QString& lastTold() const { return lastTold_; }

    // The button Enter clicks at the moment: AddKarv, or none while a text box has the focus.
    QPushButton* defaultButton() const { return defaultButton_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildControls();
    void buildMenus();
    void buildBoxMenus();
    void buildKeys();
    void connectBoxes();
    // Wires the layout editor: the boxes' mouse reports, the drop targets, the order command.
    void connectLayout();
    // A drag or drop event on the client surface or a box; true when it was handled.
    bool layoutDragEvent(QObject* watched, QEvent* event);
    // Runs the command of an item chosen from a box popup menu.
    void runBoxMenuItem(const QAction* item);
    // Moves the title to box number b (or none), the bold face with it, and renumbers the list.
    void setTitleBox(int b);
    void Form_Load();
    void Form_Resize();
    void setDefaultButton(QPushButton* button);
    void addBox(int kind, int headPos, int length, int rightMargin, int bottomMargin,
                bool titled);
    QList<QWidget*> tabChain() const;
    void applyTabOrder();
    void loadChosen(const QString& path);
    void focusBox(int slot);
    void applyFormat(int b);
    bool fillBox(int slot, const QString& value, bool showing = false);
    int matches() const;
    bool itemMatches(int p) const;
    void connectOutput();
    // Asks for the output file with tofile and writes `out` whole; false, the user told why,
    // when nothing was written. `notWritten` ends the message of a failed write.
    bool writeOutput(const output::OutputText& out, const QString& notWritten);

    karv::KarvState s_;
    std::unique_ptr<Prompter> prompter_;
    QRandomGenerator random_;
    Coder cod_;   // the encoder of the karv file

    QListWidget* karvList_ = nullptr;
    QLineEdit* headNam_ = nullptr;
    QLabel* label2_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    std::array<DataBox*, karv::MaxBoxes> boxes_{};
    std::array<QPointF, karv::MaxBoxes> boxAt_{};

    // The name the karv file dialog offers at its next showing.
    QString filesName_ = QStringLiteral("*.karv");
    // The same for the text output dialog tofile.
    QString tofileName_ = QStringLiteral("*.txt");
    // True while the boxes are given the values of a position or of the box table: what
    // they report back then is no change by the user.
    bool showing_ = false;
    karvreplace::DeviceWrap saveDevice_;
    bool centred_ = false;
    bool resizing_ = false;
    bool ending_ = false;
    QString lastTold_;
    // The box popup menus, built on first use.
    bool boxMenusBuilt_ = false;
};
