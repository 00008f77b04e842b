#include "core/requests/cookiesfile.h"
#include "core/requests/requesttexts.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The cookies.txt reader and the request options as people write them.
class TestRequestFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    }

private slots:
    void cookieLinesOfEveryKind()
    {
        // A byte order mark, CRLF line ends, comments, a host-only cookie, a domain
        // cookie, an HttpOnly one, one without its value's tab, one expired.
        const QByteArray text = "\xEF\xBB\xBF# Netscape HTTP Cookie File\r\n"
                                "\r\n"
                                "example.com\tFALSE\t/\tFALSE\t0\tplain\tv=1 two\r\n"
                                ".example.org\tTRUE\t/app\tTRUE\t4102444800\tsid\tabc\n"
                                "#HttpOnly_.example.net\tTRUE\t/\tFALSE\t0\thidden\tx\n"
                                "example.com\tFALSE\t/\tFALSE\t0\tempty\n"
                                "example.com\tFALSE\t/\tFALSE\t1\told\tgone\n";
        QList<FileCookie> cookies;
        QString error;
        QVERIFY2(ReadCookiesFile(write("good.txt", text), &cookies, &error), qPrintable(error));
        QCOMPARE(cookies.size(), 4);
        const FileCookie& plain = cookies.at(0);
        QCOMPARE(plain.domain, QStringLiteral("example.com"));
        QVERIFY(!plain.includeSubdomains && !plain.secure && !plain.httpOnly);
        QCOMPARE(plain.expires, 0);
        QCOMPARE(plain.value, QStringLiteral("v=1 two"));
        const FileCookie& sid = cookies.at(1);
        QCOMPARE(sid.domain, QStringLiteral("example.org"));
        QVERIFY(sid.includeSubdomains && sid.secure && !sid.httpOnly);
        QCOMPARE(sid.path, QStringLiteral("/app"));
        QCOMPARE(sid.expires, 4102444800);
        QCOMPARE(cookies.at(2).domain, QStringLiteral("example.net"));
        QVERIFY(cookies.at(2).httpOnly);
        QCOMPARE(cookies.at(3).name, QStringLiteral("empty"));
        QVERIFY(cookies.at(3).value.isEmpty());
        // The expired one is read, and left out by the file reader only.
        QStringList problems;
        QCOMPARE(ParseCookiesText(QString::fromUtf8(text), &problems).size(), 5);
        QVERIFY(problems.isEmpty());
    }

    void malformedLinesAreNamed_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("reason");
        QTest::newRow("blanks") << QByteArray("example.com FALSE / FALSE 0 a b") << "tabs";
        QTest::newRow("fields") << QByteArray("example.com\tFALSE\t/\t0\ta") << "5 fields";
        QTest::newRow("flag") << QByteArray("example.com\tyes\t/\tFALSE\t0\ta\tb")
                              << "TRUE or FALSE";
        QTest::newRow("path") << QByteArray("example.com\tFALSE\tapp\tFALSE\t0\ta\tb") << "path";
        QTest::newRow("expiry") << QByteArray("example.com\tFALSE\t/\tFALSE\tsoon\ta\tb")
                                << "expiry";
        QTest::newRow("domain") << QByteArray(".\tFALSE\t/\tFALSE\t0\ta\tb") << "no domain";
        QTest::newRow("name") << QByteArray("example.com\tFALSE\t/\tFALSE\t0\t\tb") << "no name";
        QTest::newRow("semicolon")
            << QByteArray("example.com\tFALSE\t/\tFALSE\t0\ta\tb;c=d") << "';'";
    }

    void malformedLinesAreNamed()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, reason);
        const QString path
            = write("bad.txt", "# header\nexample.com\tFALSE\t/\tFALSE\t0\tok\t1\n" + line + "\n");
        QList<FileCookie> cookies { FileCookie() };
        QString error;
        QVERIFY(!ReadCookiesFile(path, &cookies, &error));
        QVERIFY2(error.contains(QStringLiteral("line 3: ")) && error.contains(reason),
            qPrintable(error));
        // Nothing is used from a file with a bad line.
        QCOMPARE(cookies.size(), 1);
        QVERIFY(cookies.first().name.isEmpty());
    }

    void manyBadLinesAreCountedAndMissingFileNamed()
    {
        const QString path = write("many.txt", QByteArray("x\n").repeated(9));
        QList<FileCookie> cookies;
        QString error;
        QVERIFY(!ReadCookiesFile(path, &cookies, &error));
        QVERIFY2(error.contains(QStringLiteral("line 5:"))
                && !error.contains(QStringLiteral("line 6:"))
                && error.contains(QStringLiteral("4 more malformed lines")),
            qPrintable(error));
        QVERIFY(!ReadCookiesFile(m_dir.filePath("none.txt"), &cookies, &error));
        QVERIFY2(error.contains(QStringLiteral("none.txt")), qPrintable(error));
    }

    void headersCredentialsAndProxies()
    {
        std::pair<QString, QString> header;
        QString error;
        QVERIFY(ParseHeaderLine(QStringLiteral(" X-Token :  a: b "), &header, &error));
        QCOMPARE(header.first, QStringLiteral("X-Token"));
        QCOMPARE(header.second, QStringLiteral("a: b"));
        QVERIFY(ParseHeaderLine(QStringLiteral("X-Empty:"), &header, &error));
        QVERIFY(header.second.isEmpty());
        for (const char* bad : { "NoColon", ": value", "Bad Name: v", "X-A: one\r\nX-B: two",
                 "host: a.example", "Content-Length: 5" })
            QVERIFY2(!ParseHeaderLine(QString::fromLatin1(bad), &header, &error), bad);
        QCOMPARE(SplitHeaderList(JoinHeaderList({ "A: 1", "B: 2, 3" })),
            QStringList({ "A: 1", "B: 2, 3" }));

        QString user;
        QString password;
        QVERIFY(ParseCredentials(QStringLiteral("ann:pa:ss word"), &user, &password, &error));
        QCOMPARE(user, QStringLiteral("ann"));
        QCOMPARE(password, QStringLiteral("pa:ss word"));
        QVERIFY(!ParseCredentials(QStringLiteral(":secret"), &user, &password, &error));
        QVERIFY(!ParseCredentials(QStringLiteral("secret"), &user, &password, &error));
        QVERIFY(!error.contains(QStringLiteral("secret")));
        QVERIFY(ReadCredentialsFile(
            write("auth.txt", "bob:s3cret\r\nignored\n"), &user, &password, &error));
        QCOMPARE(password, QStringLiteral("s3cret"));
        QVERIFY(!ReadCredentialsFile(write("noauth.txt", "s3cret\n"), &user, &password, &error));
        QVERIFY2(!error.contains(QStringLiteral("s3cret")), qPrintable(error));

        QString server;
        QVERIFY(ParseProxyUrl(QStringLiteral("127.0.0.1:3128"), &server, &user, &password, &error));
        QCOMPARE(server, QStringLiteral("http://127.0.0.1:3128"));
        QVERIFY(user.isEmpty());
        QVERIFY(ParseProxyUrl(QStringLiteral("SOCKS5://u:p%40ss@proxy.lan:1080/"), &server, &user,
            &password, &error));
        QCOMPARE(server, QStringLiteral("socks5://proxy.lan:1080"));
        QCOMPARE(password, QStringLiteral("p@ss"));
        for (const char* bad : { "ftp://proxy:21", "http://", "http://u:hidden@proxy:80/path" }) {
            QVERIFY2(
                !ParseProxyUrl(QString::fromLatin1(bad), &server, &user, &password, &error), bad);
            QVERIFY2(!error.contains(QStringLiteral("hidden")), qPrintable(error));
        }
    }
};

QTEST_GUILESS_MAIN(TestRequestFiles)
#include "tst_requestfiles.moc"
