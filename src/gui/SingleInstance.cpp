/*
 * Passes the files of a second launch to the running program over a local socket. A message is the
 * paths joined by newlines and closed by a zero byte; the receiver answers "ok" and then calls its
 * callback. Try handOver before listen: when the name is taken, listen removes the socket and
 * claims the name for itself.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace ondrelle::gui {

namespace {
// One path per line; an empty message only brings the program to the front.
constexpr char kEnd = '\0';
} // namespace

// The user id keeps users apart when the shared temporary folder has to serve: user 1000 gets
// "ondrelle-1000.socket" there.
QString SingleInstance::defaultServerName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QStringLiteral("/ondrelle-%1.socket").arg(::getuid());
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , name_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(const QStringList& files, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray message = files.join(QLatin1Char('\n')).toUtf8();
    message.append(kEnd);
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The receiver answers once it has the files, so the launch ends only after they arrived.
    socket.waitForReadyRead(timeoutMs);
    return true;
}

bool SingleInstance::listen(std::function<void(const QStringList&)> received) {
    received_ = std::move(received);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket left by a program that crashed answers nobody: take its place.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            // A message may arrive in several pieces, so each connection collects its bytes in a
            // buffer of its own until the zero byte is there.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const auto end = buffer->indexOf(kEnd);
                if (end < 0) return;
                const QString text = QString::fromUtf8(buffer->left(end));
                buffer->clear();
                // The answer goes out before the callback runs, so the other launch need not wait
                // while the files are opened.
                socket->write("ok");
                socket->flush();
                QStringList files = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                if (received_) received_(files);
            });
        }
    });
    return true;
}

} // namespace ondrelle::gui
