#include "window/guide.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

const QUrl& Guide::page()
{
    static const QUrl url(QStringLiteral("qrc:/guide/guide.html"));
    return url;
}

Guide::Guide(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Guide"));
    setWindowTitle(QStringLiteral("Справка — Ordolin"));
    setAccessibleName(QStringLiteral("Справка"));
    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("GuideText"));
    text_->setAccessibleName(QStringLiteral("Текст справки"));
    text_->setOpenLinks(true);
    text_->setOpenExternalLinks(false);
    text_->setSource(page());
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    close->setObjectName(QStringLiteral("GuideClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(760, 640);
}

void Guide::showSection(const QString& anchor)
{
    QUrl url = page();
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    text_->setSource(url);
    if (anchor.isEmpty())
        text_->verticalScrollBar()->setValue(0);
}
