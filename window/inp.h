#pragma once
// Inp: the program's one-line text prompt. GetString shows it modally and tells whether it
// was confirmed with OK; Frase is the text so confirmed, and empty when it was closed any
// other way.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class Inp : public QDialog {
    Q_OBJECT
public:
    explicit Inp(QWidget* parent = nullptr);

    // Shows the prompt with an empty text under a label saying what it asks (none when the
    // label is empty), masked for a password; returns, when it is hidden, whether OK
    // confirmed it.
    bool GetString(const QString& caption, const QString& label = QString(), bool masked = false);
    QString Frase() const { return frase_; }
    void clearFrase() { frase_.clear(); }

    QLineEdit* Text() const { return text_; }
    QLabel* Label() const { return label_; }
    QPushButton* Ok() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Ok_Click();
    void placeControls(bool labelled);

    QLabel* label_;
    QLineEdit* text_;
    QPushButton* ok_;
    QString frase_;
};
