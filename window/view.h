#pragma once
// The main window: owns the karv document (karv/karvdocument.h), the entry list, the fifty
// boxes, the encoder and the dialogs. It reads the karv as a const reference and changes it
// only through the document, whose signals it follows. Its procedures live with their
// subsystem:
//   window/view.cpp            the controls, the menus, the window's size, closing
//   window/entrylist.cpp       the entry list, showing entries, Reset, Organize, entry commands
//   window/editmode.cpp        fixing (TurnEdit), GetFormat, the lock password
//   window/commands.cpp        new, save, save as, load, naming, exit, about
//   window/history.cpp         the one door (runCommand), showing a step, undo and redo
//   window/keys.cpp            the command shortcuts (the keyboard: see its first lines)
//   window/access.cpp          Alt letters, the entry keys, the status bar, the focus mark
//   window/entrytools.cpp      search in every box, the filter, ordering, the CSV import
//   window/entrytable.cpp      the table of the entries, counting by a box, a new list item
//   window/printcommands.cpp   printing and the PDF
//   window/recoverycommands.cpp the work kept aside and its offer at start
//   layout/boxhandlers.cpp     the box notifications: typing, the mouse, drag and drop
//   layout/boxcommands.cpp     adding boxes and the box popup's commands
//   layout/listcommands.cpp    the list item commands
//   layout/picturecommands.cpp choosing a picture and the picture folder
//   output/outputcommands.cpp  the text outputs
//   output/countcommands.cpp   counting, the report, Find

#include <QMainWindow>
#include <QPointF>
#include <QRandomGenerator>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

#include "coder/coder.h"
#include "karv/fileguard.h"
#include "karv/karvdocument.h"
#include "karv/karvreplace.h"
#include "karv/karvstate.h"
#include "window/prompter.h"

namespace karvprint {
struct Job;
}

class DataBox;
class EntryTable;
class FocusMark;
class Guide;
class StatusLine;
class ViewKeys;
class QAction;
class QCloseEvent;
class QDropEvent;
class QKeyEvent;
class QResizeEvent;
class QShowEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
namespace karvchange {
struct Change;
}
namespace output {
struct OutputText;
}
namespace recovery {
class Writer;
struct Found;
}
class QTimer;

class View : public QMainWindow {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    // The karv, read-only: every change goes through the document.
    const karv::KarvState& state() const { return s_; }
    karv::KarvDocument& document() { return doc_; }
    const karv::KarvDocument& document() const { return doc_; }
    // Replaces the karv by `state` and shows it, as a load does but without a file, and
    // fixed or not as the state says: a karv made in memory (tests, benchmarks). The history
    // starts anew, the karv counting as saved.
    void open(const karv::KarvState& state);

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
    void clearForAnother();
    static void letGoOf(karv::KarvState& s);
    void Organize();
    void ShowEntry(int p);
    void freshList();
    QString entryText(int p) const;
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

    // Pictures: "Выбрать картинку…" on the picture box in slot MenuBox, and the filing of a
    // chosen or dropped picture file for the box in `slot`.
    void mPicture_Click();
    void choosePicture(int slot, const QString& file);

    // The one door for a change of the karv: runs `change` on the state as one step named
    // `what` (the caption its undo will carry, as "удаление записи"). `change` returns false
    // when it changed nothing. Returns what `change` returned; a change marks the karv changed.
    // The window then shows the state: the boxes, the entry list and the position.
    bool runCommand(const QString& what, const std::function<bool(karv::KarvState&)>& change);

    // The history of the steps: "Отменить" and "Повторить" of the menu "Правка".
    const karv::KarvDocument* history() const { return &doc_; }
    void mUndo_Click();
    void mRedo_Click();
    // What the history holds on to, in bytes (every character of its texts counted, shared
    // or not), and the most it may hold: HistoryTimes the karv's own texts, HistoryFloor at
    // the least. Beyond it the oldest steps are let go (the newest is always kept), and at
    // most HistorySteps steps are kept.
    std::size_t historyBytes() const;
    std::size_t historyBudget() const;
    static constexpr std::size_t HistoryTimes = karv::KarvDocument::HistoryTimes;
    static constexpr std::size_t HistoryFloor = karv::KarvDocument::HistoryFloor;
    static constexpr int HistorySteps = karv::KarvDocument::HistorySteps;
    // True when "Отменить" and "Повторить" would do something now.
    bool canUndo() const;
    bool canRedo() const;
    // The history starts anew, the karv as it is counting as saved.
    void clearHistory();
    // Whether the typing that follows starts a step of its own: typing over a selection
    // replaces text, which one Ctrl+Z must give back whole.
    void typingStarts(bool starts) { typingStarts_ = starts; }

    // Tells the user, for a few seconds, what a command found or did ("Не найдено: ...").
    void tell(const QString& text);
    // The last text told, for tests.
    const QString& lastTold() const { return lastTold_; }

    // Beside the specified commands: the search in every box (asked, then the next entry
    // whose values hold the text), F3 repeating the search that ran last and Shift+F3 counting
    // for it, the filter line of the entry list (`moveShown`: an entry shown that does not
    // match gives way to the first that does), ordering the entries by a box, and a new karv
    // from a CSV table.
    void mFindAll_Click();
    void FindAllNext();
    void searchAgain();
    void countAgain();
    void applyFilter(bool moveShown = false);
    void mSortBy_Click();
    void mImport_Click();
    QLineEdit* Filter() const { return filter_; }
    // Which list positions the filter of the entry list keeps (index p; index 0, the form
    // row, always), and whether it is narrowing the list now.
    std::vector<bool> filterShown() const;
    bool filterActive() const;

    // The table of the entries, a window of its own beside this one ("Таблица записей", F6),
    // made on first use and kept for the session.
    void mTable_Click();
    EntryTable* entryTable() const { return table_; }
    // "Посчитать по полю…": the report of any box's values, a list box by its items.
    void mCountBy_Click();
    // A list item after the current one, for the next to be typed (Ctrl+Enter in the list's
    // edit line, and "Новый элемент после текущего" of the list popup on slot MenuBox).
    void mAddItem_Click();
    void addItemAfter(int slot);

    // The kind of box b as its control shows it now, a number box as KindNumber.
    int boxKindShown(int b) const { return boxKind(b); }

signals:
    // The karv changed: a step was done, undone or redone, or another karv took its place.
    // The one point a view of the karv beside the window follows.
    void karvChanged();
    // List position p is shown now (0: the form row).
    void positionShown(int p);

public:
    // The status bar with its state fields, and the mark of the focus.
    StatusLine* statusLine() const { return statusLine_; }
    FocusMark* focusMark() const { return focusMark_; }
    // Opens the popup of the box in `slot` as a right click on its middle does.
    void popupBox(int slot);
    // Moves the box in `slot` by (dx, dy) twips on the form row, through the rules of a drop;
    // false, the user told why, when it stays.
    bool nudgeBox(int slot, double dx, double dy);
    // Moves the focus to the next (step 1) or previous (step -1) box in output order, of any
    // kind, from the box that has it or from the first or last box.
    void focusBoxStep(int step);
    // The guide "Справка".
    void mGuide_Click();
    Guide* guide() const { return guide_; }

    // The work kept aside while the karv has unsaved changes: written to `folder` (empty: none
    // kept) after a pause in the changes, at the latest `most` ms after the first one unsaved.
    void keepRecovery(const QString& folder);
    const QString& recoveryFolder() const { return recoveryFolder_; }
    // The name of this window's recovery file in the folder, empty while it has none.
    const QString& recoveryName() const { return recoveryName_; }
    // The writer, made on first use; tests watch where it writes.
    recovery::Writer& recoveryWriter();
    void setRecoveryPauses(int pauseMs, int mostMs);
    // At start: offers, one after another, what windows that are gone left in the folder.
    void offerRecovery();

    // Printing and the PDF: "Печать…" and "Экспорт в PDF…".
    void mPrint_Click();
    void mPdf_Click();

    // The button Enter clicks at the moment: AddKarv, or none while a text box has the focus.
    QPushButton* defaultButton() const { return defaultButton_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // What "Печать…" or "Экспорт в PDF…" puts out, asked of the user (printcommands.cpp).
    std::optional<karvprint::Job> askPrintJob(const QString& title, const QString& nothing);
    void buildControls();
    void buildHistory();
    // The controls that fixing locks follow whether the karv is fixed.
    void showFixed(bool fix);
    // Shows the state after a step or its undo: the boxes as the box table has them, the
    // entry list, and list position `shown`; `c` tells what the step altered.
    // `reselect`: the position is shown anew even where it is the one shown. `adopt`: see
    // history.cpp.
    void showState(const karvchange::Change& c, int shown, bool reselect, bool adopt);
    // The entry list's texts after typing `c`, which may have changed the title of an entry.
    void showList(const karvchange::Change& c);
    // The box control of number b shows the kind, header and header position of its record.
    bool boxShowsFormat(int b) const;
    // The two commands: enabled when they can act, their captions naming the step.
    void showHistory();
    // A list box command: `act` changes the box in `slot` itself, quietly, and the value it
    // leaves is stored as the step `what`; false when that value is the one stored already.
    bool boxStep(int slot, const QString& what, const std::function<void()>& act);
    // Marks the karv changed after a command that altered nothing but, by the karv's rules,
    // sets Changed all the same: refreshing a header with itself, choosing the checked
    // header position or the title box again, "Число" on a number box, deleting nothing.
    void markChanged();
    void buildMenus();
    void buildBoxMenus();
    void buildKeys();
    void connectBoxes();
    // Wires the layout editor: the boxes' mouse reports, the drop targets, the order command.
    void connectLayout();
    // A drag or drop event on the client surface or a box; true when it was handled.
    bool layoutDragEvent(QObject* watched, QEvent* event);
    // The picture items of the box popups, the drop of a picture file on a box, the picture
    // folder the boxes look in, and the offer to rename it with the karv.
    void connectPictures();
    void showPictureItems(int slot);
    bool pictureDragEvent(int slot, QDropEvent* drop);
    void showPictureFolder();
    void offerFolderRename(const QString& oldName, const QStringList& oldValues);
    // Runs the command of an item chosen from a box popup menu.
    void runBoxMenuItem(const QAction* item);
    // Moves the title to box number b (or none), the bold face with it, and renumbers the list.
    void setTitleBox(int b);
    void Form_Load();
    void Form_Resize();
    // Keeps the outer size when the window manager gives the window its frame after the size
    // was set: the inner size gives way by the frame's size.
    void keepOuterSize();
    void setDefaultButton(QPushButton* button);
    void addBox(int kind, int headPos, int length, int rightMargin, int bottomMargin,
                bool titled);
    QList<QWidget*> tabChain() const;
    void applyTabOrder();
    void loadChosen(const QString& path);
    // Asks for a file to open, or to save to, in the file dialog started in `folder` and
    // offering `offered`. The dialog may move the current folder, against which picture paths
    // resolve: the start folder is current again afterwards.
    std::optional<QString> askFile(bool save, const QString& folder, const QString& offered);
    // Before a save to `path`: true when it may go on. A file changed on disk since this window
    // read or wrote it is overwritten only when the user says so; "Сохранить как" runs mSaveAs.
    bool mayOverwrite(const QString& path);
    // The window now holds the karv file `path` (empty: none): its lock moves with it. With
    // `takeOver` (the user went on after the warning that another window holds it) the lock
    // is taken from that window.
    void holdFile(const QString& path, bool takeOver = false);
    void focusBox(int slot);
    void applyFormat(int b);
    // The box of number b takes the focus with the text the search in every box found.
    void showFound(int b);
    bool fillBox(int slot, const QString& value, bool showing = false);
    int matches() const;
    bool itemMatches(int p) const;
    void connectOutput();
    // Asks for the output file with tofile and writes `out` whole; false, the user told why,
    // when nothing was written. `notWritten` ends the message of a failed write.
    bool writeOutput(const output::OutputText& out, const QString& notWritten);

    void buildEntryTools();
    // The command "Таблица записей" in the menu "Поиск".
    void buildTable();
    // Tells every view of the karv beside the window that it changed.
    void changeDone();
    // For a command over the entries while the filter narrows the list: asks whether the
    // entries shown or all of them are meant. The list positions chosen (every entry without
    // a filter), or nothing when the question was cancelled.
    std::optional<std::vector<int>> askShownPositions();
    // The report of box b over the chosen entries, asked to be saved.
    void showReport(int b, bool byItems, const std::vector<int>& positions);
    EntryTable* table_ = nullptr;
    // Box b's kind as its control has it now, a number box as KindNumber.
    int boxKind(int b) const;
    std::vector<int> boxKinds() const;

    // The document owns the karv; the window reads it through s_.
    karv::KarvDocument doc_;
    const karv::KarvState& s_ = doc_.state();
    std::unique_ptr<Prompter> prompter_;
    QRandomGenerator random_;
    Coder cod_;   // the encoder of the karv file

    QListWidget* karvList_ = nullptr;
    QLineEdit* headNam_ = nullptr;
    QLabel* label2_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    std::array<DataBox*, karv::MaxBoxes> boxes_{};
    std::array<QPointF, karv::MaxBoxes> boxAt_{};
    // The value each box was last given to show, in the form the box keeps it.
    std::array<QString, karv::MaxBoxes> given_{};

    // The name the karv file dialog offers at its next showing.
    QString filesName_ = QStringLiteral("*.karv");
    // The same for the text output dialog tofile.
    QString tofileName_ = QStringLiteral("*.txt");
    // True while the boxes are given the values of a position or of the box table: what
    // they report back then is no change by the user.
    bool showing_ = false;
    karvreplace::DeviceWrap saveDevice_;
    // The karv file as this window last read or wrote it, and the file whose lock it holds.
    std::optional<fileguard::Known> known_;
    QString heldFile_;
    // The file whose lock another user's lock file kept from this window, told once.
    QString othersLockTold_;
    // The file whose save was last told that it could keep no backup: told once, not at
    // every save.
    QString backupLossTold_;
    bool centred_ = false;
    // The frame last seen around the inner area (outer size minus inner size), in pixels.
    QSize frame_{0, 0};
    bool resizing_ = false;
    bool ending_ = false;
    QString lastTold_;
    QLineEdit* filter_ = nullptr;
    QString findAllWord_;
    bool lastFindAll_ = false;
    bool filtered_ = false;
    // Where "Упорядочить по полю…" stood in its open menu, in screen coordinates.
    std::optional<QPoint> sortItemAt_;
    QPoint sortPopupAt();
    // True while a command shows an entry the user asked for (a new one), which the filter
    // leaves in sight though it does not match.
    bool keepShown_ = false;
    QString csvName_ = QStringLiteral("*.csv");

    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    // True while the next step is typing, which merges with the typing before it.
    bool typing_ = false;
    // True while the next typing starts a step of its own (it replaced a selection).
    bool typingStarts_ = false;
    // The list position a step shows afterwards, where it is not the one shown before, and
    // whether the step done is shown anew for it.
    std::optional<int> showAfter_;
    bool reselect_ = false;

    // The keyboard, the status bar, the focus mark and the guide (access.cpp).
    void buildAccess();
    void markLetters();
    // Brings the status fields, the state of "Фиксировать" and the focus mark up to date.
    void followState();
    // The height the status bar takes under the client area, in pixels.
    int statusRoom() const;
    // Where Tab goes from a box that has the focus itself (a word or picture box), which the
    // tab chain passes over: the next or previous control of `chain` by output order.
    QWidget* tabFromBox(const QList<QWidget*>& chain, bool next) const;
    ViewKeys* keys_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    FocusMark* focusMark_ = nullptr;
    Guide* guide_ = nullptr;
    // The box popup menus, built on first use.
    bool boxMenusBuilt_ = false;

    // Recovery (recoverycommands.cpp): follows each change; writes, or lets the file go.
    void followRecovery();
    void writeRecovery();
    void dropRecovery();
    bool restoreRecovery(const recovery::Found& found);
    void buildPrinting();
    // Fixes or unfixes without asking for the password.
    void setFixed(bool fix);
    QString recoveryFolder_;
    QString recoveryName_;
    std::unique_ptr<recovery::Writer> recoveryWriter_;
    QTimer* recoveryPause_ = nullptr;
    QTimer* recoveryMost_ = nullptr;
    QString pdfName_ = QStringLiteral("*.pdf");
};
