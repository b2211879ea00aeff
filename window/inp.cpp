#include "window/inp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "databox/pasteguard.h"
#include "databox/twips.h"

Inp::Inp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Inp"));
    setModal(true);
    setAccessibleName(QStringLiteral("Ввод"));

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label"));
    label_->setTextFormat(Qt::PlainText);
    label_->setGeometry(twips::toPixels(120, this), twips::toPixels(90, this),
                        twips::toPixels(4455, this), twips::toPixels(255, this));
    label_->hide();

    text_ = new EditLine(this);
    text_->setObjectName(QStringLiteral("Text"));
    text_->setAccessibleName(QStringLiteral("Текст"));
    label_->setBuddy(text_);

    // Alt+O, in either layout, confirms as Enter does.
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("Ok"));
    ok_->setDefault(true);
    // The text box keeps the focus while the prompt is up; Enter or a click confirms.
    ok_->setFocusPolicy(Qt::NoFocus);
    connect(ok_, &QPushButton::clicked, this, &Inp::Ok_Click);

    placeControls(false);
}

// Without a label the prompt keeps its classic size; a label takes a line above the text.
void Inp::placeControls(bool labelled)
{
    const int shift = labelled ? 300 : 0;
    label_->setVisible(labelled);
    text_->setGeometry(twips::toPixels(120, this), twips::toPixels(120 + shift, this),
                       twips::toPixels(4455, this), twips::toPixels(285, this));
    ok_->setGeometry(twips::toPixels(1560, this), twips::toPixels(480 + shift, this),
                     twips::toPixels(1335, this), twips::toPixels(375, this));
    setFixedSize(twips::toPixels(4680, this), twips::toPixels(930 + shift, this));
}

bool Inp::GetString(const QString& caption, const QString& label, bool masked)
{
    // A close other than by OK must never hand back a text confirmed earlier.
    frase_.clear();
    text_->clear();
    text_->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    setWindowTitle(caption);
    label_->setText(label);
    text_->setAccessibleName(label.isEmpty() ? QStringLiteral("Текст") : label);
    placeControls(!label.isEmpty());
    const bool confirmed = exec() == QDialog::Accepted;
    // A typed password must not linger in the hidden dialog.
    text_->clear();
    return confirmed;
}

void Inp::showEvent(QShowEvent* event)
{
    if (const QWidget* owner = parentWidget()) {
        // move() places the outer frame, so centre the frame over the owner's frame.
        QRect centred(QPoint(), frameGeometry().size());
        centred.moveCenter(owner->frameGeometry().center());
        move(centred.topLeft());
    }
    QDialog::showEvent(event);
    text_->setFocus(Qt::OtherFocusReason);
}

void Inp::Ok_Click()
{
    frase_ = text_->text();
    accept();
}
