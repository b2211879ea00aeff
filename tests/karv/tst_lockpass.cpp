// The lock password's one-way form: matching, salting, telling hashes from older plain text.
#include "karv/lockpass.h"

#include <QRegularExpression>
#include <QTest>

class TestLockPass : public QObject {
    Q_OBJECT
private slots:
    void verifiesOnlyThePassword_data();
    void verifiesOnlyThePassword();
    void saltsEveryHash();
    void tellsHashFromPlain_data();
    void tellsHashFromPlain();
    void refusesDamagedOrCostlyHashes_data();
    void refusesDamagedOrCostlyHashes();
};

void TestLockPass::verifiesOnlyThePassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("right") << "secret" << "secret" << true;
    QTest::newRow("wrong") << "secret" << "Secret" << false;
    QTest::newRow("trailing blank") << "secret" << "secret " << false;
    QTest::newRow("prefix only") << "secret" << "secre" << false;
    QTest::newRow("empty typed") << "secret" << "" << false;
    QTest::newRow("cyrillic right") << "пароль Ёж" << "пароль Ёж" << true;
    QTest::newRow("cyrillic case") << "пароль Ёж" << "пароль ёж" << false;
    QTest::newRow("beyond latin-1") << "€ключ☺" << "€ключ☺" << true;
}

void TestLockPass::verifiesOnlyThePassword()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    const std::optional<QString> stored = lockpass::hashPassword(password);
    QVERIFY(stored);
    QVERIFY(!stored->contains(password));
    QCOMPARE(lockpass::verify(typed, *stored), matches);
}

void TestLockPass::saltsEveryHash()
{
    const auto a = lockpass::hashPassword(QStringLiteral("same"));
    const auto b = lockpass::hashPassword(QStringLiteral("same"));
    QVERIFY(a && b);
    QVERIFY(*a != *b);
    QVERIFY(lockpass::verify(QStringLiteral("same"), *a));
    QVERIFY(lockpass::verify(QStringLiteral("same"), *b));
    // Printable ASCII only, so the encoder carries it into the file.
    for (QChar c : *a)
        QVERIFY(c.unicode() >= 33 && c.unicode() < 127);
}

void TestLockPass::tellsHashFromPlain_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashForm");
    QTest::newRow("hash") << *lockpass::hashPassword(QStringLiteral("x")) << true;
    QTest::newRow("plain") << "qwerty" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("plain with dollars") << "$argon2id$" << false;
    QTest::newRow("hash with a blank") << *lockpass::hashPassword(QStringLiteral("x")) + ' ' << false;
}

void TestLockPass::tellsHashFromPlain()
{
    QFETCH(QString, stored);
    QFETCH(bool, hashForm);
    QCOMPARE(lockpass::isHashForm(stored), hashForm);
    if (!hashForm)
        QVERIFY(!lockpass::verify(stored, stored));
}

void TestLockPass::refusesDamagedOrCostlyHashes_data()
{
    const QString good = *lockpass::hashPassword(QStringLiteral("pw"));
    QTest::addColumn<QString>("stored");
    QString flipped = good;
    flipped[flipped.size() - 2] = flipped.at(flipped.size() - 2) == 'A' ? 'B' : 'A';
    QTest::newRow("hash changed") << flipped;
    QString huge = good;
    huge.replace(QRegularExpression(QStringLiteral("m=\\d+")), QStringLiteral("m=4000000000"));
    QTest::newRow("memory beyond bounds") << huge;
    QString slow = good;
    slow.replace(QRegularExpression(QStringLiteral("t=\\d+")), QStringLiteral("t=999999"));
    QTest::newRow("passes beyond bounds") << slow;
}

void TestLockPass::refusesDamagedOrCostlyHashes()
{
    QFETCH(QString, stored);
    QVERIFY(!lockpass::verify(QStringLiteral("pw"), stored));
}

QTEST_APPLESS_MAIN(TestLockPass)
#include "tst_lockpass.moc"
