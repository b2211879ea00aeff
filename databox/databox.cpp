#include "databox/databox.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>

bool BoxFont::Bold() const { return box_->Hed_->font().bold(); }
void BoxFont::setBold(bool bold)
{
    QFont f = box_->Hed_->font();
    f.setBold(bold);
    box_->Hed_->setFont(f);
    box_->Hed_->adjustSize();
}
QFont BoxFont::font() const { return box_->Hed_->font(); }

DataBox::DataBox(QWidget* parent) : QWidget(parent)
{
    Hed_ = new QLabel(this);
    Hed_->setObjectName("Hed");
    Fras_ = new QLineEdit(this);
    Fras_->setObjectName("Fras");
    Tex_ = new QPlainTextEdit(this);
    Tex_->setObjectName("Tex");
    Lis_ = new QListWidget(this);
    Lis_->setObjectName("Lis");
    Border_ = new QFrame(this);
    Border_->setObjectName("Border");
    Pic_ = new QLabel(Border_);
    Pic_->setObjectName("Pic");
}

int DataBox::BoxType() const { return boxType_; }
void DataBox::setBoxType(int kind) { boxType_ = kind; }
void DataBox::Refresh(bool) {}
void DataBox::ChangeAll(int BoxType, const QString& Head, const QString& Data, int HeadPos, int Length, int Tall)
{
    boxType_ = BoxType;
    Hed_->setText(Head);
    data_ = Data;
    headPose_ = HeadPos ? HeadPos : 1;
    length_ = Length;
    tall_ = Tall;
    emit Change();
}
bool DataBox::Locked() const { return locked_; }
void DataBox::setLocked(bool locked) { locked_ = locked; }
QString DataBox::Listing(int) const { return {}; }
int DataBox::ListCount() const { return 0; }
void DataBox::AddItem(const QString&, int) {}
void DataBox::DelItem(int) {}
QString DataBox::Data() const { return data_; }
void DataBox::setData(const QString& value) { data_ = value; emit Change(); }
BoxFont DataBox::Font() { return BoxFont(this); }
void DataBox::setBoxFont(const QFont& font) { Hed_->setFont(font); }
QString DataBox::Header() const { return Hed_->text(); }
void DataBox::setHeader(const QString& header) { Hed_->setText(header); }
int DataBox::HeadPose() const { return headPose_; }
void DataBox::setHeadPose(int pose) { headPose_ = pose; }
void DataBox::DelSelected() {}
std::optional<int> DataBox::ListIndex() const { return std::nullopt; }
int DataBox::Length() const { return length_; }
void DataBox::setLength(int length) { length_ = length; }
int DataBox::Tall() const { return tall_; }
void DataBox::setTall(int tall) { tall_ = tall; }

void DataBox::mousePressEvent(QMouseEvent*) {}
void DataBox::mouseReleaseEvent(QMouseEvent*) {}
void DataBox::mouseMoveEvent(QMouseEvent*) {}
void DataBox::mouseDoubleClickEvent(QMouseEvent*) {}
bool DataBox::eventFilter(QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); }

QString DataBox::ItemText(int) const { return {}; }
void DataBox::normalise() {}
void DataBox::rebuildFromList() {}
void DataBox::placeControls(bool, bool) {}
void DataBox::loadPicture() {}
void DataBox::fillList() {}
void DataBox::onFrasChanged(const QString&) {}
void DataBox::onTexChanged() {}
void DataBox::onCurrentRowChanged(int) {}
void DataBox::focusEditLine() {}
void DataBox::watch(QWidget*) {}
QWidget* DataBox::innerOf(QObject*) const { return nullptr; }
bool DataBox::handleMouse(QWidget*, QObject*, QMouseEvent*) { return false; }
bool DataBox::handleFrasKey(QKeyEvent*) { return false; }
void DataBox::applyGeometry() {}
