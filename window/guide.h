#pragma once
// The guide "Справка": a short Russian guide to the program, built into it as a resource and
// shown in a window of its own beside the main window.

#include <QDialog>
#include <QUrl>

class QTextBrowser;

class Guide : public QDialog {
    Q_OBJECT
public:
    // The guide's page in the program's resources.
    static const QUrl& page();

    explicit Guide(QWidget* parent = nullptr);

    QTextBrowser* text() const { return text_; }
    // Shows the section named `anchor` ("form", "keys", ...), the start when empty.
    void showSection(const QString& anchor);

private:
    QTextBrowser* text_;
};
