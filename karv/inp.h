#pragma once
// Inp: the program's one-line text prompt. GetString shows it modally; Frase is the text
// confirmed with OK at its last showing, and empty when it was closed any other way.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class Inp : public QDialog {
    Q_OBJECT
public:
    explicit Inp(QWidget* parent = nullptr);

    // Shows the prompt with an empty text, masked for a password; returns when it is hidden.
    void GetString(const QString& caption, bool masked = false);
    QString Frase() const { return frase_; }
    void clearFrase() { frase_.clear(); }

    QLineEdit* Text() const { return text_; }
    QPushButton* Ok() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Ok_Click();

    QLineEdit* text_;
    QPushButton* ok_;
    QString frase_;
};
