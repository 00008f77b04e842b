#include "cli/convertcommand.h"
#include "cli/inputcollector.h"
#include "cli/optionchecks.h"
#include "cli/settingoverrides.h"
#include "cli/standardinputreader.h"
#include "core/naming/outputnaming.h"
#include "engine/setup/enginesetup.h"
#include "testpages.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <sys/stat.h>

// What the command line decides before any browser starts: inputs, selectors,
// proxies, names and the settings copy. None of these cases loads a page.
class TestConvertOptions : public QObject
{
    Q_OBJECT
public:
    static void initMain() { PrepareEngineEnvironment(); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void refusedBeforeAnyPageLoads_data();
    void refusedBeforeAnyPageLoads();
    void bareHostNamesAreWebAddresses();
    void qtRefusalWithoutChromiumOffersNoChromium();
    void standardInputIsBounded();
    void passwordsAndPortsInNames();
    void settingsCopyIsTheOwnersAlone();

private:
    int run(const QStringList& arguments, const QByteArray& standardInput = QByteArray());

    QTemporaryDir m_dir;
    QString m_out;
    QString m_err;
};

int TestConvertOptions::run(const QStringList& arguments, const QByteArray& standardInput)
{
    m_out.clear();
    m_err.clear();
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    QBuffer input;
    input.setData(standardInput);
    input.open(QIODevice::ReadOnly);
    ConvertCommand command(m_dir.path());
    command.setStandardInput(&input);
    const int code = command.run(arguments, out, err);
    out.flush();
    err.flush();
    return code;
}

void TestConvertOptions::refusedBeforeAnyPageLoads_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString page = TestPages::writePage(m_dir.path(), QStringLiteral("p.html"), "<p>x</p>");
    const QString proxyFile
        = TestPages::writePage(m_dir.path(), QStringLiteral("proxy.txt"), "http://ann:hunter2@h\n");
    QTest::newRow("missing file") << QStringList { "nothere.html" }
                                  << "pagelith-convert: nothere.html: No such file";
    QTest::newRow("missing path") << QStringList { "docs/nothere" } << "docs/nothere: No such file";
    QTest::newRow("unclosed bracket")
        << QStringList { "--selector", "div[data-x", page } << "an unclosed '['";
    QTest::newRow("stray paren") << QStringList { "--wait-for", "a)", page }
                                 << "--wait-for: 'a)' is no CSS selector";
    QTest::newRow("empty in list") << QStringList { "--hide", "a,,b", page } << "--hide:";
    QTest::newRow("trailing combinator")
        << QStringList { "--selector", "main >", page } << "nothing after '>'";
    QTest::newRow("unclosed quote")
        << QStringList { "--selector", "a[href='x]", page } << "an unclosed '";
    QTest::newRow("proxy without port")
        << QStringList { "--proxy", "http://127.0.0.1", page } << "names no port";
    QTest::newRow("proxy file without port") << QStringList { "--proxy-file", proxyFile, page }
                                             << "--proxy-file: 'http://h' names no port";
    QTest::newRow("wait range") << QStringList { "--wait", "-1", page }
                                << "--wait takes a number from 0 to 3600000, not '-1'";
    QTest::newRow("output file for two")
        << QStringList { "-O", "a.png", page, page } << "-O writes one page's file";
    QTest::newRow("output file without format")
        << QStringList { "-O", "shot.xyz", page } << "the extension names no format";
    QTest::newRow("output file to a folder")
        << QStringList { "-O", m_dir.path(), page } << "is a folder (use -o)";
    QTest::newRow("standard output twice")
        << QStringList { "--json", "-O", "-", page } << "both write to standard output";
}

void TestConvertOptions::refusedBeforeAnyPageLoads()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QCOMPARE(run(arguments), 2);
    QVERIFY2(m_err.contains(message), qPrintable(m_err));
    QVERIFY2(!m_err.contains(QStringLiteral("hunter2")), qPrintable(m_err));
    QVERIFY(m_out.isEmpty());
}

void TestConvertOptions::bareHostNamesAreWebAddresses()
{
    QCOMPARE(InputCollector::hostAddress("example.org"), QStringLiteral("https://example.org"));
    QCOMPARE(InputCollector::hostAddress("www.example.org/a/b?c#d"),
        QStringLiteral("https://www.example.org/a/b?c#d"));
    QCOMPARE(
        InputCollector::hostAddress("localhost:8080/x"), QStringLiteral("http://localhost:8080/x"));
    QCOMPARE(
        InputCollector::hostAddress("127.0.0.1:8765"), QStringLiteral("http://127.0.0.1:8765"));
    QCOMPARE(InputCollector::hostAddress("10.0.0.1"), QStringLiteral("https://10.0.0.1"));
    for (const char* notHost : { "page.html", "dir/page.htm", "list.ulf", "notes", "a b.org",
             "-x.org", "about:blank", "C:/x" })
        QVERIFY2(InputCollector::hostAddress(QString::fromLatin1(notHost)).isEmpty(), notHost);
    // A file of that name is the file.
    const QString named = TestPages::writePage(m_dir.path(), QStringLiteral("example.org"), "x");
    QList<PageInput> pages;
    QString error;
    InputCollector collector(nullptr);
    QVERIFY(collector.collect({ named, "example.net/news", "about:blank" }, &pages, &error));
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[0].address, named);
    QCOMPARE(pages[1].address, QStringLiteral("https://example.net/news"));
    QCOMPARE(pages[1].input, QStringLiteral("example.net/news"));
    QCOMPARE(pages[2].address, QStringLiteral("about:blank"));
}

void TestConvertOptions::qtRefusalWithoutChromiumOffersNoChromium()
{
    const QString page = TestPages::writePage(m_dir.path(), QStringLiteral("q.html"), "<p>q</p>");
    const QByteArray path = qgetenv("PATH");
    // A PATH without any browser on it.
    qputenv("PATH", QFile::encodeName(m_dir.path()));
    const int status = run({ "--scale", "2", page });
    qputenv("PATH", path);
    QCOMPARE(status, 2);
    QVERIFY2(m_err.contains(QStringLiteral("--scale cannot be honoured by the Qt WebEngine engine, "
                                           "and no Chromium is installed")),
        qPrintable(m_err));
    QVERIFY(!m_err.contains(QStringLiteral("--engine chromium")));
}

void TestConvertOptions::standardInputIsBounded()
{
    // An endless line (as /dev/zero gives) is refused after the longest line a
    // list may hold, not read to the end of the memory.
    QByteArray bytes(StandardInputReader::MaxLineBytes + 1, 'a');
    QCOMPARE(run({ "-" }, bytes), 2);
    QVERIFY2(
        m_err.contains(QStringLiteral("standard input line 1 is longer than")), qPrintable(m_err));
    bytes = QByteArray("x\r\n").repeated(StandardInputReader::MaxListLines + 1);
    QCOMPARE(run({ "-" }, bytes), 2);
    QVERIFY2(m_err.contains(QStringLiteral("standard input holds more than 1000000 lines")),
        qPrintable(m_err));
}

void TestConvertOptions::passwordsAndPortsInNames()
{
    QCOMPARE(
        UrlToFileName("http://127.0.0.1:8765/page.htm"), QStringLiteral("127_0_0_1_8765page_htm"));
    QCOMPARE(UrlToFileName("https://ann:secret@host/a"), QStringLiteral("ann@hosta"));
    QCOMPARE(WithoutPasswords("1/1 FAILED http://ann:s3cret@h:81/x and socks5://b:c@p:1"),
        QStringLiteral("1/1 FAILED http://ann@h:81/x and socks5://b@p:1"));
    QCOMPARE(WithoutPasswords("mail ann@host, http://h/a:b@c"), "mail ann@host, http://h/a:b@c");
}

void TestConvertOptions::settingsCopyIsTheOwnersAlone()
{
    SettingOverrides overrides;
    QString error;
    QVERIFY(overrides.add(QStringLiteral("proxy=http://ann:hunter2@proxy:3128"), &error));
    const QString copy = m_dir.filePath(QStringLiteral("copy.dat"));
    QVERIFY2(overrides.writeCopy(m_dir.filePath(QStringLiteral("none.dat")), copy, &error),
        qPrintable(error));
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(copy).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
}

QTEST_MAIN(TestConvertOptions)
#include "tst_convertoptions.moc"
