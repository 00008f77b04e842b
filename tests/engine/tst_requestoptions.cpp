#include "core/requests/cookiesfile.h"
#include "core/requests/requesttexts.h"
#include "engine/capture/captureoptions.h"
#include "engine/chromium/chromiumbrowser.h"
#include "engine/chromium/chromiumcapturer.h"
#include "engine/setup/enginesetup.h"
#include "testhttpserver.h"
#include "testtlsserver.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

namespace {

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2
        && qAbs(a.blue() - b.blue()) <= 2;
}

} // namespace

// What goes with a page's requests (headers, cookies, credentials, the proxy) as
// the loopback servers receive it, and what is put into the page (a script, a style
// sheet), on the Chromium engine; the Qt engine refuses these options (see the
// command-line tests).
class TestRequestOptions : public QObject
{
    Q_OBJECT
public:
    static void initMain()
    {
        PrepareEngineEnvironment();
        // The protocol's trace goes into a file (see initTestCase()): no password in it.
        qputenv("PAGELITH_CDP_TRACE", "1");
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void headersCookiesAndCredentialsReachTheirSiteOnly();
    void refusedCredentialsAreNotOfferedAgain();
    void proxyCarriesTheRequests();
    void proxyGetsItsOwnCredentialsOnly();
    void untrustedCertificateOnlyWhenAskedAndSaid();
    void scriptAndStyleAreAddedBeforeTheCapture();
    void unusableFileFailsThePageBeforeItLoads();
    void printedPageGetsTheSameOptions();

private:
    // Runs a capture and waits for its one answer.
    bool capture(const QUrl& url, QImage* image, QString* reason);
    QString bodyHtml();
    QString writeFile(const QString& name, const QByteArray& bytes);

    QTemporaryDir m_dir;
    QTemporaryFile m_trace;
    int m_savedStderr = -1;
    TestHttpServer m_server;
    TestHttpServer m_other;
    std::unique_ptr<ChromiumBrowser> m_browser;
    std::unique_ptr<ChromiumCapturer> m_engine;
};

void TestRequestOptions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.start());
    QVERIFY(m_other.start());
    // The test's own lines go to standard output; the trace, on standard error, to
    // a file.
    QVERIFY(m_trace.open());
    fflush(stderr);
    m_savedStderr = dup(STDERR_FILENO);
    QVERIFY(m_savedStderr >= 0 && dup2(m_trace.handle(), STDERR_FILENO) >= 0);
    const QString chromium = ChromiumBrowser::find();
    if (chromium.isEmpty())
        QSKIP("No Chromium is installed: the Chromium engine is not tested");
    m_browser = std::make_unique<ChromiumBrowser>(chromium);
    m_engine = std::make_unique<ChromiumCapturer>(m_browser.get());
}

void TestRequestOptions::cleanupTestCase()
{
    m_engine.reset();
    m_browser.reset();
    fflush(stderr);
    if (m_savedStderr >= 0)
        dup2(m_savedStderr, STDERR_FILENO);
}

bool TestRequestOptions::capture(const QUrl& url, QImage* image, QString* reason)
{
    QSignalSpy done(m_engine.get(), &CaptureEngine::captured);
    QSignalSpy failed(m_engine.get(), &CaptureEngine::failed);
    *image = QImage();
    reason->clear();
    m_engine->captureUrl(url, 30);
    if (!QTest::qWaitFor([&] { return done.count() + failed.count() > 0; }, 120000))
        return false;
    if (!done.isEmpty())
        *image = done.first().first().value<QImage>();
    if (!failed.isEmpty())
        *reason = failed.first().first().toString();
    return done.count() + failed.count() == 1;
}

QString TestRequestOptions::bodyHtml()
{
    QString html;
    bool answered = false;
    m_engine->readBodyHtml(this, [&](const QString& value) {
        html = value;
        answered = true;
    });
    (void)QTest::qWaitFor([&] { return answered; }, 20000);
    return html;
}

QString TestRequestOptions::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

void TestRequestOptions::headersCookiesAndCredentialsReachTheirSiteOnly()
{
    // The page needs the password; its picture from another origin asks too and
    // must not get it. The page shows the cookies its scripts can read.
    const QByteArray basic = "Basic " + QByteArray("ann:pa:ss").toBase64();
    TestHttpServer::Response page
        = TestHttpServer::page("<html><body><p id='c'></p><img src='/deep/pic.png'>"
                               "<img src='http://127.0.0.1:"
            + QByteArray::number(m_other.port())
            + "/pic.png'><script>document.getElementById('c').textContent = "
              "'[' + document.cookie + ']';</script></body></html>");
    page.authorization = basic;
    m_server.route(QStringLiteral("/login"), page);
    TestHttpServer::Response foreign = TestHttpServer::status(404);
    foreign.authorization = basic;
    m_other.route(QStringLiteral("/pic.png"), foreign);

    const qint64 later = QDateTime::currentSecsSinceEpoch() + 3600;
    const QString cookiesFile = writeFile(QStringLiteral("cookies.txt"),
        "127.0.0.1\tFALSE\t/\tFALSE\t0\tplain\tv1\n"
        "127.0.0.1\tFALSE\t/deep\tFALSE\t0\tdeep\tv2\n"
        "127.0.0.1\tFALSE\t/\tFALSE\t1\told\tv3\n"
        "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t"
            + QByteArray::number(later) + "\thidden\tv4\n");
    CaptureOptions options;
    QString error;
    QVERIFY2(ReadCookiesFile(cookiesFile, &options.cookies, &error), qPrintable(error));
    options.headers = { { QStringLiteral("X-Pagelith"), QStringLiteral("one") },
        { QStringLiteral("Accept-Language"), QStringLiteral("eo") },
        { QStringLiteral("x-pagelith"), QStringLiteral("two") } };
    options.authUser = QStringLiteral("ann");
    options.authPassword = QStringLiteral("pa:ss");
    m_engine->setOptions(options);
    const auto defaults = qScopeGuard([this] { m_engine->setOptions(CaptureOptions()); });

    QImage image;
    QString reason;
    QVERIFY(capture(m_server.url(QStringLiteral("/login")), &image, &reason));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    const QString path = QStringLiteral("/login");
    QCOMPARE(m_server.requestHeader(path, "Authorization"), basic);
    QCOMPARE(m_server.requestHeader(path, "X-Pagelith"), QByteArray("one, two"));
    QCOMPARE(m_server.requestHeader(path, "Accept-Language"), QByteArray("eo"));
    // Each cookie where its path allows; the expired one nowhere; the HttpOnly one
    // sent but hidden from the page's scripts.
    const QByteArray cookies = m_server.requestHeader(path, "Cookie");
    QVERIFY2(cookies.contains("plain=v1") && cookies.contains("hidden=v4")
            && !cookies.contains("deep=") && !cookies.contains("old="),
        cookies.constData());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(QStringLiteral("/deep/pic.png")) > 0, 20000);
    QVERIFY(m_server.requestHeader(QStringLiteral("/deep/pic.png"), "Cookie").contains("deep=v2"));
    const QString html = bodyHtml();
    QVERIFY2(html.contains(QStringLiteral("plain=v1")) && !html.contains(QStringLiteral("hidden")),
        qPrintable(html));
    // The other origin asked and got nothing.
    QVERIFY(m_other.requestCount(QStringLiteral("/pic.png")) > 0);
    QVERIFY(!m_other.everSent(QStringLiteral("/pic.png"), "Authorization"));
    // The headers are the page's too (a bearer token must not reach a tracker).
    QVERIFY(!m_other.everSent(QStringLiteral("/pic.png"), "X-Pagelith"));
    // The protocol's trace shows the answer, without the password in any form.
    fflush(stderr);
    QFile trace(m_trace.fileName());
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray traced = trace.readAll();
    QVERIFY(traced.contains(R"("password":"***")"));
    QVERIFY(!traced.contains("pa:ss") && !traced.contains(basic.mid(6)));
    // Nor the headers the user gave, nor a cookie, as sent or as reported.
    QVERIFY(!traced.contains("one, two") && !traced.contains("plain=v1"));
    QVERIFY(!traced.contains("\"v4\"") && !traced.contains("hidden=v4"));

    // Without the options, none of it.
    m_engine->setOptions(CaptureOptions());
    QVERIFY(capture(m_server.url(QStringLiteral("/login")), &image, &reason));
    QVERIFY(!reason.isEmpty());
    QVERIFY(m_server.requestHeader(path, "X-Pagelith").isEmpty());
    QVERIFY(m_server.requestHeader(path, "Cookie").isEmpty());
}

void TestRequestOptions::refusedCredentialsAreNotOfferedAgain()
{
    TestHttpServer::Response page = TestHttpServer::page("<html><body>in</body></html>");
    page.authorization = "Basic " + QByteArray("ann:right").toBase64();
    m_server.route(QStringLiteral("/refused"), page);
    CaptureOptions options;
    options.authUser = QStringLiteral("ann");
    options.authPassword = QStringLiteral("wrong");
    m_engine->setOptions(options);
    const auto defaults = qScopeGuard([this] { m_engine->setOptions(CaptureOptions()); });
    QImage image;
    QString reason;
    QVERIFY(capture(m_server.url(QStringLiteral("/refused")), &image, &reason));
    QVERIFY2(!reason.isEmpty(), "a page that refused the credentials is no page");
    // Asked once without and once with them: never in a loop.
    QVERIFY2(m_server.requestCount(QStringLiteral("/refused")) <= 3,
        qPrintable(QString::number(m_server.requestCount(QStringLiteral("/refused")))));
    QVERIFY(!reason.contains(QStringLiteral("wrong")));
}

void TestRequestOptions::proxyCarriesTheRequests()
{
    // A host no resolver knows: only the proxy can answer for it. Being no loopback
    // host, it also shows the cookies' domains and their HTTPS-only flag honoured.
    TestHttpServer proxy;
    QVERIFY(proxy.start());
    const QString address = QStringLiteral("http://www.proxied.example/page");
    proxy.route(address,
        TestHttpServer::page("<html><body style='margin:0;background:#00ff00'></body></html>"));
    CaptureOptions options;
    options.proxy = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port());
    QStringList problems;
    options.cookies
        = ParseCookiesText(QStringLiteral("proxied.example\tTRUE\t/\tFALSE\t0\twide\tw\n"
                                          "proxied.example\tFALSE\t/\tFALSE\t0\tparent\tp\n"
                                          "www.proxied.example\tFALSE\t/\tFALSE\t0\thost\th\n"
                                          "www.proxied.example\tFALSE\t/\tTRUE\t0\tsafe\ts\n"
                                          "other.example\tTRUE\t/\tFALSE\t0\tother\to\n"),
            &problems);
    QVERIFY(problems.isEmpty());
    m_engine->setOptions(options);
    const auto defaults = qScopeGuard([this] { m_engine->setOptions(CaptureOptions()); });
    QImage image;
    QString reason;
    QVERIFY(capture(QUrl(address), &image, &reason));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    QVERIFY(near(image.pixelColor(100, 100), QColor(0, 255, 0)));
    QCOMPARE(proxy.requestHeader(address, "Host"), QByteArray("www.proxied.example"));
    const QByteArray cookies = proxy.requestHeader(address, "Cookie");
    QVERIFY2(cookies.contains("wide=w") && cookies.contains("host=h") && !cookies.contains("parent")
            && !cookies.contains("safe") && !cookies.contains("other"),
        cookies.constData());
    // The next page, without a proxy, is not sent there; a proxy that is not there
    // is named.
    m_engine->setOptions(CaptureOptions());
    QVERIFY(capture(QUrl(address), &image, &reason));
    QVERIFY(!reason.isEmpty());
    options.proxy = QStringLiteral("http://127.0.0.1:1");
    m_engine->setOptions(options);
    QVERIFY(capture(QUrl(address), &image, &reason));
    QCOMPARE(reason, QStringLiteral("The proxy could not be reached"));
    QCOMPARE(proxy.requestCount(address), 1);
}

void TestRequestOptions::proxyGetsItsOwnCredentialsOnly()
{
    TestHttpServer proxy;
    QVERIFY(proxy.start());
    const QString address = QStringLiteral("http://login.example/page");
    TestHttpServer::Response page
        = TestHttpServer::page("<html><body style='margin:0;background:#00ff00'></body></html>");
    page.proxyAuthorization = "Basic " + QByteArray("via:proxy-pw").toBase64();
    page.authorization = "Basic " + QByteArray("ann:site-pw").toBase64();
    proxy.route(address, page);
    CaptureOptions options;
    QVERIFY(ParseProxyUrl(QStringLiteral("http://via:proxy-pw@127.0.0.1:%1").arg(proxy.port()),
        &options.proxy, &options.proxyUser, &options.proxyPassword, nullptr));
    options.authUser = QStringLiteral("ann");
    options.authPassword = QStringLiteral("site-pw");
    m_engine->setOptions(options);
    const auto defaults = qScopeGuard([this] { m_engine->setOptions(CaptureOptions()); });
    QImage image;
    QString reason;
    QVERIFY(capture(QUrl(address), &image, &reason));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    QVERIFY(near(image.pixelColor(100, 100), QColor(0, 255, 0)));
    QCOMPARE(proxy.requestHeader(address, "Proxy-Authorization"), page.proxyAuthorization);
    QCOMPARE(proxy.requestHeader(address, "Authorization"), page.authorization);
}

void TestRequestOptions::untrustedCertificateOnlyWhenAskedAndSaid()
{
    TestTlsServer tls("<html><body style='margin:0;background:#00ff00'></body></html>");
    QVERIFY(tls.start());
    QImage image;
    QString reason;
    QVERIFY(capture(tls.url(QStringLiteral("/")), &image, &reason));
    QVERIFY2(reason.contains(QStringLiteral("certificate is not signed by an authority")),
        qPrintable(reason));
    QCOMPARE(tls.requestCount(), 0);

    CaptureOptions options;
    options.ignoreHttpsErrors = true;
    m_engine->setOptions(options);
    const auto defaults = qScopeGuard([this] { m_engine->setOptions(CaptureOptions()); });
    QVERIFY(capture(tls.url(QStringLiteral("/")), &image, &reason));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    QVERIFY(near(image.pixelColor(100, 100), QColor(0, 255, 0)));
    QVERIFY2(m_engine->note().contains(QStringLiteral("HTTPS certificate errors were ignored")),
        qPrintable(m_engine->note()));
    // A site that moved to https on its host is still the site the user named:
    // its login is answered there (never the other way round).
    tls.requireAuthorization("Basic " + QByteArray("ann:pw").toBase64());
    m_server.route(QStringLiteral("/moved"),
        TestHttpServer::redirect(tls.url(QStringLiteral("/inside")).toEncoded()));
    options.authUser = QStringLiteral("ann");
    options.authPassword = QStringLiteral("pw");
    m_engine->setOptions(options);
    QVERIFY(capture(m_server.url(QStringLiteral("/moved")), &image, &reason));
    QVERIFY2(!reason.contains(QStringLiteral("401")), qPrintable(reason));
    QVERIFY(near(image.pixelColor(100, 100), QColor(0, 255, 0)));

    // The page after it checks certificates again.
    m_engine->setOptions(CaptureOptions());
    QVERIFY(capture(tls.url(QStringLiteral("/")), &image, &reason));
    QVERIFY(!reason.isEmpty());
}

void TestRequestOptions::scriptAndStyleAreAddedBeforeTheCapture()
{
    // The page forbids inline styles; its own layout comes from its own sheet. The
    // script calls a function of the page's own world.
    m_server.route(QStringLiteral("/layout.css"), [] {
        TestHttpServer::Response r
            = TestHttpServer::page("body { margin: 0 } div { height: 100px; background: #ffffff }");
        r.contentType = "text/css";
        return r;
    }());
    m_server.route(QStringLiteral("/inject"),
        TestHttpServer::page("<html><head><meta http-equiv='Content-Security-Policy' "
                             "content=\"style-src 'self'\"><link rel='stylesheet' "
                             "href='/layout.css'></head><body><div id='a'></div><div "
                             "id='b'></div><script>function paintC(colour) { "
                             "document.getElementById('b').setAttribute('data-c', colour); }"
                             "</script></body></html>"));
    CaptureOptions options;
    options.injectedStyle
        = QStringLiteral("#a { background: #00ff00 } #b[data-c=blue] { background: #0000ff }");
    options.styleFile = QStringLiteral("look.css");
    options.injectedScript = QStringLiteral(
        "new Promise(function (r) { setTimeout(function () { paintC('blue'); r(); }, 50); })");
    options.scriptFile = QStringLiteral("act.js");
    m_engine->setOptions(options);
    const auto defaults = qScopeGuard([this] { m_engine->setOptions(CaptureOptions()); });
    QImage image;
    QString reason;
    QVERIFY(capture(m_server.url(QStringLiteral("/inject")), &image, &reason));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    QVERIFY2(near(image.pixelColor(300, 50), QColor(0, 255, 0)), "style sheet");
    QVERIFY2(near(image.pixelColor(300, 150), QColor(0, 0, 255)), "script");
    QVERIFY(m_engine->note().isEmpty());

    // A script that throws: the page is captured, the remark names the file and
    // the error.
    options.injectedScript = QStringLiteral("throw new Error('no such button');");
    m_engine->setOptions(options);
    QVERIFY(capture(m_server.url(QStringLiteral("/inject")), &image, &reason));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    QVERIFY2(m_engine->note().contains(QStringLiteral("act.js"))
            && m_engine->note().contains(QStringLiteral("no such button")),
        qPrintable(m_engine->note()));
    QVERIFY(near(image.pixelColor(300, 50), QColor(0, 255, 0)));
}

void TestRequestOptions::unusableFileFailsThePageBeforeItLoads()
{
    m_server.route(QStringLiteral("/unused"), TestHttpServer::page("<html></html>"));
    CaptureOptions options;
    options.fileProblem = QStringLiteral("cookies.txt is not a cookies.txt file: line 2: no name");
    m_engine->setOptions(options);
    const auto defaults = qScopeGuard([this] { m_engine->setOptions(CaptureOptions()); });
    QImage image;
    QString reason;
    QVERIFY(capture(m_server.url(QStringLiteral("/unused")), &image, &reason));
    QCOMPARE(reason, options.fileProblem);
    QCOMPARE(m_server.requestCount(QStringLiteral("/unused")), 0);
}

void TestRequestOptions::printedPageGetsTheSameOptions()
{
    // A PDF is the page that was captured, with the credentials, the headers and
    // the script it was loaded with: never a second load without them.
    TestHttpServer::Response page = TestHttpServer::page("<html><body>print me</body></html>");
    page.authorization = "Basic " + QByteArray("ann:pw").toBase64();
    m_server.route(QStringLiteral("/print"), page);
    m_server.route(QStringLiteral("/script-ran"), TestHttpServer::page("ok"));
    CaptureOptions options;
    options.authUser = QStringLiteral("ann");
    options.authPassword = QStringLiteral("pw");
    options.headers = { { QStringLiteral("X-Pagelith"), QStringLiteral("pdf") } };
    options.injectedScript = QStringLiteral("fetch('/script-ran')");
    m_engine->setOptions(options);
    const auto defaults = qScopeGuard([this] { m_engine->setOptions(CaptureOptions()); });
    QImage image;
    QString reason;
    QVERIFY(capture(m_server.url(QStringLiteral("/print")), &image, &reason));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    const QString pdfPath = m_dir.filePath(QStringLiteral("print.pdf"));
    bool answered = false;
    bool ok = false;
    QString error;
    m_engine->printPdf(pdfPath, PdfOptions(), 30, this, [&](bool printed, const QString& why) {
        answered = true;
        ok = printed;
        error = why;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(m_server.requestHeader(QStringLiteral("/print"), "X-Pagelith"), QByteArray("pdf"));
    // The login's question and its answer; nothing more.
    QCOMPARE(m_server.requestCount(QStringLiteral("/print")), 2);
    QCOMPARE(m_server.requestCount(QStringLiteral("/script-ran")), 1);
    QVERIFY(QFile(pdfPath).size() > 0);
}

QTEST_MAIN(TestRequestOptions)
#include "tst_requestoptions.moc"
