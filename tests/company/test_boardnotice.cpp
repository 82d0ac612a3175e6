// On a server, every board write tells the other programs' boards at once; a shared file has only the
// poll. Two connections of this process stand for two programs.
#include "companyfixture.h"
#include "testserver.h"

#include "company/presenceboard.h"

#include <QtTest>

namespace {

// A board on a connection of its own that counts the notices it is given.
struct ListeningBoard
{
    std::unique_ptr<db::Database> company;
    PresenceBoard board;
    QObject context;
    int told = 0;

    ListeningBoard(const QString& path, const QString& me)
        : company(db::Database::open(path, db::OpenMode::Shared))
    {
        board.setMe(me);
    }
    bool listen()
    {
        return company && PresenceBoard::listen(*company, &context, [this] { ++told; });
    }
};

} // namespace

class TestBoardNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTellTheOtherBoards_data();
    void writesTellTheOtherBoards();
    void ownWritesAndReadsTellNothing();
    void fileHasNoNotices();
    void listensAgainAfterTheConnectionIsLost();
    void goneContextIsNeverCalled();
};

void TestBoardNotice::initTestCase()
{
    QVERIFY2(TestServer::available(), "the test server is not running (make test starts it)");
}

void TestBoardNotice::writesTellTheOtherBoards_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("state") << QStringLiteral("state");
    QTest::newRow("status text") << QStringLiteral("status");
    QTest::newRow("message") << QStringLiteral("message");
}

void TestBoardNotice::writesTellTheOtherBoards()
{
    QFETCH(QString, write);
    CompanyFixture f;
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    ListeningBoard ab(url, QStringLiteral("AB"));
    ListeningBoard cd(url, QStringLiteral("CD"));
    QVERIFY(ab.company && cd.company);
    QVERIFY(ab.board.setPresence(*ab.company, Presence::Out));
    QVERIFY(cd.board.setPresence(*cd.company, Presence::Out));
    QVERIFY(ab.company->createTable(QStringLiteral("AB"),
                                    {{QStringLiteral("From"), db::FieldType::Text, 20, true, false},
                                     {QStringLiteral("Message"), db::FieldType::Text, 90, true, false}}));
    QVERIFY(ab.listen());
    QTest::qWait(100);
    QCOMPARE(ab.told, 0);

    if (write == QLatin1String("state")) {
        QVERIFY(cd.board.setPresence(*cd.company, Presence::In));
    } else if (write == QLatin1String("status")) {
        QVERIFY(cd.board.setComment(*cd.company, QStringLiteral("CD"), QStringLiteral("At lunch")));
    } else {
        QVERIFY(LocalDb->execute(
            QStringLiteral("INSERT INTO \"MessageBuffer\" (\"To\", \"Message\") VALUES (?, ?)"),
            {QStringLiteral("AB"), QStringLiteral("Coffee?")}));
        QCOMPARE(cd.board.deliver(*cd.company, *LocalDb).delivered, 1);
    }
    // Told without a poll of its own; the poll it then makes finds the write.
    QTRY_COMPARE_WITH_TIMEOUT(ab.told, 1, 5000);
    const BoardPoll poll = ab.board.poll(*ab.company, nullptr);
    QVERIFY2(poll.read, qPrintable(poll.error));
    const auto cdRow = std::find_if(poll.users.cbegin(), poll.users.cend(),
                                    [](const BoardUser& u) { return u.user == "CD"; });
    QVERIFY(cdRow != poll.users.cend());
    if (write == QLatin1String("state"))
        QCOMPARE(cdRow->presence, Presence::In);
    else if (write == QLatin1String("status"))
        QCOMPARE(cdRow->comment, QStringLiteral("At lunch"));
    else
        QCOMPARE(cdRow->message, QStringLiteral("Coffee?"));
}

void TestBoardNotice::ownWritesAndReadsTellNothing()
{
    CompanyFixture f;
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    ListeningBoard ab(url, QStringLiteral("AB"));
    QVERIFY(ab.listen());
    QVERIFY(ab.board.setPresence(*ab.company, Presence::In));
    QVERIFY(ab.board.setComment(*ab.company, QStringLiteral("AB"), QStringLiteral("Here")));
    QVERIFY(ab.board.poll(*ab.company, nullptr).read);
    // A second program that only reads tells nothing either.
    ListeningBoard cd(url, QStringLiteral("CD"));
    QVERIFY(cd.board.poll(*cd.company, nullptr).read);
    QTest::qWait(500);
    QCOMPARE(ab.told, 0);
}

void TestBoardNotice::fileHasNoNotices()
{
    CompanyFixture f;
    const QString path = f.dir.file(QStringLiteral("Jobs.mdb"));
    QVERIFY(f.makeCompany(path));
    ListeningBoard ab(path, QStringLiteral("AB"));
    QVERIFY(ab.company);
    QVERIFY(!ab.listen());
    // The writes work as ever.
    QVERIFY(ab.board.setPresence(*ab.company, Presence::In));
    QVERIFY(ab.board.setComment(*ab.company, QStringLiteral("AB"), QStringLiteral("Here")));
}

// A server restart or a lost network between two polls: the board is told to look at once, and once it
// has connected again it is told of the others' writes as before.
void TestBoardNotice::listensAgainAfterTheConnectionIsLost()
{
    CompanyFixture f;
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    ListeningBoard ab(url, QStringLiteral("AB"));
    ListeningBoard cd(url, QStringLiteral("CD"));
    QVERIFY(ab.listen());
    QVERIFY(cd.board.setPresence(*cd.company, Presence::Out));
    QTRY_COMPARE_WITH_TIMEOUT(ab.told, 1, 5000);

    QVERIFY(TestServer::dropConnections(url));
    QTRY_COMPARE_WITH_TIMEOUT(ab.told, 2, 5000);
    // The look it is told to take meets no connection and makes one.
    BoardPoll poll = ab.board.poll(*ab.company, nullptr);
    if (!poll.read)
        poll = ab.board.poll(*ab.company, nullptr);
    QVERIFY2(poll.read, qPrintable(poll.error));
    // cd's connection went too: its first write may fail, and the next one connects again.
    if (!cd.board.setPresence(*cd.company, Presence::In))
        QVERIFY(cd.board.setPresence(*cd.company, Presence::In));
    QTRY_COMPARE_WITH_TIMEOUT(ab.told, 3, 5000);
}

void TestBoardNotice::goneContextIsNeverCalled()
{
    CompanyFixture f;
    const QString url = TestServer::newDatabase();
    QVERIFY(!url.isEmpty());
    auto company = db::Database::open(url, db::OpenMode::Shared);
    QVERIFY(company);
    int told = 0;
    auto context = std::make_unique<QObject>();
    QVERIFY(PresenceBoard::listen(*company, context.get(), [&told] { ++told; }));
    ListeningBoard cd(url, QStringLiteral("CD"));
    context.reset();
    QVERIFY(cd.board.setPresence(*cd.company, Presence::In));
    QTest::qWait(500);
    QCOMPARE(told, 0);
}

QTEST_GUILESS_MAIN(TestBoardNotice)
#include "test_boardnotice.moc"
