#include "window/inp.h"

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


    text_ = new EditLine(this);
    text_->setObjectName(QStringLiteral("Text"));
    text_->setAccessibleName(QStringLiteral("Текст"));

    // Alt+O, in either layout, confirms as Enter does.
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("Ok"));
    ok_->setDefault(true);
    // The text box keeps the focus while the prompt is up; Enter or a click confirms.
    ok_->setFocusPolicy(Qt::NoFocus);
    connect(ok_, &QPushButton::clicked, this, &Inp::Ok_Click);

    placeControls();
}

// The prompt keeps its one size: what a caller asks for is said inside the empty text box
// (its placeholder), in its tooltip and to assistive technology, not on a line of its own.
void Inp::placeControls()
{
    text_->setGeometry(twips::toPixels(120, this), twips::toPixels(120, this),
                       twips::toPixels(4455, this), twips::toPixels(285, this));
    ok_->setGeometry(twips::toPixels(1560, this), twips::toPixels(480, this),
                     twips::toPixels(1335, this), twips::toPixels(375, this));
    setFixedSize(twips::toPixels(4680, this), twips::toPixels(930, this));
}

bool Inp::GetString(const QString& caption, const QString& label, bool masked)
{
    // A close other than by OK must never hand back a text confirmed earlier.
    frase_.clear();
    text_->clear();
    text_->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    setWindowTitle(caption);
    text_->setPlaceholderText(label);
    text_->setToolTip(label);
    text_->setAccessibleName(label.isEmpty() ? QStringLiteral("Текст") : label);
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
