// The box's header: its caption, and what assistive technology hears of the box through it
// (the field's name, the label of the field, the mark of the title box).
#include "databox/databox.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

QString DataBox::Header() const { return header_; }

void DataBox::setHeader(const QString& header)
{
    header_ = header;
    showHeader();
}

// The header labels the control that takes the value, so assistive technology finds the
// label from the field (labelled-by) as well as by the field's name.
void DataBox::labelValue(QWidget* valued)
{
    if (Hed_->buddy() == valued)
        return;
    Hed_->setBuddy(valued);
    showHeader();
}

// Escaped or not, the header shows the same characters at the same width.
void DataBox::showHeader()
{
    Hed_->setText(Hed_->buddy() ? QString(header_).replace(QLatin1Char('&'), QLatin1String("&&"))
                                : header_);
    headerSized();
}

// The main window marks the title box, and only it, with a bold header; assistive
// technology hears the same mark.
QString DataBox::titleMark() const
{
    return Hed_->font().bold() ? QStringLiteral("заглавное поле") : QString();
}

// The header label sizes itself to its caption and font; the value keeps its place.
void DataBox::headerSized()
{
    Hed_->adjustSize();
    for (QWidget* w : {static_cast<QWidget*>(Fras_), static_cast<QWidget*>(Tex_), static_cast<QWidget*>(Lis_),
                       static_cast<QWidget*>(Border_), static_cast<QWidget*>(Pic_)})
        if (w)
            w->setAccessibleName(header_);
    for (QWidget* w : {static_cast<QWidget*>(Fras_), static_cast<QWidget*>(Tex_), static_cast<QWidget*>(Lis_),
                       static_cast<QWidget*>(Border_)})
        if (w)
            w->setAccessibleDescription(titleMark());
}
