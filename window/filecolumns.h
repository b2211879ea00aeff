#pragma once
// The file dialog's size and date columns in Russian: the file system model writes them in
// the language of the desktop's locale ("305 bytes", "25 Dec 2026"), whatever the program
// speaks.

#include <QIdentityProxyModel>

class FileColumns : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;

    // The texts themselves, for any size and time.
    static QString sizeText(qint64 bytes);
    static QString timeText(const QDateTime& time);
};
