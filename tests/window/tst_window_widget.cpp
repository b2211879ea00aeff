// The main window itself on the real window: its controls and menus in their places, the
// window's size limits, Enter and the default button, and the tab order of the boxes.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "databox/databox.h"
#include "databox/twips.h"
#include "window/view.h"
#include "support/caption.h"
#include "support/viewfixture.h"

using viewtest::Window;

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void menuItems_data();
    void menuItems();
    void resizeLimits();
    void captionsFitTheirPlaces();
    void enterClicksTheDefaultButton();
    void tabVisitsBoxesInOutputOrder();
    void tabCycleIsClosed_data();
    void tabCycleIsClosed();
};

void TestWindow::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twipsRect");
    QTest::newRow("AddPic") << "AddPic" << "Добавить картинку" << QRect(1800, 0, 1695, 375);
    QTest::newRow("SetPass") << "SetPass" << "Установить пароль" << QRect(5280, 0, 2055, 375);
    QTest::newRow("Locker") << "Locker" << "Фиксировать" << QRect(3480, 360, 1695, 375);
    QTest::newRow("AddKarv") << "AddKarv" << "Добавить" << QRect(120, 5880, 975, 375);
    QTest::newRow("Next") << "Next" << "далее..." << QRect(1200, 6600, 855, 375);
    QTest::newRow("KarvList") << "KarvList" << "" << QRect(120, 840, 1935, 4935);
}

void TestWindow::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twipsRect);
    Window w;
    auto* control = w.view.findChild<QWidget*>(name);
    QVERIFY(control);
    const QRect expected(twips::toPixels(twipsRect.x(), control), twips::toPixels(twipsRect.y(), control),
                         twips::toPixels(twipsRect.width(), control),
                         twips::toPixels(twipsRect.height(), control));
    QCOMPARE(control->geometry(), expected);
    if (auto* b = qobject_cast<QPushButton*>(control))
        QCOMPARE(viewtest::shown(b->text()), caption);
}

void TestWindow::menuItems_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("inMenuBar");
    QTest::newRow("mKarv") << "mKarv"
                           << QStringList{"mNew Новый", "mSave Сохранить", "mSaveAs Сохранить как",
                                          "mLoad Загрузить", "mNaming Назвать",
                                          "mImport Импорт из CSV…", "-",
                                          "mBoxOrder Порядок для вывода",
                                          "mToFileItem Вывод в файл", "-", "mExit Выход", "-",
                                          "mPrint Печать…", "mPdf Экспорт в PDF…"}
                           << true;
    QTest::newRow("mToFile") << "mToFile"
                             << QStringList{"mShortList Краткий список",
                                            "mLongList Детальный список", "mThisEntry Эту запись"}
                             << false;
    QTest::newRow("mCounting") << "mCounting"
                               << QStringList{"mCount Вхождения", "mEmpty Пустые",
                                              "mFull Непустые", "mStats Отчёт",
                                              "mCountBy Посчитать по полю…"}
                               << true;
    QTest::newRow("mEntries") << "mEntries"
                              << QStringList{"mFindAll Найти везде", "mFilter Фильтр…",
                                             "mSortBy Упорядочить по полю…", "-",
                                             "mTable Таблица записей"}
                              << true;
    QTest::newRow("mHelp") << "mHelp" << QStringList{"mAbout О программе", "mGuide Справка", "mReadme Readme .txt"}
                           << true;
    QTest::newRow("mBox") << "mBox"
                          << QStringList{"mTypesItem Тип", "mHeadItem Заголовок",
                                         "mListItem Список", "-", "mFront Заглавный",
                                         "mRenew Обновить", "mDelBox Убрать",
                                         "mPicture Выбрать картинку…"}
                          << false;
    QTest::newRow("mTypes") << "mTypes"
                            << QStringList{"mTyp(0) Слово", "mTyp(1) Фраза", "mTyp(2) Текст",
                                           "mTyp(3) Картинка", "mTyp(4) Список", "mTyp(5) Число"}
                            << false;
    QTest::newRow("mHead") << "mHead"
                           << QStringList{"mPos(1) Сверху слева", "mPos(2) Сверху посерёд",
                                          "mPos(3) Сверху справа", "mPos(4) Слева вверху",
                                          "mPos(5) Слева посерёд", "mPos(6) Слева внизу",
                                          "mPos(7) Справа вверху", "mPos(8) Справа посерёд",
                                          "mPos(9) Справа внизу", "mPos(10) Внизу слева",
                                          "mPos(11) Внизу посерёд", "mPos(12) Внизу справа"}
                           << false;
    QTest::newRow("mList") << "mList"
                           << QStringList{"mInsert Вставить элемент",
                                          "mAddN Добавить N элементов",
                                          "mDelItems Удалить выделенное", "mCopyList Копировать",
                                          "mPasteList Вставить",
                                          "mAddItem Новый элемент после текущего\tCtrl+Enter"}
                           << false;
    QTest::newRow("mMisk") << "mMisk" << QStringList{"mFront2 Заглавный", "mPicture2 Выбрать картинку…"}
                           << false;
}

// Every menu item under its system name with its caption, in order; the box menus are
// hidden in the menu bar and only the menu bar's own menus show.
void TestWindow::menuItems()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    QFETCH(bool, inMenuBar);
    Window w;
    QMenu* m = w.view.menu(qPrintable(menu));
    QVERIFY(m);
    QStringList shown;
    for (QAction* a : m->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char(' ') + viewtest::shown(a->text()));
    QCOMPARE(shown, items);
    const bool topLevel = w.view.menuBar()->actions().contains(m->menuAction());
    if (topLevel)
        QCOMPARE(m->menuAction()->isVisible(), inMenuBar);
    else
        QVERIFY(!inMenuBar);
    if (menu == QLatin1String("mHelp"))
        QVERIFY(!w.view.menuItem("mReadme")->isVisible());
}

void TestWindow::resizeLimits()
{
    Window w;
    auto outer = [&w] {
        return QSize(twips::toPixels(w.view.outerWidth(), &w.view),
                     twips::toPixels(w.view.outerHeight(), &w.view));
    };
    const QSize least(twips::toPixels(8880, &w.view), twips::toPixels(7725, &w.view));
    QVERIFY(outer().width() >= least.width() && outer().height() >= least.height());

    w.view.resize(200, 150);
    QCOMPARE(outer(), least);
    const QSize large(twips::toPixels(10500, &w.view), twips::toPixels(9000, &w.view));
    w.view.setOuterSize(10500, 9000);
    QCOMPARE(outer(), large);
    w.view.resize(300, 900);
    QCOMPARE(outer().width(), least.width());
    QCOMPARE(w.view.height(), 900);

    // Fixed: the window springs back to the size it had when it was fixed.
    w.view.setOuterSize(10500, 9000);
    w.click("Locker");
    QCOMPARE(w.view.state().FormWidth, 10500);
    QCOMPARE(w.view.state().FormHeight, 9000);
    w.view.resize(200, 150);
    QCOMPARE(outer(), large);
    w.view.resize(1200, 1000);
    QCOMPARE(outer(), large);

    // Unfixed again, a larger size stays.
    w.click("Locker");
    w.view.resize(1200, 1000);
    QCOMPARE(w.view.size(), QSize(1200, 1000));
}

void TestWindow::enterClicksTheDefaultButton()
{
    Window w;
    QApplication::setActiveWindow(&w.view);
    QLineEdit* head = w.view.HeadNam();
    head->setFocus();
    QTest::keyClick(head, Qt::Key_Return);
    QCOMPARE(w.view.state().EntryCount, 1);
    QTest::keyClick(w.list(), Qt::Key_Enter);
    QCOMPARE(w.view.state().EntryCount, 2);
    // The Enter key of the number pad comes with the keypad modifier.
    QTest::keyClick(w.list(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w.view.state().EntryCount, 3);
    QTest::keyClick(w.list(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(w.view.state().EntryCount, 3);

    // A button with the focus takes Enter itself: Lift moves the entry, nothing is added.
    QCOMPARE(w.list()->currentRow(), 3);
    w.button("Lift")->setFocus();
    QTest::keyClick(w.button("Lift"), Qt::Key_Return);
    QCOMPARE(w.view.state().EntryCount, 3);
    QCOMPARE(w.list()->currentRow(), 2);
}

namespace {

// A phrase, a number, a picture, a text and a list box, in the output order 5, 2, 3, 4, 1.
void layFiveBoxes(View& view)
{
    karvtest::KarvBuilder k;
    const int kinds[] = {karv::KindPhrase, karv::KindNumber, karv::KindPicture, karv::KindText,
                         karv::KindList};
    for (int b = 1; b <= 5; ++b)
        k.box(kinds[b - 1], QStringLiteral("Поле %1").arg(b), 2300 + 1200 * (b - 1), 1000);
    view.open(k.title(2).order({5, 2, 3, 4, 1}));
}

// The control with the focus, named with its box when it is inside one.
QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    auto* box = f ? qobject_cast<DataBox*>(f->parentWidget()) : nullptr;
    return box ? box->objectName() + QLatin1Char('/') + f->objectName()
               : f ? f->objectName() : QString();
}

} // namespace

void TestWindow::tabVisitsBoxesInOutputOrder()
{
    Window w;
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    layFiveBoxes(w.view);
    QCOMPARE(w.view.Box(1)->Length(), karv::NumberBoxLength);
    QVERIFY(w.view.Box(1)->Font().Bold());
    QVERIFY(!w.view.Box(0)->Font().Bold());

    w.list()->setFocus();
    QStringList visited;
    for (int i = 0; i < 6; ++i) {
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        QTest::keyClick(f, Qt::Key_Tab);
        visited << focusName();
    }
    QCOMPARE(visited, (QStringList{"Box(4)/Fras", "Box(4)/Lis", "Box(1)/Fras", "Box(3)/Tex",
                                   "Box(0)/Fras", "AddKarv"}));
}

void TestWindow::tabCycleIsClosed_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::newRow("editable") << false;
    QTest::newRow("fixed") << true;
}

// Tab from the last control comes round to the filter line over the entry list, then to the
// list, and Tab and Shift+Tab visit the same controls in opposite orders.
void TestWindow::tabCycleIsClosed()
{
    QFETCH(bool, fixed);
    Window w;
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    layFiveBoxes(w.view);
    if (fixed)
        w.view.Locker_Click();

    auto cycle = [](Qt::KeyboardModifiers mods) {
        QStringList seen{focusName()};
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);
            if (focusName() == seen.first())
                break;
            seen << focusName();
        }
        return seen;
    };
    w.button("Next")->setFocus();
    QTest::keyClick(w.button("Next"), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Filter"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("KarvList"));

    const QStringList forward = cycle(Qt::NoModifier);
    QCOMPARE(focusName(), QStringLiteral("KarvList"));
    QCOMPARE(forward.last(), QStringLiteral("Filter"));
    QCOMPARE(forward.at(forward.size() - 2), QStringLiteral("Next"));
    QStringList backward = cycle(Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("KarvList"));
    std::reverse(backward.begin() + 1, backward.end());
    QCOMPARE(backward, forward);
    QCOMPARE(forward.mid(1, 5), (QStringList{"Box(4)/Fras", "Box(4)/Lis", "Box(1)/Fras",
                                             "Box(3)/Tex", "Box(0)/Fras"}));
    QCOMPARE(forward.contains(QStringLiteral("AddFrase")), !fixed);
}

QTEST_MAIN(TestWindow)
// Every caption of the window fits its fixed place, and one that had to shrink to fit is no
// smaller than it must be: half a point larger would not fit.
void TestWindow::captionsFitTheirPlaces()
{
    Window w;
    QWidget* client = w.view.centralWidget();
    int shrunk = 0;
    for (QWidget* c : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* b = qobject_cast<QPushButton*>(c);
        const auto* l = qobject_cast<QLabel*>(c);
        // What is drawn: the mark of an Alt letter takes no room.
        const QString caption = (b ? b->text() : l ? l->text() : QString()).remove(QLatin1Char('&'));
        if (caption.isEmpty())
            continue;
        const int room = c->width() - (b ? 6 : 0);
        const QFont f = c->font();
        QVERIFY2(QFontMetrics(f).horizontalAdvance(caption) <= room || f.pointSizeF() <= 6,
                 qPrintable(caption));
        if (f.pointSizeF() < 8) {
            ++shrunk;
            QFont larger = f;
            larger.setPointSizeF(f.pointSizeF() + 0.5);
            QVERIFY2(QFontMetrics(larger).horizontalAdvance(caption) > room, qPrintable(caption));
        }
    }
    // On a face as wide as this one's, at least the longest caption has to shrink.
    QFont designed = w.view.font();
    designed.setPointSize(8);
    if (QFontMetrics(designed).horizontalAdvance(w.button("AddPic")->text()) > w.button("AddPic")->width() - 6)
        QVERIFY(shrunk > 0);
}

#include "tst_window_widget.moc"
