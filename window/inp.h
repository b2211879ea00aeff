#pragma once
// Inp: the program's one-line text prompt. GetString shows it modally and tells whether it
// was confirmed with OK; Frase is the text so confirmed, and empty when it was closed any
// other way.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class Inp : public QDialog {
    Q_OBJECT
public:
    explicit Inp(QWidget* parent = nullptr);

    // Shows the prompt with an empty text box that says what it asks (`label`, shown in the
    // box until typed into), masked for a password; returns, when it is hidden, whether OK
    // confirmed it.
    bool GetString(const QString& caption, const QString& label = QString(), bool masked = false);
    QString Frase() const { return frase_; }
    void clearFrase() { frase_.clear(); }

    QLineEdit* Text() const { return text_; }
    QPushButton* Ok() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Ok_Click();
    void placeControls();

    QLineEdit* text_;
    QPushButton* ok_;
    QString frase_;
};
