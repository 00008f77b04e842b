#include "cli/convertcommand.h"
#include "core/settings/inifile.h"
#include "engine/setup/enginesetup.h"
#include "testhttpserver.h"
#include "testpages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

// Standard error without the notice a run as root starts with.
QString withoutNotices(QString err)
{
    const QString notice = QStringLiteral("pagelith-convert: Running as root");
    while (err.startsWith(notice))
        err.remove(0, err.indexOf(QLatin1Char('\n')) + 1);
    return err;
}

} // namespace

class TestConvertCommand : public QObject
{
    Q_OBJECT
public:
    static void initMain() { PrepareEngineEnvironment(); }

private slots:
    void initTestCase();
    void usageErrorsExitWithTwo_data();
    void usageErrorsExitWithTwo();
    void passwordsStayOutOfMessages();
    void listsWithoutAddressesExitWithTwo();
    void helpAndVersion();
    void selectorReachesTheCapture();
    void mixedInputsReportEachPageAndExitWithOne();
    void allPagesWrittenExitWithZero();
    void leavesTheApplicationFoldersTemporaryFilesAlone();
    void jsonLinesFromStandardInput();
    void setOverridesTheSettingsForOneRun();
    void unknownOrUnsuitableSetIsAUsageError();
    void progressLineOnlyOnATerminal();
    void installedCopyWritesIntoTheUsersFolders();
    void parallelPagesReportInInputOrder();
    void controlCharactersAreEscapedAndNonTextLinesSkipped();
    void stopAbandonsTheRunAndRemovesDeadRunsFolders();
    void sigtermLeavesNoFilesBehind();
    void stopWhilePrintingLeavesNoPdf_data();
    void stopWhilePrintingLeavesNoPdf();
    void runsEndWithoutQtsComplaint_data();
    void runsEndWithoutQtsComplaint();

private:
    struct Run
    {
        QByteArray standardInput;
        bool terminal = false;
        QString programFolder;
        // Called with the command while it runs, every 20 ms.
        std::function<void(ConvertCommand&)> during;
    };
    int run(const QStringList& arguments, const Run& how);
    int run(const QStringList& arguments) { return run(arguments, Run {}); }

    QTemporaryDir m_dir;
    QString m_appFolder;
    TestHttpServer m_server;
    QString m_out;
    QString m_err;
};

void TestConvertCommand::initTestCase()
{
    // An installed copy's folders move to ~/.qttest.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.start());
    m_appFolder = m_dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(m_appFolder));
}

int TestConvertCommand::run(const QStringList& arguments, const Run& how)
{
    m_out.clear();
    m_err.clear();
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    QBuffer input;
    input.setData(how.standardInput);
    input.open(QIODevice::ReadOnly);
    ConvertCommand command(how.programFolder.isEmpty() ? m_appFolder : how.programFolder);
    command.setStandardInput(&input);
    command.setTerminal(how.terminal, 40);
    QTimer tick;
    if (how.during) {
        QObject::connect(&tick, &QTimer::timeout, [&] { how.during(command); });
        tick.start(20);
    }
    const int code = command.run(arguments, out, err);
    out.flush();
    err.flush();
    return code;
}

void TestConvertCommand::usageErrorsExitWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no input") << QStringList {} << "no input given";
    QTest::newRow("unknown option") << QStringList { "--frobnicate", "a.html" } << "Unknown option";
    QTest::newRow("unknown format")
        << QStringList { "-f", "heic", "a.html" } << "unknown format 'heic'";
    QTest::newRow("missing settings") << QStringList { "--settings", "/nonexistent/settings.dat",
        "a.html" } << "no settings file";
    QTest::newRow("missing list") << QStringList { "/nonexistent/list.ulf" }
                                  << "cannot read the list";
    QTest::newRow("standard input as output folder")
        << QStringList { "-o", "-", "a.html" } << "- is standard input only";
    QTest::newRow("narrow window")
        << QStringList { "--width", "50", "a.html" } << "--width takes a number from 100 to 10000";
    QTest::newRow("scale too large")
        << QStringList { "--scale", "4.5", "a.html" } << "--scale takes a number from 1 to 4";
    // The Qt engine draws at scale 1 only: refused by flag and by settings key alike.
    QTest::newRow("scale on qt") << QStringList { "--engine", "qt", "--scale", "2", "a.html" }
                                 << "--scale cannot be honoured by the Qt WebEngine engine";
    QTest::newRow("colour scheme") << QStringList { "--color-scheme", "blue", "a.html" }
                                   << "--color-scheme takes light or dark";
    QTest::newRow("print on qt") << QStringList { "--engine", "qt", "--media", "print", "a.html" }
                                 << "--media cannot be honoured by the Qt WebEngine engine";
    QTest::newRow("scale key on qt") << QStringList { "--engine", "qt", "--set", "scale=2",
        "a.html" } << "--scale cannot be honoured by the Qt WebEngine engine";
    QTest::newRow("unknown paper")
        << QStringList { "--pdf-paper", "B5", "a.html" } << "--pdf-paper takes A3, A4, A5";
    QTest::newRow("paper without units")
        << QStringList { "--pdf-paper", "210x297", "a.html" } << "--pdf-paper takes";
    QTest::newRow("margin without unit")
        << QStringList { "--pdf-margin", "10", "a.html" } << "--pdf-margin takes a length";
    QTest::newRow("margin wider than the paper") << QStringList { "--pdf-paper", "A5",
        "--pdf-margin", "70mm", "a.html" } << "--pdf-margin 70mm leaves less than 10 mm";
    QTest::newRow("background on and off") << QStringList { "--pdf-background",
        "--no-pdf-background", "a.html" } << "cannot be given together";
    QTest::newRow("header and footer on qt")
        << QStringList { "--engine", "qt", "--pdf-header-footer", "a.html" }
        << "--pdf-header-footer cannot be honoured by the Qt WebEngine engine";
    // The request options' files are read at once; a bad one is named with its line.
    const QString cookies = TestPages::writePage(
        m_dir.path(), QStringLiteral("bad-cookies.txt"), "# ok\nexample.com FALSE / FALSE 0 a b\n");
    const QString script = TestPages::writePage(m_dir.path(), QStringLiteral("act.js"), "void 0;");
    QTest::newRow("missing script") << QStringList { "--javascript", "/nonexistent/act.js",
        "a.html" } << "--javascript: Cannot read /nonexistent/act.js";
    QTest::newRow("missing style")
        << QStringList { "--style", "/nonexistent/look.css", "a.html" } << "--style: Cannot read";
    QTest::newRow("malformed cookies") << QStringList { "--cookies", cookies, "a.html" }
                                       << "line 2: the fields must be separated by tabs";
    QTest::newRow("header") << QStringList { "--header", "NoColon", "a.html" }
                            << "--header: a header is written 'Name: value'";
    QTest::newRow("proxy") << QStringList { "--proxy", "ftp://proxy:21", "a.html" }
                           << "--proxy: a proxy is written scheme://host:port";
    QTest::newRow("auth twice") << QStringList { "--auth", "a:b", "--auth-file", script, "a.html" }
                                << "give one";
    QTest::newRow("header on qt") << QStringList { "--engine", "qt", "--header", "X-A: 1",
        "a.html" } << "--header cannot be honoured by the Qt WebEngine engine";
    QTest::newRow("script on qt") << QStringList { "--engine", "qt", "--javascript", script,
        "a.html" } << "--javascript cannot be honoured by the Qt WebEngine engine";
    QTest::newRow("auth key on qt") << QStringList { "--engine", "qt", "--set", "auth=a:b",
        "a.html" } << "--auth cannot be honoured by the Qt WebEngine engine";
}

void TestConvertCommand::usageErrorsExitWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QCOMPARE(run(arguments), 2);
    QVERIFY2(m_err.contains(message), qPrintable(m_err));
    QVERIFY(m_out.isEmpty());
}

void TestConvertCommand::passwordsStayOutOfMessages()
{
    const QString noUser
        = TestPages::writePage(m_dir.path(), QStringLiteral("auth.txt"), "hunter2\n");
    for (const QStringList& arguments : { QStringList { "--auth", "hunter2", "a.html" },
             QStringList { "--auth-file", noUser, "a.html" },
             QStringList { "--proxy", "gopher://ann:hunter2@proxy:70", "a.html" } }) {
        QCOMPARE(run(arguments), 2);
        QVERIFY2(!m_err.contains(QStringLiteral("hunter2")), qPrintable(m_err));
    }
}

void TestConvertCommand::listsWithoutAddressesExitWithTwo()
{
    const QString empty
        = TestPages::writePage(m_dir.path(), QStringLiteral("empty.ulf"), QByteArray());
    const QString blank
        = TestPages::writePage(m_dir.path(), QStringLiteral("blank.ulf"), "\r\n  \r\n\t\r\n");
    QCOMPARE(run({ empty }), 2);
    QVERIFY2(m_err.contains(QStringLiteral("no addresses to convert")), qPrintable(m_err));
    QCOMPARE(run({ empty, blank }), 2);
    QVERIFY2(m_err.contains(QStringLiteral("no addresses to convert")), qPrintable(m_err));
    QVERIFY(m_out.isEmpty());
}

void TestConvertCommand::helpAndVersion()
{
    QCOMPARE(run({ QStringLiteral("--help") }), 0);
    QVERIFY(m_out.contains(QStringLiteral("--output-folder")));
    QVERIFY(m_out.contains(QStringLiteral("--settings")));
    QCOMPARE(run({ QStringLiteral("--version") }), 0);
    QVERIFY(m_out.startsWith(QStringLiteral("pagelith-convert ")));
    // The engine is named with its own version.
    QVERIFY2(m_out.contains(QRegularExpression(
                 QStringLiteral("\nengine: (Chromium \\d+\\.[0-9.]+ \\(/|Qt WebEngine 6\\.)"))),
        qPrintable(m_out));
    QCOMPARE(
        run({ QStringLiteral("--engine"), QStringLiteral("qt"), QStringLiteral("--version") }), 0);
    QVERIFY2(m_out.contains(QStringLiteral("engine: Qt WebEngine")), qPrintable(m_out));
    QCOMPARE(
        run({ QStringLiteral("--engine"), QStringLiteral("gecko"), QStringLiteral("x.html") }), 2);
    QCOMPARE(run({ QStringLiteral("--chromium"), m_dir.filePath(QStringLiteral("none")),
                 QStringLiteral("x.html") }),
        2);
}

void TestConvertCommand::selectorReachesTheCapture()
{
    const QString page = TestPages::writePage(
        m_dir.path(), QStringLiteral("element.html"), TestPages::bandedPage(1000, 900));
    const QString out = m_dir.filePath(QStringLiteral("element"));
    QCOMPARE(run({ QStringLiteral("-o"), out, QStringLiteral("--selector"), QStringLiteral("#none"),
                 page }),
        1);
    QVERIFY2(m_out.contains(QStringLiteral(": No element matching '#none' on the page")),
        qPrintable(m_out));
}

void TestConvertCommand::mixedInputsReportEachPageAndExitWithOne()
{
    const QString page = TestPages::writePage(
        m_dir.path(), QStringLiteral("one.html"), TestPages::bandedPage(1000, 1200));
    TestPages::writePage(
        m_dir.path(), QStringLiteral("two.html"), TestPages::bandedPage(1000, 900));
    m_server.route(QStringLiteral("/missing"), TestHttpServer::status(404));
    // A list file names a page relative to itself, and a page that fails.
    const QString list = TestPages::writePage(m_dir.path(), QStringLiteral("list.ulf"),
        "two.html\tPNG\r\n" + m_server.url(QStringLiteral("/missing")).toString().toLatin1()
            + "\tPNG\r\n");
    const QString out = m_dir.filePath(QStringLiteral("mixed"));
    // No settings.dat in the application folder: every setting has its default.
    QCOMPARE(run({ QStringLiteral("-o"), out, QStringLiteral("--format"), QStringLiteral("png"),
                 page, list }),
        1);
    const QStringList lines = m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^1/3 OK \\d+\\.\\d\\d s .*one\\.html -> .*webimage\\.png$"))
                 .match(lines[0])
                 .hasMatch(),
        qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("2/3 OK "))
            && lines[1].endsWith(QStringLiteral("webimage_0.png")),
        qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith(QStringLiteral("3/3 FAILED "))
            && lines[2].endsWith(QStringLiteral(": HTTP 404 Not Found")),
        qPrintable(lines[2]));
    QVERIFY2(lines[3].startsWith(QStringLiteral("3 pages: 2 written, 1 failed, ")),
        qPrintable(lines[3]));
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
        (QStringList { "webimage.png", "webimage_0.png" }));
    QVERIFY(!QFile::exists(QDir(m_appFolder).filePath(QStringLiteral("tempimage.bmp"))));
}

void TestConvertCommand::allPagesWrittenExitWithZero()
{
    // Settings from another file: the name comes from the address, JPG.
    const QString settings = m_dir.filePath(QStringLiteral("other.dat"));
    const QString out = m_dir.filePath(QStringLiteral("fromsettings"));
    QVERIFY(WriteSetting(
        settings, QStringLiteral("set"), QStringLiteral("outputfolder"), out, nullptr));
    QVERIFY(WriteSetting(settings, QStringLiteral("set"), QStringLiteral("fileoption"),
        QStringLiteral("1"), nullptr));
    QVERIFY(WriteSetting(settings, QStringLiteral("set"), QStringLiteral("outputformat"),
        QStringLiteral("JPG"), nullptr));
    m_server.route(
        QStringLiteral("/page.htm"), TestHttpServer::page(TestPages::bandedPage(1000, 800)));
    QCOMPARE(run({ QStringLiteral("--settings"), settings,
                 m_server.url(QStringLiteral("/page.htm")).toString() }),
        0);
    QVERIFY2(m_out.contains(QStringLiteral("1 page: 1 written, 0 failed")), qPrintable(m_out));
    QCOMPARE(QDir(out).entryList(QDir::Files),
        QStringList { QStringLiteral("127_0_0_1_%1page_htm.jpg").arg(m_server.port()) });
    // Root runs the engine without its sandbox, and is told so once; a normal user
    // keeps it and hears nothing of it.
    const QString notice = QStringLiteral("without its sandbox");
    QCOMPARE(m_err.count(notice), geteuid() == 0 ? 1 : 0);
}

void TestConvertCommand::leavesTheApplicationFoldersTemporaryFilesAlone()
{
    // The desktop program is converting a page of its own at the same time.
    const QDir app(m_appFolder);
    const QStringList theirs { QStringLiteral("tempimage.bmp"), QStringLiteral("WEBtemp.htm") };
    for (const QString& name : theirs)
        TestPages::writePage(m_appFolder, name, "in use: " + name.toLatin1());
    const QString page = TestPages::writePage(
        m_dir.path(), QStringLiteral("text.html"), "<html><body><p>Some text</p></body></html>");
    const QString out = m_dir.filePath(QStringLiteral("besidegui"));
    QCOMPARE(
        run({ QStringLiteral("-o"), out, QStringLiteral("-f"), QStringLiteral("png"), page }), 0);
    QCOMPARE(
        run({ QStringLiteral("-o"), out, QStringLiteral("-f"), QStringLiteral("txt"), page }), 0);
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
        (QStringList { "webimage.png", "webimage.txt" }));
    for (const QString& name : theirs) {
        QFile file(app.filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(file.readAll(), "in use: " + name.toLatin1());
        file.close();
        QVERIFY(file.remove());
    }
}

void TestConvertCommand::jsonLinesFromStandardInput()
{
    const QString page = TestPages::writePage(
        m_dir.path(), QStringLiteral("json.html"), TestPages::bandedPage(1000, 700));
    m_server.route(QStringLiteral("/gone"), TestHttpServer::status(404));
    const QString gone = m_server.url(QStringLiteral("/gone")).toString();
    // A .ulf list piped in: TAB and format after the address, CR LF, blank lines.
    Run piped;
    piped.standardInput = page.toUtf8() + "\tPNG\r\n\r\n   \r\n" + gone.toUtf8() + "\n";
    const QString out = m_dir.filePath(QStringLiteral("json"));
    QCOMPARE(run({ "--json", "-o", out, "-f", "png", "-" }, piped), 1);

    const QStringList lines = m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QJsonParseError error;
    const QJsonObject written = QJsonDocument::fromJson(lines[0].toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(written.value("input").toString(), page);
    QCOMPARE(written.value("address").toString(), QUrl::fromLocalFile(page).toString());
    QCOMPARE(written.value("result").toString(), QStringLiteral("written"));
    QCOMPARE(written.value("files").toVariant().toStringList(),
        QStringList { QDir(out).filePath(QStringLiteral("webimage.png")) });
    QCOMPARE(written.value("reason").toString(), QString());
    QVERIFY(written.value("seconds").toDouble() > 0);
    const QJsonObject failed = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    QCOMPARE(failed.value("input").toString(), gone);
    QCOMPARE(failed.value("result").toString(), QStringLiteral("failed"));
    QCOMPARE(failed.value("reason").toString(), QStringLiteral("HTTP 404 Not Found"));
    QVERIFY(failed.value("files").toArray().isEmpty());
    // The lines for people went to standard error.
    QVERIFY2(m_err.contains(QStringLiteral("1/2 OK ")), qPrintable(m_err));
    QVERIFY2(m_err.contains(QStringLiteral("2/2 FAILED ")), qPrintable(m_err));
    QVERIFY2(m_err.contains(QStringLiteral("2 pages: 1 written, 1 failed")), qPrintable(m_err));

    // Standard input with nothing but blank lines converts nothing.
    Run blank;
    blank.standardInput = "\n  \n";
    QCOMPARE(run({ "-" }, blank), 2);
    QVERIFY2(m_err.contains(QStringLiteral("no addresses to convert")), qPrintable(m_err));
}

void TestConvertCommand::setOverridesTheSettingsForOneRun()
{
    const QString settings = QDir(m_appFolder).filePath(QStringLiteral("settings.dat"));
    const QString stored = m_dir.filePath(QStringLiteral("stored"));
    QVERIFY(WriteSetting(
        settings, QStringLiteral("set"), QStringLiteral("outputformat"), "JPG", nullptr));
    QVERIFY(WriteSetting(
        settings, QStringLiteral("set"), QStringLiteral("outputfolder"), stored, nullptr));
    QVERIFY(
        WriteSetting(settings, QStringLiteral("set"), QStringLiteral("filename"), "kept", nullptr));
    QFile file(settings);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QString page = TestPages::writePage(
        m_dir.path(), QStringLiteral("set.html"), TestPages::bandedPage(1000, 600));

    const QString out = m_dir.filePath(QStringLiteral("set"));
    QCOMPARE(run({ "--set", "OutputFormat=PNG", "--set", "outputfolder=" + out, page }), 0);
    // Overridden keys and the file's own ("filename") together.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList { QStringLiteral("kept.png") });
    QVERIFY(!QFileInfo::exists(stored));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    QVERIFY(file.remove());
}

void TestConvertCommand::unknownOrUnsuitableSetIsAUsageError()
{
    QCOMPARE(run({ "--set", "colour=red", "a.html" }), 2);
    QVERIFY2(m_err.contains(QStringLiteral("unknown settings key 'colour'")), qPrintable(m_err));
    QVERIFY2(m_err.contains(QStringLiteral("outputformat, quality")), qPrintable(m_err));
    QCOMPARE(run({ "--set", "datetime=yes", "a.html" }), 2);
    QVERIFY2(m_err.contains(QStringLiteral("datetime takes 0 or 1")), qPrintable(m_err));
    QCOMPARE(run({ "--set", "timeout=soon", "a.html" }), 2);
    QVERIFY2(m_err.contains(QStringLiteral("timeout takes a number")), qPrintable(m_err));
    QCOMPARE(run({ "--set", "quality", "a.html" }), 2);
    QVERIFY2(m_err.contains(QStringLiteral("KEY=VALUE")), qPrintable(m_err));
    QVERIFY(m_out.isEmpty());
}

void TestConvertCommand::progressLineOnlyOnATerminal()
{
    const QString page = TestPages::writePage(m_dir.path(),
        QStringLiteral("a-page-with-a-name-longer-than-the-terminal.html"),
        TestPages::bandedPage(1000, 500));
    const QString out = m_dir.filePath(QStringLiteral("progress"));
    const QStringList arguments { "-o", out, "-f", "png", page, page };
    Run terminal;
    terminal.terminal = true;
    // With --json the people's lines share standard error with the progress line,
    // as stdout and stderr share a terminal: each line must first clear it.
    QCOMPARE(run(QStringList { "--json" } + arguments, terminal), 0);
    QCOMPARE(m_out.count('\n'), 2);
    QVERIFY(!m_out.contains('\r'));
    const QString clear = QStringLiteral("\r\x1b[K");
    // The run's notices (the sandbox for root) come before the first progress line.
    m_err = withoutNotices(m_err);
    QVERIFY2(m_err.startsWith(clear + QStringLiteral("[1/2] 0:0")), qPrintable(m_err));
    QVERIFY2(m_err.contains(clear + QStringLiteral("1/2 OK ")), qPrintable(m_err));
    QVERIFY2(m_err.contains(clear + QStringLiteral("2/2 OK ")), qPrintable(m_err));
    QVERIFY2(m_err.contains(QStringLiteral("\n2 pages: 2 written")), qPrintable(m_err));
    // Redrawn in place, cut to the terminal's width, with the time left after a page.
    QVERIFY2(m_err.contains(QStringLiteral(", about 0:0")), qPrintable(m_err));
    for (const QString& drawn : m_err.split(clear, Qt::SkipEmptyParts)) {
        if (drawn.startsWith(QLatin1Char('[')))
            QVERIFY2(drawn.size() <= 39 && !drawn.contains('\n'), qPrintable(drawn));
    }

    // Quiet: no progress, and of the lines only the summary when nothing failed.
    QCOMPARE(run(QStringList { "--quiet" } + arguments, terminal), 0);
    QVERIFY(m_err.isEmpty());
    QVERIFY2(m_out.startsWith(QStringLiteral("2 pages: 2 written, 0 failed")), qPrintable(m_out));
    QCOMPARE(m_out.count('\n'), 1);

    // Not a terminal: plain lines only.
    QCOMPARE(run(arguments), 0);
    QVERIFY(withoutNotices(m_err).isEmpty());
}

void TestConvertCommand::installedCopyWritesIntoTheUsersFolders()
{
    // An installed copy: the marker, and default settings shipped beside the program.
    Run installed;
    installed.programFolder = m_dir.filePath(QStringLiteral("usr/lib/pagelith"));
    QVERIFY(QDir().mkpath(installed.programFolder));
    const QDir program(installed.programFolder);
    TestPages::writePage(program.path(), QStringLiteral("installed-copy"), QByteArray());
    const QByteArray shipped = "[set]\r\noutputformat=PNG\r\nfilename=shipped\r\n";
    TestPages::writePage(program.path(), QStringLiteral("settings.dat"), shipped);
    // The user's own settings name the file; the format stays the shipped one.
    const QString config
        = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
              .filePath(QStringLiteral("pagelith"));
    QVERIFY(QDir().mkpath(config));
    TestPages::writePage(config, QStringLiteral("settings.dat"), "[set]\r\nfilename=mine\r\n");
    const QString page = TestPages::writePage(
        m_dir.path(), QStringLiteral("installed.html"), TestPages::bandedPage(1000, 500));

    QCOMPARE(run({ page }, installed), 0);
    QDir pictures(QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
                      .filePath(QStringLiteral("Pagelith")));
    QCOMPARE(pictures.entryList(QDir::Files), QStringList { QStringLiteral("mine.png") });
    // --set goes on top of both files.
    QCOMPARE(run({ "--set", "filename=set", page }, installed), 0);
    QCOMPARE(pictures.entryList(QDir::Files, QDir::Name), (QStringList { "mine.png", "set.png" }));
    QCOMPARE(program.entryList(QDir::Files, QDir::Name),
        (QStringList { "installed-copy", "settings.dat" }));
    QFile shippedFile(program.filePath(QStringLiteral("settings.dat")));
    QVERIFY(shippedFile.open(QIODevice::ReadOnly));
    QCOMPARE(shippedFile.readAll(), shipped);
    // --help names the user's files.
    QCOMPARE(run({ "--help" }, installed), 0);
    QVERIFY2(
        m_out.contains(QDir(config).filePath(QStringLiteral("settings.dat"))), qPrintable(m_out));
    QVERIFY2(m_out.contains(pictures.path()), qPrintable(m_out));
    QDir(config).removeRecursively();
    pictures.removeRecursively();
    // The run's own temporary folder went with it; the cache folder stays empty.
    QDir cache(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                   .filePath(QStringLiteral("pagelith")));
    QVERIFY(cache.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QVERIFY(cache.removeRecursively());
}

void TestConvertCommand::parallelPagesReportInInputOrder()
{
    // The first page is the slowest and a failing one sits among good ones: the
    // lines still come in input order, and only the bad page fails.
    m_server.route(
        QStringLiteral("/slow"), TestHttpServer::slow(TestPages::bandedPage(1000, 3000), 1500));
    m_server.route(QStringLiteral("/gone"), TestHttpServer::status(404));
    m_server.route(QStringLiteral("/a"), TestHttpServer::page(TestPages::bandedPage(1000, 900)));
    m_server.route(QStringLiteral("/b"), TestHttpServer::page(TestPages::bandedPage(1000, 5000)));
    const QString out = m_dir.filePath(QStringLiteral("jobs"));
    const QStringList addresses = { m_server.url(QStringLiteral("/slow")).toString(),
        m_server.url(QStringLiteral("/a")).toString(),
        m_server.url(QStringLiteral("/gone")).toString(),
        m_server.url(QStringLiteral("/b")).toString() };
    // Both views name their pages "webimage" and number them: no page takes
    // another's name.
    QCOMPARE(run(QStringList { "--jobs", "2", "-o", out, "-f", "png" } + addresses), 1);
    const QStringList lines = m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    for (int i = 0; i < 4; ++i) {
        const QString head = QStringLiteral("%1/4 %2 ").arg(i + 1).arg(i == 2 ? "FAILED" : "OK");
        QVERIFY2(
            lines[i].startsWith(head) && lines[i].contains(addresses[i]), qPrintable(lines[i]));
    }
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
        (QStringList { "webimage.png", "webimage_0.png", "webimage_1.png" }));
    // The numbers follow the input, not the order the captures ended in.
    // Each picture is its page plus the blank strip below it.
    const QList<int> heights = { 3000 + 13, 900 + 13, 5000 + 13 };
    const QStringList names = { "webimage.png", "webimage_0.png", "webimage_1.png" };
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QImageReader(QDir(out).filePath(names[i])).size().height(), heights[i]);
    QCOMPARE(run({ "--jobs", "0", "-o", out, addresses[0] }), 2);
}

void TestConvertCommand::controlCharactersAreEscapedAndNonTextLinesSkipped()
{
    m_server.route(QStringLiteral("/gone"), TestHttpServer::status(404));
    const QByteArray gone = m_server.url(QStringLiteral("/gone")).toString().toLatin1();
    // An address that would retitle the terminal and clear it, with C1 CSI and DEL;
    // a line with a NUL byte; a line that is not UTF-8.
    const QString list = TestPages::writePage(m_dir.path(), QStringLiteral("hostile.ulf"),
        gone + "\x1b]0;owned\x07\x1b[2J\xc2\x9b\x7f\tPNG\r\n" + gone + QByteArray("\0x\r\n", 4)
            + "\xff\xfe.html\r\n");
    QCOMPARE(run({ "-o", m_dir.filePath(QStringLiteral("hostile")), list }), 1);
    const QStringList lines = m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("1/1 FAILED "))
            && lines[0].contains(QStringLiteral("/gone\\x1b]0;owned\\x07\\x1b[2J\\x9b\\x7f: ")),
        qPrintable(lines[0]));
    for (const QString& text : { m_out, m_err }) {
        QVERIFY2(std::none_of(text.begin(), text.end(),
                     [](QChar c) { return c < QChar(0x20) && c != QLatin1Char('\n'); }),
            qPrintable(text));
    }
    QVERIFY2(m_err.contains(QStringLiteral("hostile.ulf line 2: not text")), qPrintable(m_err));
    QVERIFY2(m_err.contains(QStringLiteral("hostile.ulf line 3: not text")), qPrintable(m_err));

    // Standard input alike; with nothing left there is nothing to convert.
    Run piped;
    piped.standardInput = QByteArray("a\0b\n", 4);
    QCOMPARE(run({ "-" }, piped), 2);
    QVERIFY2(m_err.contains(QStringLiteral("standard input line 1: not text")), qPrintable(m_err));
}

void TestConvertCommand::stopAbandonsTheRunAndRemovesDeadRunsFolders()
{
    // Leftovers of runs killed outright, beside folders that are not theirs to touch.
    const QDir temp(QDir::tempPath());
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QStringList dead { "pagelith-convert-4999999-abc1EF" };
    const QStringList kept { "pagelith-convert-4999999-abc1EFG", "pagelith-convert-4999999-abc1E",
        "pagelith-convert-" + pid + "-abc1EF", "pagelith-convert-abc1EF" };
    for (const QString& name : dead + kept) {
        QVERIFY(temp.mkpath(name + "/view-2"));
        TestPages::writePage(temp.filePath(name), QStringLiteral("tempimage.bmp"), "BM");
    }

    m_server.route(QStringLiteral("/first"), TestHttpServer::page(TestPages::bandedPage(800, 600)));
    m_server.route(QStringLiteral("/stuck"), TestHttpServer::neverAnswer());
    const QString out = m_dir.filePath(QStringLiteral("stopped"));
    Run stopped;
    stopped.during = [this](ConvertCommand& command) {
        if (m_server.requestCount(QStringLiteral("/stuck")) > 0
            && m_out.contains(QStringLiteral("1/3 OK ")))
            command.interrupt(SIGTERM);
    };
    QCOMPARE(run({ "-o", out, "-f", "png", m_server.url(QStringLiteral("/first")).toString(),
                     m_server.url(QStringLiteral("/stuck")).toString(),
                     m_server.url(QStringLiteral("/never")).toString() },
                 stopped),
        143);
    const QStringList lines = m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("1/3 OK ")), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("3 pages: 1 written, 0 failed, 2 not converted, ")),
        qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("Stopped by SIGTERM"));
    QCOMPARE(m_server.requestCount(QStringLiteral("/never")), 0);
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList { QStringLiteral("webimage.png") });

    QStringList left = temp.entryList({ "pagelith-convert-*" }, QDir::Dirs);
    for (const QString& name : kept) {
        QVERIFY2(left.removeAll(name) == 1, qPrintable(name));
        QVERIFY(QDir(temp.filePath(name)).removeRecursively());
    }
    // Other test processes may run beside this one; this run's folder is gone.
    for (const QString& name : std::as_const(left))
        QVERIFY2(!name.startsWith("pagelith-convert-" + pid + "-")
                && !name.startsWith(QStringLiteral("pagelith-convert-4999999-")),
            qPrintable(name));
}

void TestConvertCommand::sigtermLeavesNoFilesBehind()
{
    const QString program = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../../bin/pagelith-convert"));
    if (!QFile::exists(program))
        QSKIP("pagelith-convert is not built beside the tests");
    // A tall page is written while a second view waits for a page that never comes.
    const QString tall = TestPages::writePage(
        m_dir.path(), QStringLiteral("tall.html"), TestPages::bandedPage(1200, 20000));
    m_server.route(QStringLiteral("/waits"), TestHttpServer::neverAnswer());
    const QString temp = m_dir.filePath(QStringLiteral("childtemp"));
    const QString out = m_dir.filePath(QStringLiteral("killed"));
    QVERIFY(QDir().mkpath(temp));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSignalSpy ended(&child, &QProcess::finished);
    child.start(program,
        { "--jobs", "2", "-o", out, "-f", "png", tall,
            m_server.url(QStringLiteral("/waits")).toString() });
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/waits")) > 0, 60000);
    child.terminate();
    QVERIFY(ended.wait(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 143);
    const QByteArray printed = child.readAllStandardOutput();
    QVERIFY2(printed.contains("Stopped by SIGTERM"), printed.constData());
    QCOMPARE(QDir(temp).entryList({ "pagelith-convert-*" }, QDir::AllEntries), QStringList());
    // Either the tall page was written whole, or nothing of it stays.
    const QStringList files = QDir(out).entryList(QDir::Files);
    QVERIFY2(files.isEmpty() || files == QStringList { QStringLiteral("webimage.png") },
        qPrintable(files.join(' ')));
}

void TestConvertCommand::stopWhilePrintingLeavesNoPdf_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("Chromium") << "chromium";
    QTest::newRow("Qt") << "qt";
}

void TestConvertCommand::stopWhilePrintingLeavesNoPdf()
{
    QFETCH(QString, engine);
    const QString program = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../../bin/pagelith-convert"));
    if (!QFile::exists(program))
        QSKIP("pagelith-convert is not built beside the tests");
    // The page holds its print: its "beforeprint" waits for a page that comes late.
    const QString held = QStringLiteral("/held-%1").arg(engine);
    m_server.route(held, TestHttpServer::slow("late", 3000));
    m_server.route(QStringLiteral("/print-%1").arg(engine),
        TestHttpServer::page("<!DOCTYPE html><html><body><p>Held</p><script>"
                             "addEventListener('beforeprint', function () {"
                             " var x = new XMLHttpRequest(); x.open('GET', '"
            + held.toLatin1()
            + "', false); try { x.send(); } catch (e) {} });</script></body></html>"));
    const QString out = m_dir.filePath(QStringLiteral("stopped-") + engine);
    QProcess child;
    QSignalSpy ended(&child, &QProcess::finished);
    child.start(program,
        { "--engine", engine, "-o", out, "-f", "pdf",
            m_server.url(QStringLiteral("/print-%1").arg(engine)).toString() });
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(held) > 0, 60000);
    child.terminate();
    QVERIFY(ended.wait(60000));
    QCOMPARE(child.exitCode(), 143);
    // No PDF, whole or staged, and every page of the engine gone before its profile.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
    const QByteArray complaints = child.readAllStandardError();
    QVERIFY2(!complaints.contains("still not deleted"), complaints.constData());
}

void TestConvertCommand::runsEndWithoutQtsComplaint_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Qt WebEngine's pages are deleted later than the program's other objects.
    QTest::newRow("PDF, Qt") << QStringList { "--engine", "qt", "-f", "pdf", "print.html" } << 0;
    // A failed load leaves its page for a deferred delete. Port 1 is refused at once.
    QTest::newRow("failed page, Qt")
        << QStringList { "--engine", "qt", "-f", "png", "http://127.0.0.1:1/" } << 1;
    QTest::newRow("PDF") << QStringList { "-f", "pdf", "print.html" } << 0;
}

void TestConvertCommand::runsEndWithoutQtsComplaint()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const QString program = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../../bin/pagelith-convert"));
    if (!QFile::exists(program))
        QSKIP("pagelith-convert is not built beside the tests");
    // The browser profile goes when the program ends; every page must be gone by then.
    TestPages::writePage(
        m_dir.path(), QStringLiteral("print.html"), TestPages::bandedPage(800, 600));
    QProcess child;
    child.setWorkingDirectory(m_dir.path());
    child.start(program, QStringList { "-o", m_dir.filePath(QStringLiteral("quiet")) } + arguments);
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitCode(), status);
    const QByteArray complaints = child.readAllStandardError();
    QVERIFY2(!complaints.contains("still not deleted"), complaints.constData());
}

QTEST_MAIN(TestConvertCommand)
#include "tst_convertcommand.moc"
