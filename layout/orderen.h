#pragma once
// The output order dialog: in order mode it shows the box headers in output order and moves
// one line at a time up or down; in fields mode it lets the user choose several of them.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <optional>

class QListWidget;
class QPushButton;

class orderen : public QDialog {
    Q_OBJECT
public:
    explicit orderen(QWidget* parent = nullptr);

    // Order mode: the lines as the user left them, as indexes into `headers`, however the
    // dialog was closed (it has no cancel).
    QList<int> GetOrder(const QStringList& headers);
    // Fields mode: the indexes of the chosen lines when closed with OK, nothing otherwise.
    std::optional<QList<int>> GetFields(const QStringList& headers);

    // True when the dialog was last closed with OK.
    bool Accepted() const { return accepted_; }
    // The dialog's copy: the header index at output position `position` (from 1).
    int boxorder(int position) const;

    QListWidget* oList() const { return oList_; }
    QListWidget* mList() const { return mList_; }
    QPushButton* LiftLow(int k) const { return liftLow_[k == 0 ? 0 : 1]; }
    QPushButton* Ok() const { return ok_; }

    // The caption of fields mode.
    static QString fieldsCaption();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LiftLow_Click(int k);
    void Ok_Click();
    void oList_Click();
    void run();
    void placeControls(int width);
    int fieldsWidth() const;
    // Fields mode: chooses the lines from the anchor to `row`, which becomes current.
    void chooseRange(int row);

    QListWidget* oList_;
    QListWidget* mList_;
    QPushButton* liftLow_[2];
    QPushButton* ok_;
    int anchor_ = -1;
    QList<int> copy_;
    bool accepted_ = false;
};
