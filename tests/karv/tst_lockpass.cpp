// The lock password's one-way form: matching, salting, telling hashes from older plain text.
#include "karv/lockpass.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

// A stored lock line is either a hash made by hashPassword, a damaged one, or plain text. The
// tests follow it through verify, isHashForm, damage and dropDamaged, which must agree on the
// kind.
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
    void damagedLockLines_data();
    void damagedLockLines();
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
    // These characters lie outside Latin-1, so a conversion to that set before hashing would lose
    // them.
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
    // Equal passwords give different lines because each hash has its own salt, so lines cannot be
    // compared to match passwords; verify has to do it.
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
    // The scheme's name alone does not make a hash; the parameters, salt and hash must follow.
    QTest::newRow("plain with dollars") << "$argon2id$" << false;
    QTest::newRow("hash with a blank") << *lockpass::hashPassword(QStringLiteral("x")) + ' ' << false;
}

void TestLockPass::tellsHashFromPlain()
{
    QFETCH(QString, stored);
    QFETCH(bool, hashForm);
    QCOMPARE(lockpass::isHashForm(stored), hashForm);
    // Plain text never verifies, even against itself, so a caller has to handle an older plain
    // password separately.
    if (!hashForm)
        QVERIFY(!lockpass::verify(stored, stored));
}

void TestLockPass::refusesDamagedOrCostlyHashes_data()
{
    const QString good = *lockpass::hashPassword(QStringLiteral("pw"));
    QTest::addColumn<QString>("stored");
    QString flipped = good;
    // The last character but one is changed, as all its bits belong to the hash; the last one may
    // hold spare bits. Choosing between A and B makes sure that it really differs.
    flipped[flipped.size() - 2] = flipped.at(flipped.size() - 2) == 'A' ? 'B' : 'A';
    QTest::newRow("hash changed") << flipped;
    QString huge = good;
    // Argon2 counts memory in KiB, so this asks for about 4 TB. The cost comes from the stored
    // line itself and must be checked against bounds before it is used.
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

// Damage to a stored hash as a file meets it. Every kind that breaks what the program writes
// is told as damage, quickly and without hashing; damage inside the salt or the hash that
// keeps its shape cannot be told from another password, and only a plain password of an
// older file is taken as one.
void TestLockPass::damagedLockLines_data()
{
    const QString good = *lockpass::hashPassword(QStringLiteral("pw"));
    // The rows below replace these exact parameters. If hashPassword used others, the replacements
    // would find nothing and the rows would test an undamaged hash.
    QVERIFY(good.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")));
    // The last dollar divides salt and hash: the salt ends at saltEnd - 1 and the hash starts at
    // saltEnd + 1.
    const qsizetype saltEnd = good.lastIndexOf(u'$');
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("damaged");
    // Both helpers work on a copy, so each row carries a single kind of damage to an intact hash.
    const auto with = [&good](qsizetype at, qsizetype n, const QString& put) {
        return QString(good).replace(at, n, put);
    };
    const auto swapped = [&good](const QString& from, const QString& to) {
        return QString(good).replace(from, to);
    };
    QTest::newRow("last character cut") << good.chopped(1) << true;
    QTest::newRow("cut in half") << good.left(good.size() / 2) << true;
    QTest::newRow("cut before the hash") << good.left(saltEnd + 1) << true;
    QTest::newRow("a character more") << good + u'A' << true;
    QTest::newRow("first dollar gone") << good.mid(1) << true;
    QTest::newRow("scheme misspelt") << swapped("argon2id", "argon2ie") << true;
    QTest::newRow("scheme in capitals") << swapped("$argon2id", "$ARGON2ID") << true;
    QTest::newRow("version changed") << swapped("v=19", "v=18") << true;
    QTest::newRow("a dollar changed") << with(saltEnd, 1, "%") << true;
    QTest::newRow("a blank inside") << with(40, 1, " ") << true;
    QTest::newRow("no passes") << swapped("t=2", "t=0") << true;
    QTest::newRow("two lanes") << swapped("p=1", "p=2") << true;
    // 1048576 KiB is 1 GiB. This row is told as damage while 128 MiB with 2 passes, further down,
    // is not, so the accepted cost ends somewhere between them.
    QTest::newRow("1 GiB and 4 passes") << swapped("m=65536,t=2", "m=1048576,t=4") << true;
    QTest::newRow("memory beyond all") << swapped("m=65536", "m=4000000000") << true;
    // The last base64 character has spare bits that must be zero. B and C stand for 1 and 2, so
    // each leaves a spare bit set, and the one that differs from the present character is put in.
    QTest::newRow("salt's last character off the canonical form")
        << with(saltEnd - 1, 1, good.at(saltEnd - 1) == u'B' ? "C" : "B") << true;
    QTest::newRow("hash's last character off the canonical form")
        << with(good.size() - 1, 1, good.back() == u'B' ? "C" : "B") << true;
    // The prefix checked above has 31 characters, so index 40 is the tenth of the salt. A changed
    // character there still decodes to a valid salt, which merely gives another hash.
    QTest::newRow("inside the salt: not to be told") << with(40, 1, good.at(40) == u'x' ? "y" : "x") << false;
    QTest::newRow("inside the hash: not to be told")
        << with(good.size() - 5, 1, good.at(good.size() - 5) == u'x' ? "y" : "x") << false;
    QTest::newRow("twice the memory: not to be told") << swapped("m=65536", "m=131072") << false;
    QTest::newRow("plain password") << "qwerty" << false;
    // Dollars at both ends do not make a text a damaged hash; it stays a plain password.
    QTest::newRow("plain password with a dollar") << "$деньги$" << false;
}

void TestLockPass::damagedLockLines()
{
    QFETCH(QString, stored);
    QFETCH(bool, damaged);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(lockpass::damage(stored).has_value(), damaged);
    QVERIFY(!lockpass::verify(QStringLiteral("pw"), stored));
    // The time covers damage and verify together. Rows without damage are not timed, since those
    // that keep the hash's shape go through the real hashing.
    if (damaged)
        QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    QString line = stored;
    // dropDamaged empties a damaged line in place and returns the message for the user. Other
    // lines stay as they are, plain passwords included.
    const std::optional<QString> told = lockpass::dropDamaged(line);
    QCOMPARE(told.has_value(), damaged);
    QCOMPARE(line, damaged ? QString() : stored);
    if (damaged)
        QVERIFY(told->startsWith(QStringLiteral("Строка пароля в файле карва повреждена: ")));
}

QTEST_APPLESS_MAIN(TestLockPass)
#include "tst_lockpass.moc"
