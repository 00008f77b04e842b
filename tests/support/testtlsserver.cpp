#include "testtlsserver.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

// Made once with openssl (an EC key, valid until 2126).
const QByteArray KeyPem = "-----BEGIN PRIVATE KEY-----\n"
                          "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgDfvGwix9ZJJfJtGZ\n"
                          "biz/nM69h465O6KcAmB5U2uoAuShRANCAARtM/WQx32FZmLdt1FSRAhp+8rK179A\n"
                          "JR9gZ2N9gWA/FLGD34VWv/qjrvI1AWJmwyFTX57OhaL5Urvicds+482G\n"
                          "-----END PRIVATE KEY-----\n";
const QByteArray CertificatePem
    = "-----BEGIN CERTIFICATE-----\n"
      "MIIBlzCCAT6gAwIBAgIULNg0QVN1vZpEs0RdVJ9xKa5TIAkwCgYIKoZIzj0EAwIw\n"
      "GDEWMBQGA1UEAwwNcGFnZWxpdGgtdGVzdDAgFw0yNjEyMDcyMzQ2NTZaGA8yMTI2\n"
      "MTExMzIzNDY1NlowGDEWMBQGA1UEAwwNcGFnZWxpdGgtdGVzdDBZMBMGByqGSM49\n"
      "AgEGCCqGSM49AwEHA0IABG0z9ZDHfYVmYt23UVJECGn7ysrXv0AlH2BnY32BYD8U\n"
      "sYPfhVa/+qOu8jUBYmbDIVNfns6FovlSu+Jx2z7jzYajZDBiMB0GA1UdDgQWBBRZ\n"
      "lFKfF3LboTY2jk2bAwZEyHsNUTAfBgNVHSMEGDAWgBRZlFKfF3LboTY2jk2bAwZE\n"
      "yHsNUTAPBgNVHRMBAf8EBTADAQH/MA8GA1UdEQQIMAaHBH8AAAEwCgYIKoZIzj0E\n"
      "AwIDRwAwRAIgeJqGJ6t9svYE9EQCzrBrxMmsFxcKNxB12U10pPVTkA8CIDNPHpjT\n"
      "naDCINFVtZCkXutHaGcOAbR8SZh0srxgN6iD\n"
      "-----END CERTIFICATE-----\n";

} // namespace

TestTlsServer::TestTlsServer(const QByteArray& page, QObject* parent)
    : QObject(parent)
    , m_page(page)
{
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &TestTlsServer::onConnection);
}

bool TestTlsServer::start()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(CertificatePem));
    config.setPrivateKey(QSslKey(KeyPem, QSsl::Ec));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(config);
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl TestTlsServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void TestTlsServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            const bool refused = !m_authorization.isEmpty()
                && !buffer->contains("\r\nAuthorization: " + m_authorization + "\r\n")
                && !buffer->contains("\r\nauthorization: " + m_authorization + "\r\n");
            buffer->clear();
            ++m_requests;
            if (refused) {
                socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic "
                              "realm=\"test\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                + QByteArray::number(m_page.size()) + "\r\nConnection: close\r\n\r\n" + m_page);
            socket->disconnectFromHost();
        });
    }
}
