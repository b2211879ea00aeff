// What assistive technology learns of a box through Qt's accessibility interface: the header
// labels the control that holds the value, the title box says so, and a picture is an image
// described by its file name.
#include "databox/boxkind.h"
#include "databox/databox.h"
#include "support/boxfixture.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace boxtest;
using enum box::BoxKind;

namespace {

QAccessibleInterface* accessibleOf(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// The labels that the control's own interface names as labelling it.
QList<QObject*> labelsOf(QWidget* control)
{
    QList<QObject*> labels;
    for (const auto& rel : accessibleOf(control)->relations(QAccessible::Label))
        labels << rel.first->object();
    return labels;
}

const QString TitleMark = QStringLiteral("заглавное поле");

} // namespace

class TestBoxAccess : public QObject {
    Q_OBJECT
private slots:
    void headerLabelsTheValue_data();
    void headerLabelsTheValue();
    void ampersandStaysACharacter();
    void titleBoxSaysItIsTheTitle();
    void pictureIsAnImageNamedByItsFile();
};

void TestBoxAccess::headerLabelsTheValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");   // the value control, or empty for none
    QTest::newRow("phrase") << int(KindPhrase) << "Fras";
    QTest::newRow("text") << int(KindText) << "Tex";
    QTest::newRow("list: its edit line") << int(KindList) << "Fras";
    QTest::newRow("picture") << int(KindPicture) << "Border";
    QTest::newRow("word: a header alone") << int(KindWord) << "";
}

void TestBoxAccess::headerLabelsTheValue()
{
    QFETCH(int, kind);
    QFETCH(QString, control);
    Shown s;
    // Retyped from another kind, so a buddy left over from before would show.
    s.box->ChangeAll(kind == KindPhrase ? KindText : KindPhrase, "Прежнее", QString(), 1);
    s.box->ChangeAll(kind, QStringLiteral("Автор"), QString(), 4);
    auto* hed = s.inner<QLabel>("Hed");
    if (control.isEmpty()) {
        QCOMPARE(hed->buddy(), nullptr);
        return;
    }
    auto* value = s.box->findChild<QWidget*>(control);
    QVERIFY(value);
    QCOMPARE(hed->buddy(), value);
    QCOMPARE(labelsOf(value), QList<QObject*>{hed});
    QCOMPARE(accessibleOf(value)->text(QAccessible::Name), QStringLiteral("Автор"));

    // A new header keeps the relation and renames the field.
    s.box->setHeader(QStringLiteral("Авторы"));
    QCOMPARE(labelsOf(value), QList<QObject*>{hed});
    QCOMPARE(accessibleOf(value)->text(QAccessible::Name), QStringLiteral("Авторы"));
}

// A label with a buddy takes '&' for a shortcut mark: the header must still show it, at
// the same width, and give it back unchanged.
void TestBoxAccess::ampersandStaysACharacter()
{
    Shown s;
    const QString header = QStringLiteral("Чтение & письмо");
    s.box->ChangeAll(KindPhrase, header, QString(), 1);
    auto* hed = s.inner<QLabel>("Hed");
    QVERIFY(hed->buddy());
    QCOMPARE(s.box->Header(), header);
    QLabel plain(header);
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(hed->font());
    QCOMPARE(hed->sizeHint().width(), plain.sizeHint().width());
    QCOMPARE(accessibleOf(s.inner<QWidget>("Fras"))->text(QAccessible::Name), header);

    // Without a value control the header is shown as it is.
    s.box->ChangeAll(KindWord, header, QString(), 1);
    QCOMPARE(hed->buddy(), nullptr);
    QCOMPARE(hed->sizeHint().width(), plain.sizeHint().width());
    QCOMPARE(s.box->Header(), header);
}

void TestBoxAccess::titleBoxSaysItIsTheTitle()
{
    Shown s;
    // Marked while it is a word box, before its edit line exists.
    s.box->ChangeAll(KindWord, QStringLiteral("Имя"), QString(), 1);
    s.box->Font().setBold(true);
    s.box->ChangeAll(KindPhrase, QStringLiteral("Имя"), QString(), 1);
    QCOMPARE(accessibleOf(s.inner<QWidget>("Fras"))->text(QAccessible::Description), TitleMark);

    s.box->Font().setBold(false);
    QCOMPARE(accessibleOf(s.inner<QWidget>("Fras"))->text(QAccessible::Description), QString());

    s.box->ChangeAll(KindText, QStringLiteral("Заметки"), QString(), 1);
    s.box->Font().setBold(true);
    QCOMPARE(accessibleOf(s.inner<QWidget>("Tex"))->text(QAccessible::Description), TitleMark);
}

void TestBoxAccess::pictureIsAnImageNamedByItsFile()
{
    QTemporaryDir dir;
    InFolder here(dir.path());
    QVERIFY(QDir().mkpath(QStringLiteral("Звери")));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(QStringLiteral("Звери/кот.png")));

    Shown s;
    s.box->ChangeAll(KindPicture, QStringLiteral("Фото"), QStringLiteral(".\\Звери\\кот.png"), 1);
    QAccessibleInterface* pic = accessibleOf(s.inner<QLabel>("Pic"));
    QCOMPARE(pic->role(), QAccessible::Graphic);
    QCOMPARE(pic->text(QAccessible::Name), QStringLiteral("Фото"));
    QCOMPARE(pic->text(QAccessible::Description), QStringLiteral("кот.png"));

    // A file that is not there is no picture, and the description says so.
    s.box->setData(QStringLiteral(".\\Звери\\нет.png"));
    QCOMPARE(pic->text(QAccessible::Description), QStringLiteral("Нет файла картинки «нет.png»"));
    s.box->setData(QString());
    QCOMPARE(pic->text(QAccessible::Description), QString());
}

QTEST_MAIN(TestBoxAccess)
#include "tst_boxaccess_widget.moc"
